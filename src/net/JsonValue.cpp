/*
 * Answers each typed read by checking the kind of the nlohmann::json it points to and converting
 * only when that kind matches, else returning nothing. Indexing and element reads wrap child
 * pointers into new views, so every derived JsonValue points into the same reply. description and
 * jsonDescription turn any value into compact text for the console.
 */
#include "net/JsonValue.h"

#include <cmath>
#include <cstdio>

#include "kit/foundation/DecimalText.h"

namespace {

// 2^63: doubles at or above it do not fit int64_t.
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

std::optional<std::string> JsonValue::text() const {
  if (value_ && value_->is_string()) return value_->get_ref<const std::string&>();
  return std::nullopt;
}

std::optional<double> JsonValue::number() const {
  if (!value_) return std::nullopt;
  if (value_->is_boolean()) return value_->get<bool>() ? 1.0 : 0.0;
  if (value_->is_number()) return value_->get<double>();
  return std::nullopt;
}

std::optional<int64_t> JsonValue::integer() const {
  if (!value_) return std::nullopt;
  if (value_->is_boolean()) return value_->get<bool>() ? 1 : 0;
  // Signed integers are read directly; unsigned ones take the next branch, since is_number_integer
  // is true for them as well.
  if (value_->is_number_integer() && !value_->is_number_unsigned()) return value_->get<int64_t>();
  if (value_->is_number_unsigned()) {
    uint64_t u = value_->get<uint64_t>();
    // Unsigned values above INT64_MAX, such as 9223372036854775808, give nothing here; numberText
    // still prints them.
    if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (value_->is_number_float()) {
    double d = value_->get<double>();
    // A float must be whole and within [-2^63, 2^63): 3.0 gives 3, while 3.5 and 1e19 give
    // nothing; -2^63 itself is exact and fits.
    if (!std::isfinite(d) || d != std::trunc(d) || d >= kTwoTo63 || d < -kTwoTo63) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

std::optional<bool> JsonValue::boolean() const {
  if (value_ && value_->is_boolean()) return value_->get<bool>();
  return std::nullopt;
}

std::optional<std::string> JsonValue::numberText() const {
  // integer() goes first, so booleans give "1" or "0" and 3.0 gives "3"; unsigned values too large
  // for it are printed as themselves on the next line, not through a double.
  if (auto i = integer()) return std::to_string(*i);
  if (value_ && value_->is_number_unsigned()) return std::to_string(value_->get<uint64_t>());
  if (auto d = number()) {
    std::string text = kit::decimalText(*d);
    // The platform prints a double without a fraction as an integer; integer() covered those
    // that fit, so what is left are fractions and huge magnitudes.
    return text;
  }
  return std::nullopt;
}

const nlohmann::json* JsonValue::list() const { return value_ && value_->is_array() ? value_ : nullptr; }

const nlohmann::json* JsonValue::object() const { return value_ && value_->is_object() ? value_ : nullptr; }

JsonValue JsonValue::operator[](std::string_view key) const {
  if (!value_ || !value_->is_object()) return JsonValue();
  auto it = value_->find(key);
  if (it == value_->end()) return JsonValue();
  return JsonValue(&*it);
}

JsonValue JsonValue::at(size_t index) const {
  if (!value_ || !value_->is_array() || index >= value_->size()) return JsonValue();
  return JsonValue(&(*value_)[index]);
}

std::vector<JsonValue> JsonValue::elements() const {
  std::vector<JsonValue> out;
  if (!value_ || !value_->is_array()) return out;
  out.reserve(value_->size());
  for (const auto& element : *value_) out.emplace_back(&element);
  return out;
}

size_t JsonValue::size() const {
  if (value_ && (value_->is_array() || value_->is_object())) return value_->size();
  return 0;
}

std::string JsonValue::description() const {
  if (!value_) return "(missing)";
  return jsonDescription(*value_);
}

std::string jsonDescription(const nlohmann::json& value) {
  try {
    // Indent -1 gives single-line output; the replace handler substitutes invalid UTF-8 instead of
    // throwing, and the catch covers anything else dump may throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& e) {
    return std::string("(unprintable: ") + e.what() + ")";
  }
}
