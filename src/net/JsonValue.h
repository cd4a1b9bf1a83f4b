#pragma once

// Reading a value of a server reply by the kind the reader expects. This is the one place of
// the rule that a value of another kind counts as missing: text() of a number is nothing,
// list() of an object is nothing, and so on. Booleans read as numbers (true is 1), as the
// platform's JSON reader hands them over; null is a value of no kind.
//
// A JsonValue is a view: it points into a reply that must outlive it. Indexing never fails:
// a missing key, an index out of range or indexing something that is not an object or a list
// gives a missing value, so nested reads chain without checks:
//
//   reply["tech_details"]["id"].text()      // the id when it is text, else nothing

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class JsonValue {
 public:
  JsonValue() = default;
  explicit JsonValue(const nlohmann::json* value) : value_(value) {}

  // Present at all (null included).
  bool exists() const { return value_ != nullptr; }
  bool isNull() const { return value_ && value_->is_null(); }

  std::optional<std::string> text() const;
  // A number, or a boolean as 1 or 0.
  std::optional<double> number() const;
  // A number with an integral value that fits 64 bits (3 and 3.0, not 3.5), or a boolean.
  std::optional<int64_t> integer() const;
  // Only a JSON boolean.
  std::optional<bool> boolean() const;
  // The decimal text of a number as the platform prints it: integral values without a point
  // ("12"), others as the shortest text that reads back ("12.5"). Nothing for other kinds.
  std::optional<std::string> numberText() const;
  // The list or object itself, or nullptr.
  const nlohmann::json* list() const;
  const nlohmann::json* object() const;
  bool isList() const { return list() != nullptr; }
  bool isObject() const { return object() != nullptr; }

  // The value under `key` of an object.
  JsonValue operator[](std::string_view key) const;
  // The element at `index` of a list.
  JsonValue at(size_t index) const;
  // The elements of a list, in order (none for anything else).
  std::vector<JsonValue> elements() const;
  // Elements of a list or entries of an object; 0 for anything else.
  size_t size() const;

  const nlohmann::json* raw() const { return value_; }
  // Compact JSON text, for the console; "(missing)" when absent. Never throws, also for text
  // that is not valid UTF-8.
  std::string description() const;

 private:
  const nlohmann::json* value_ = nullptr;
};

// Compact JSON text of any value, invalid UTF-8 replaced; never throws.
std::string jsonDescription(const nlohmann::json& value);
