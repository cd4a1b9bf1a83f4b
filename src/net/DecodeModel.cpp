/*
 * Implements the strict decoder. The constructor indexes an object's members under their converted
 * names, and each typed read looks a field up, checks its JSON kind and records the first failure
 * in the caller's error text. Every decoder of one decode, the list elements' decoders included,
 * shares that single error text. As a result, ok() on any of them turns false after the first
 * failure anywhere.
 */
#include "net/DecodeModel.h"

#include <cctype>
#include <cmath>

#include "kit/foundation/Console.h"
#include "net/JsonValue.h"

// For example, "_total__records" gives "TotalRecords", and a trailing underscore is dropped with
// nothing upper-cased.
std::string convertFromSnakeCase(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  bool upperNext = false;
  for (char c : key) {
    if (c == '_') {
      upperNext = true;
      continue;
    }
    out.push_back(upperNext ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
    upperNext = false;
  }
  return out;
}

namespace {

// The wire spelling of a field name, for error texts: "totalRecords" -> "total_records".
std::string snakeCase(std::string_view field) {
  // Each upper-case letter becomes an underscore followed by its lower-case form; other characters
  // are kept.
  std::string out;
  for (char c : field) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      out.push_back('_');
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

ModelDecoder::ModelDecoder(const nlohmann::json& value, std::string path, std::string* error)
    : path_(std::move(path)), error_(error) {
  // A non-object records the failure and indexes no fields, so every later read stops on ok() and
  // gives an empty value.
  if (!value.is_object()) {
    fail("expected an object at " + (path_.empty() ? std::string("the top level") : path_) + ", found " +
         jsonDescription(value));
    return;
  }
  // The decoder keeps pointers into `value`, which must outlive it. When two keys convert to the
  // same name, such as "total_records" and "totalRecords", the one iterated later wins.
  for (auto it = value.begin(); it != value.end(); ++it) fields_[convertFromSnakeCase(it.key())] = &it.value();
}

std::string ModelDecoder::path(std::string_view field) const {
  return path_.empty() ? std::string(field) : path_ + "." + std::string(field);
}

void ModelDecoder::fail(std::string text) {
  // Only the first failure is kept; later ones are dropped.
  if (error_->empty()) *error_ = std::move(text);
}

const nlohmann::json* ModelDecoder::find(std::string_view field) {
  // After any failure, reads stop here without adding a second error.
  if (!ok()) return nullptr;
  auto it = fields_.find(field);
  if (it == fields_.end()) {
    fail("keyNotFound: no value for \"" + path(field) + "\" (key \"" + snakeCase(field) + "\")");
    return nullptr;
  }
  return it->second;
}

const nlohmann::json* ModelDecoder::require(std::string_view field, const char* kind,
                                            bool (nlohmann::json::*is)() const noexcept) {
  const nlohmann::json* value = find(field);
  if (!value) return nullptr;
  // Calls the given kind test through the member pointer, such as is_string for a text field.
  if (!(value->*is)()) {
    fail(std::string("typeMismatch: expected ") + kind + " for \"" + path(field) + "\", found " +
         jsonDescription(*value));
    return nullptr;
  }
  return value;
}

std::string ModelDecoder::text(std::string_view field) {
  const nlohmann::json* value = require(field, "a text", &nlohmann::json::is_string);
  // A failed read gives the empty text.
  return value ? value->get<std::string>() : std::string();
}

int64_t ModelDecoder::integer(std::string_view field) {
  const nlohmann::json* value = require(field, "an integer", &nlohmann::json::is_number);
  // A failed lookup or kind check gives 0 without a second error.
  if (!value) return 0;
  // Unlike the reply's readers, decoding takes no booleans: is_number() already left them out.
  if (auto i = JsonValue(value).integer()) return *i;
  // Reached for a number that JsonValue gives no integer for, such as 1.5.
  fail("dataCorrupted: \"" + path(field) + "\" is " + jsonDescription(*value) + ", not an integer");
  return 0;
}

void printDecodeError(const std::string& error) { kit::console("Json parser error: " + error); }
