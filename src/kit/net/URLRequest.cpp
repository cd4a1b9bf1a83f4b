/*
 * Gives header lookup and editing with names compared without ASCII case, the parsing of a
 * declared Content-Length, the names of the error kinds, and the refusal of an over-long reply.
 * refuseBodyTooLong builds its message from addressForConsole, which strips user, query and
 * fragment and then limits the text for display.
 */
#include "kit/net/URLRequest.h"

#include <algorithm>

#include "kit/foundation/BoundedFile.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/ShownText.h"

namespace kit {
namespace {

// Only ASCII letters are folded; every other byte compares as it is.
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

int64_t declaredContentLength(const HTTPHeaders& headers) {
  auto value = headerValue(headers, "Content-Length");
  // At most 18 digits keeps the value below the int64 maximum, so the loop cannot overflow. Empty
  // text, a sign, a space or any other non-digit gives -1.
  if (!value || value->empty() || value->size() > 18) return -1;
  int64_t length = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') return -1;
    length = length * 10 + (c - '0');
  }
  return length;
}

void URLRequest::setValue(std::string value, std::string_view name) {
  // The first match takes the new value in its place, and later duplicates are erased after it, so
  // the other fields keep their order.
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
  // Reached only for a value outside the listed kinds.
  return "other";
}

std::string addressForConsole(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = url.find("://");
  const size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
  const size_t hostEnd = std::min(url.find('/', hostStart), url.size());
  // The last '@' before the path ends the user part.
  const size_t user = url.substr(hostStart, hostEnd - hostStart).rfind('@');
  std::string shown(url.substr(0, hostStart));
  shown += user == std::string_view::npos ? url.substr(hostStart) : url.substr(hostStart + user + 1);
  // An address is at most a few hundred bytes; one from a hostile server is cut.
  return shownText(shown, 1024);
}

URLError refuseBodyTooLong(std::string_view url, int64_t maximum, int64_t declaredLength) {
  const std::string bound = byteBoundText(maximum);
  // A declared length past the maximum is named. Otherwise, with no length declared or one within
  // the maximum, it was the bytes that arrived that passed it.
  std::string why =
      declaredLength > maximum
          ? "declared " + std::to_string(declaredLength) + " bytes, more than the " + bound + " its request allows"
          : "sent more than the " + bound + " its request allows; the transfer was stopped there";
  URLError error{URLError::Kind::dataLengthExceedsMaximum, "the reply of " + addressForConsole(url) + " " + why};
  console("Reply refused: " + error.description);
  return error;
}

}  // namespace kit
