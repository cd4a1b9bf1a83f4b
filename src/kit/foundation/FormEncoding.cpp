#include "kit/foundation/FormEncoding.h"

#include <array>
#include <cstdint>

namespace kit {
namespace {

// For each byte: the byte itself when it passes unchanged, '+' for the space, 0 when it is
// written as %XX. Bodies carry photos' worth of text at times, so encoding is one table look-up
// per byte into a buffer sized beforehand.
constexpr std::array<char, 256> makeFormTable() {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (alnum || c == '*' || c == '-' || c == '.' || c == '_') table[c] = static_cast<char>(c);
  }
  table[' '] = '+';
  return table;
}
constexpr std::array<char, 256> kForm = makeFormTable();
constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Appends the encoding of `text` at `out`, which has room for it; returns the end.
char* encodeInto(char* out, std::string_view text) {
  for (unsigned char c : text) {
    const char plain = kForm[c];
    if (plain) {
      *out++ = plain;
    } else {
      out[0] = '%';
      out[1] = kHex[c >> 4];
      out[2] = kHex[c & 0xF];
      out += 3;
    }
  }
  return out;
}

size_t encodedSize(std::string_view text) {
  size_t escaped = 0;
  for (unsigned char c : text) escaped += kForm[c] == 0;
  return text.size() + 2 * escaped;
}

}  // namespace

std::string formEncode(std::string_view text) {
  std::string out(encodedSize(text), '\0');
  encodeInto(out.data(), text);
  return out;
}

std::string formBody(const FormFields& fields) {
  size_t size = 0;
  for (const auto& [key, value] : fields) size += encodedSize(key) + encodedSize(value) + 2;
  if (size == 0) return {};
  std::string out(size - 1, '\0');  // no "&" after the last field
  char* p = out.data();
  bool first = true;
  for (const auto& [key, value] : fields) {
    if (!first) *p++ = '&';
    first = false;
    p = encodeInto(p, key);
    *p++ = '=';
    p = encodeInto(p, value);
  }
  return out;
}

std::string formDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

FormFields parseFormBody(std::string_view body) {
  FormFields fields;
  while (!body.empty()) {
    const size_t amp = body.find('&');
    const std::string_view piece = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
    if (piece.empty()) continue;
    const size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      fields.emplace_back(formDecode(piece), std::string());
    } else {
      fields.emplace_back(formDecode(piece.substr(0, eq)), formDecode(piece.substr(eq + 1)));
    }
  }
  return fields;
}

}  // namespace kit
