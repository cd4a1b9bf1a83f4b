/*
 * Converts bytes to and from URL percent escapes. isAllowed decides for each byte whether
 * percentEncode copies it or writes an escape: letters, digits and "-._~" always pass, and the
 * chosen UrlCharacters set adds its own punctuation. percentDecode undoes any escape, whatever set
 * made it.
 */
#include "kit/foundation/PercentEncoding.h"

#include <string_view>

namespace kit {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool isAllowed(unsigned char c, UrlCharacters set) {
  if (isUnreserved(c)) return true;
  // A zero byte is never in an extra set, so it is always escaped.
  const auto in = [c](std::string_view extra) { return c != 0 && extra.find(static_cast<char>(c)) != extra.npos; };
  switch (set) {
    case UrlCharacters::unreserved: return false;
    case UrlCharacters::path: return in("!$&'()*+,/:;=@");
    case UrlCharacters::pathSegment: return in("!$&'()*+,:;=@");
    case UrlCharacters::query:
    case UrlCharacters::fragment: return in("!$&'()*+,/:;=?@");
    case UrlCharacters::host: return in("!$&'()*+,:;=[]");
    case UrlCharacters::user: return in("!$&'()*+,;=");
  }
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string percentEncode(std::string_view text, UrlCharacters allowed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isAllowed(c, allowed)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high nibble comes first, then the low one: a space (0x20) becomes "%20" and byte 0xC3
      // becomes "%C3".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the "%": "%4" at the end fails, while "%41" gives "A". A "+" is
    // copied as it stands, not turned into a space.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace kit
