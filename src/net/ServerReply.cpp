/*
 * Reads the server's bytes into one shared, read-only JSON object. parse streams them through
 * DepthLimitedBuilder, which stops at the first list or object that opens past kMaxDepth, and then
 * requires an object at the top. fromJson gets a tree built elsewhere, so depthExceeds walks that
 * tree instead.
 */
#include "net/ServerReply.h"

#include <vector>

namespace {

// Builds the tree as nlohmann's own reader does, but stops at the first list or object that
// opens deeper than the limit, before anything deeper is built.
class DepthLimitedBuilder {
 public:
  using json = nlohmann::json;
  using Dom = nlohmann::detail::json_sax_dom_parser<json>;

  // With exceptions off, a syntax error reaches parse_error and the DOM builder answers false
  // instead of throwing.
  DepthLimitedBuilder(json& root, std::string& error) : dom_(root, /*allow_exceptions=*/false), error_(error) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(json::number_float_t value, const json::string_t& text) { return dom_.number_float(value, text); }
  bool string(json::string_t& value) { return dom_.string(value); }
  bool binary(json::binary_t& value) { return dom_.binary(value); }
  bool key(json::string_t& value) { return dom_.key(value); }
  // A false answer from any callback ends the read, so the level that is too deep is never
  // allocated.
  bool start_object(std::size_t size) { return open() && dom_.start_object(size); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return open() && dom_.start_array(size); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return dom_.parse_error(position, token, e);
  }

 private:
  bool open() {
    // The top-level object makes depth 1. With kMaxDepth 512, the 513th nested opening fails, and
    // no end callback follows because the read stops there.
    if (++depth_ <= ServerReply::kMaxDepth) return true;
    error_ = "the reply nests lists and objects deeper than " + std::to_string(ServerReply::kMaxDepth) + " levels";
    return false;
  }

  Dom dom_;
  std::string& error_;
  int depth_ = 0;
};

const char* kindName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    default: return "a number";
  }
}

// Whether lists and objects nest deeper than `limit`, found without recursion.
bool depthExceeds(const nlohmann::json& root, int limit) {
  std::vector<std::pair<const nlohmann::json*, int>> pending{{&root, 1}};
  while (!pending.empty()) {
    auto [value, depth] = pending.back();
    pending.pop_back();
    // Scalars are skipped before the test, so only lists and objects count: a number inside a
    // level-512 list does not exceed 512.
    if (!value->is_structured()) continue;
    if (depth > limit) return true;
    for (const auto& child : *value) pending.emplace_back(&child, depth + 1);
  }
  return false;
}

}  // namespace

kit::Result<ServerReply> ServerReply::parse(std::string_view bytes) {
  nlohmann::json value;
  std::string why;
  DepthLimitedBuilder builder(value, why);
  bool parsed = false;
  try {
    // A false result means the builder refused, and `why` then holds the syntax or depth message.
    parsed = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &builder);
  } catch (const nlohmann::json::exception& e) {
    why = e.what();
  }
  if (!parsed) {
    return kit::failure(why.empty() ? "the reply could not be read" : why);
  }
  // A fragment such as [1,2] reads fine and fails here as "the reply is a list, not a JSON
  // object".
  if (!value.is_object()) {
    return kit::failure(std::string("the reply is ") + kindName(value) + ", not a JSON object");
  }
  return ServerReply(std::make_shared<const nlohmann::json>(std::move(value)));
}

std::optional<ServerReply> ServerReply::fromJson(nlohmann::json value) {
  if (!value.is_object() || depthExceeds(value, kMaxDepth)) return std::nullopt;
  return ServerReply(std::make_shared<const nlohmann::json>(std::move(value)));
}

bool ServerReply::isOK() const {
  auto s = status();
  // A missing or non-text status is not OK, and neither is "ok".
  return s && *s == "OK";
}

std::string ServerReply::description() const { return jsonDescription(*json_); }
