#include "kit/net/URLRequest.h"

#include <algorithm>

namespace kit {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> headerValue(const HTTPHeaders& headers, std::string_view name) {
  for (const auto& h : headers) {
    if (equalsIgnoringCase(h.name, name)) return h.value;
  }
  return std::nullopt;
}

void URLRequest::setValue(std::string value, std::string_view name) {
  auto first = std::find_if(headers.begin(), headers.end(),
                            [&](const HTTPHeader& h) { return equalsIgnoringCase(h.name, name); });
  if (first == headers.end()) {
    headers.push_back({std::string(name), std::move(value)});
    return;
  }
  first->value = std::move(value);
  headers.erase(
      std::remove_if(first + 1, headers.end(), [&](const HTTPHeader& h) { return equalsIgnoringCase(h.name, name); }),
      headers.end());
}

void URLRequest::addValue(std::string value, std::string name) {
  headers.push_back({std::move(name), std::move(value)});
}

std::string_view toString(URLError::Kind kind) {
  switch (kind) {
    case URLError::Kind::timedOut: return "timedOut";
    case URLError::Kind::cannotConnect: return "cannotConnect";
    case URLError::Kind::notConnected: return "notConnected";
    case URLError::Kind::badURL: return "badURL";
    case URLError::Kind::secureConnectionFailed: return "secureConnectionFailed";
    case URLError::Kind::cancelled: return "cancelled";
    case URLError::Kind::dataLengthExceedsMaximum: return "dataLengthExceedsMaximum";
    case URLError::Kind::other: return "other";
  }
  return "other";
}

}  // namespace kit
