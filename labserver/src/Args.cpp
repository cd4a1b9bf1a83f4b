/*
 * Reads an endpoint's request fields for Args and supplies the small text helpers they rest on.
 * Every lookup goes through ApiRequest::find, so a body field hides a query parameter of the same
 * name. Required values are trimmed, and a missing or blank one throws Failure naming the field,
 * while optional returns the value untrimmed. Numbers are read from the trimmed text with
 * std::from_chars, which must use all of it.
 */
#include "Args.h"

#include <algorithm>
#include <charconv>

namespace labserver {

const std::string* ApiRequest::find(std::string_view name) const {
  for (const FormField& field : fields) {
    if (field.name == name) return &field.value;
  }
  for (const FormField& field : query) {
    if (field.name == name) return &field.value;
  }
  return nullptr;
}

// Only space, tab, CR and LF are stripped, so "\t 7\r\n" gives "7".
std::string trimmed(std::string_view text) {
  while (!text.empty() &&
         (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<int64_t> parseInteger(std::string_view text) {
  std::string clean = trimmed(text);
  if (clean.empty()) return std::nullopt;
  int64_t value = 0;
  // The read must reach the end: "12a" stops at 'a' and is refused; a leading '+' or a value
  // beyond int64 makes from_chars fail.
  auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (error != std::errc() || end != clean.data() + clean.size()) return std::nullopt;
  return value;
}

std::vector<std::string> splitList(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  // The loop runs while pos equals the size too, so the piece after a trailing separator is looked
  // at and dropped: "a,,b," gives {"a","b"}, and "" gives none.
  while (pos <= text.size()) {
    size_t end = text.find(separator, pos);
    std::string piece = trimmed(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    if (!piece.empty()) pieces.push_back(std::move(piece));
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return pieces;
}

std::string Args::required(std::string_view name) const {
  const std::string* value = request_.find(name);
  std::string clean = value == nullptr ? std::string() : trimmed(*value);
  if (clean.empty()) throw Failure{"Missing field: " + std::string(name)};
  return clean;
}

std::string Args::optional(std::string_view name) const {
  const std::string* value = request_.find(name);
  return value == nullptr ? std::string() : *value;
}

int64_t Args::requiredInteger(std::string_view name) const {
  // A missing field fails with required's message before the number is read.
  std::optional<int64_t> value = parseInteger(required(name));
  if (!value) throw Failure{"Field " + std::string(name) + " must be a whole number"};
  return *value;
}

const FilePart* Args::file(std::string_view name) const {
  // Only file parts are searched; a text field of that name is not found here.
  for (const FilePart& part : request_.files) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

}  // namespace labserver
