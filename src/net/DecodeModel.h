#pragma once

// Strict decoding of a reply into a record, with the reply's snake_case keys converted to the
// record's field names ("total_records" -> totalRecords: each underscore dropped and the letter
// after it upper-cased). Every field is required; an integer field needs a JSON number with an
// integral value, a text field a JSON string; there are no defaults. Any failure comes back
// as the error and prints "Json parser error: " with what failed and where. A key already
// spelt like its field ("totalRecords") is accepted too, since conversion leaves it unchanged.
//
// A record type gives a static decode(ModelDecoder&):
//
//   struct Technicianlist {
//     int64_t techId; std::string techName;
//     static Technicianlist decode(ModelDecoder& d) { return {d.integer("techId"), d.text("techName")}; }
//   };
//   kit::Result<TechModel> model = decodeModel<TechModel>(reply);

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/foundation/Result.h"
#include "net/ServerReply.h"

// "total_records" -> "totalRecords".
std::string convertFromSnakeCase(std::string_view key);

// Reads the fields of one JSON object. The first failure is kept; later reads then give
// empty values and change nothing, so a decode function reads its fields straight through.
class ModelDecoder {
 public:
  // `path` names the object in error texts ("technicianlist[2]").
  ModelDecoder(const nlohmann::json& value, std::string path, std::string* error);

  std::string text(std::string_view field);
  int64_t integer(std::string_view field);
  template <typename T>
  std::vector<T> list(std::string_view field) {
    std::vector<T> out;
    const nlohmann::json* value = require(field, "a list", &nlohmann::json::is_array);
    if (!value) return out;
    for (size_t i = 0; i < value->size() && ok(); ++i) {
      ModelDecoder element((*value)[i], path(field) + "[" + std::to_string(i) + "]", error_);
      if (!element.ok()) break;
      out.push_back(T::decode(element));
    }
    return out;
  }

  bool ok() const { return error_->empty(); }

 private:
  const nlohmann::json* find(std::string_view field);
  const nlohmann::json* require(std::string_view field, const char* kind, bool (nlohmann::json::*is)() const noexcept);
  std::string path(std::string_view field) const;
  void fail(std::string text);

  std::map<std::string, const nlohmann::json*, std::less<>> fields_;
  std::string path_;
  std::string* error_;
};

// Prints "Json parser error: " and `error`.
// Prints "Json parser error: " and `error`.
void printDecodeError(const std::string& error);

// Decodes `value` as a `T`; on failure prints "Json parser error: " and the error, and gives
// the error back.
template <typename T>
kit::Result<T> decodeModel(const nlohmann::json& value) {
  std::string error;
  ModelDecoder decoder(value, "", &error);
  std::optional<T> record;
  if (decoder.ok()) record = T::decode(decoder);
  if (!error.empty()) {
    printDecodeError(error);
    return kit::failure(std::move(error));
  }
  return std::move(*record);
}

template <typename T>
kit::Result<T> decodeModel(const ServerReply& reply) {
  return decodeModel<T>(reply.json());
}
