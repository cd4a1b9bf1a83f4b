#include "kit/foundation/FormEncoding.h"

#include <array>
#include <cstdint>
#include <cstring>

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

// For each byte: the length of the UTF-8 sequence it leads (0 when it leads none) and the
// range its second byte must be in (narrower after E0, ED, F0 and F4, which rules out overlong
// forms, surrogates and values past U+10FFFF).
struct Lead {
  uint8_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
};
constexpr std::array<Lead, 256> makeLeads() {
  std::array<Lead, 256> leads{};
  for (int c = 0xC2; c <= 0xDF; ++c) leads[c].length = 2;
  for (int c = 0xE0; c <= 0xEF; ++c) leads[c].length = 3;
  for (int c = 0xF0; c <= 0xF4; ++c) leads[c].length = 4;
  leads[0xE0].low = 0xA0;
  leads[0xED].high = 0x9F;
  leads[0xF0].low = 0x90;
  leads[0xF4].high = 0x8F;
  return leads;
}
constexpr std::array<Lead, 256> kLeads = makeLeads();

// A sequence of bytes from 0x80 up: a whole well-formed UTF-8 character, or the maximal
// subpart of an ill-formed one (the longest start of a well-formed sequence, at least one
// byte), which becomes one U+FFFD.
struct Sequence {
  size_t length;
  bool wellFormed;
};

Sequence sequenceAt(const unsigned char* p, const unsigned char* end) {
  const Lead lead = kLeads[*p];
  if (lead.length == 0) return {1, false};
  unsigned low = lead.low;
  unsigned high = lead.high;
  size_t length = 1;
  for (; length < lead.length; ++length) {
    if (p + length == end || p[length] < low || p[length] > high) return {length, false};
    low = 0x80;
    high = 0xBF;
  }
  return {length, true};
}

constexpr char kReplacement[] = "%EF%BF%BD";
constexpr size_t kReplacementSize = sizeof(kReplacement) - 1;

char* encodeByte(char* out, unsigned char c) {
  if (const char plain = kForm[c]) {
    *out = plain;
    return out + 1;
  }
  out[0] = '%';
  out[1] = kHex[c >> 4];
  out[2] = kHex[c & 0xF];
  return out + 3;
}

// Encodes `text` byte by byte while it is well-formed; returns the end of what was written and
// sets `stop` to where the first ill-formed sequence starts (the text's size when none does).
// The check rides along with the escaping of each byte, so that one pass does both.
char* encodeWellFormedInto(char* out, std::string_view text, size_t& stop) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  unsigned pending = 0;  // continuation bytes still due
  unsigned low = 0x80;   // the range of the next continuation byte
  unsigned high = 0xBF;
  size_t leadAt = 0;  // where the character being read began
  size_t i = 0;
  for (; i < size; ++i) {
    const unsigned char c = p[i];
    if (pending) {
      if (c < low || c > high) break;
      --pending;
      low = 0x80;
      high = 0xBF;
    } else if (c >= 0x80) {
      const Lead lead = kLeads[c];
      if (lead.length == 0) break;
      pending = lead.length - 1u;
      low = lead.low;
      high = lead.high;
      leadAt = i;
    } else if (const char plain = kForm[c]) {
      *out++ = plain;
      continue;
    }
    out[0] = '%';
    out[1] = kHex[c >> 4];
    out[2] = kHex[c & 0xF];
    out += 3;
  }
  if (pending) {
    // A character cut short: take back the bytes of it already written.
    out -= 3 * (i - leadAt);
    stop = leadAt;
  } else {
    stop = i;
  }
  return out;
}

size_t encodedBytesSize(std::string_view text) {
  size_t escaped = 0;
  for (unsigned char c : text) escaped += kForm[c] == 0;
  return text.size() + 2 * escaped;
}

// The encoding of ill-formed `text`: well-formed characters byte by byte, each maximal subpart
// of an ill-formed sequence as U+FFFD.
char* encodeReplacingInto(char* out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    if (*p < 0x80) {
      out = encodeByte(out, *p++);
      continue;
    }
    const Sequence sequence = sequenceAt(p, end);
    if (sequence.wellFormed) {
      for (size_t i = 0; i < sequence.length; ++i) out = encodeByte(out, p[i]);
    } else {
      std::memcpy(out, kReplacement, kReplacementSize);
      out += kReplacementSize;
    }
    p += sequence.length;
  }
  return out;
}

size_t encodedReplacingSize(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  size_t size = 0;
  while (p != end) {
    if (*p < 0x80) {
      size += kForm[*p++] ? 1 : 3;
      continue;
    }
    const Sequence sequence = sequenceAt(p, end);
    size += sequence.wellFormed ? 3 * sequence.length : kReplacementSize;
    p += sequence.length;
  }
  return size;
}

// The encoding of `text` appended to `out`: the well-formed road, and the replacing road from the
// first ill-formed sequence on.
void appendEncoded(std::string& out, std::string_view text) {
  const size_t start = out.size();
  out.resize(start + encodedBytesSize(text));
  size_t stop = 0;
  char* end = encodeWellFormedInto(out.data() + start, text, stop);
  if (stop == text.size()) return;
  const std::string_view rest = text.substr(stop);
  const size_t written = static_cast<size_t>(end - out.data());
  out.resize(written + encodedReplacingSize(rest));
  encodeReplacingInto(out.data() + written, rest);
}

}  // namespace

std::string formEncode(std::string_view text) {
  std::string out;
  appendEncoded(out, text);
  return out;
}

std::string formBody(const FormFields& fields) {
  size_t size = 0;
  for (const auto& [key, value] : fields) size += encodedBytesSize(key) + encodedBytesSize(value) + 2;
  if (size == 0) return {};
  // Written in place for well-formed text, the usual case; replacements need the slower road.
  std::string out(size - 1, '\0');  // no "&" after the last field
  char* p = out.data();
  size_t stop = 0;
  bool first = true;
  for (const auto& [key, value] : fields) {
    if (!first) *p++ = '&';
    first = false;
    p = encodeWellFormedInto(p, key, stop);
    if (stop != key.size()) break;
    *p++ = '=';
    p = encodeWellFormedInto(p, value, stop);
    if (stop != value.size()) break;
  }
  if (p == out.data() + out.size()) return out;
  out.clear();
  for (const auto& [key, value] : fields) {
    if (&key != &fields.front().first) out += '&';
    appendEncoded(out, key);
    out += '=';
    appendEncoded(out, value);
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
