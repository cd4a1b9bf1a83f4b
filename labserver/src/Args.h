#pragma once

// Reading an endpoint's fields. A missing or unusable field ends the endpoint with a refusal:
// the Failure is caught where the endpoint was called and becomes a reply with status "FAIL".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ApiTypes.h"

namespace labserver {

struct Failure {
  std::string message;
};

class Args {
 public:
  explicit Args(const ApiRequest& request) : request_(request) {}

  const ApiRequest& request() const { return request_; }

  bool has(std::string_view name) const { return request_.find(name) != nullptr; }

  // The field's value without surrounding blanks; a Failure when it is absent or blank.
  std::string required(std::string_view name) const;

  // The field's value as sent, or "" when absent.
  std::string optional(std::string_view name) const;

  // A required field holding a whole decimal number.
  int64_t requiredInteger(std::string_view name) const;

  // The first uploaded file part of that name, if any.
  const FilePart* file(std::string_view name) const;

 private:
  const ApiRequest& request_;
};

// "10001, 10002,,10003" -> the non-empty pieces, trimmed.
std::vector<std::string> splitList(std::string_view text, char separator = ',');

// A whole decimal number, or nothing ("12", " 12 " and "-3" read; "12a", "" and "1.5" do not).
std::optional<int64_t> parseInteger(std::string_view text);

std::string trimmed(std::string_view text);

// ASCII letters compared without case, as header names and tokens are.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace labserver
