#include "FormCodec.h"

#include <algorithm>
#include <cstdint>

namespace labserver {
namespace {

constexpr size_t kMaxFileNameBytes = 100;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendCodePoint(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string decodeUtf8Lossy(std::string_view bytes) {
  static constexpr uint32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(bytes.size());
  uint32_t codePoint = 0;
  int needed = 0;
  int seen = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      if (byte <= 0x7F) {
        out += static_cast<char>(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        codePoint = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        needed = 2;
        codePoint = byte & 0x0F;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        needed = 3;
        codePoint = byte & 0x07;
      } else {
        appendCodePoint(out, kReplacement);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      // The sequence broke off: one replacement for it, then this byte starts afresh.
      codePoint = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      appendCodePoint(out, kReplacement);
      --i;
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    codePoint = (codePoint << 6) | (byte & 0x3F);
    if (++seen == needed) {
      appendCodePoint(out, codePoint);
      codePoint = 0;
      needed = seen = 0;
    }
  }
  if (needed != 0) appendCodePoint(out, kReplacement);
  return out;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<FormField> parseUrlEncoded(std::string_view body) {
  std::vector<FormField> fields;
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t end = body.find('&', pos);
    std::string_view piece = body.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (!piece.empty()) {
      size_t eq = piece.find('=');
      std::string name(piece.substr(0, eq));
      std::string value(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1));
      std::replace(name.begin(), name.end(), '+', ' ');
      std::replace(value.begin(), value.end(), '+', ' ');
      fields.push_back({decodeUtf8Lossy(percentDecode(name)), decodeUtf8Lossy(percentDecode(value))});
    }
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return fields;
}

std::string sanitizeFileName(std::string_view raw) {
  size_t slash = raw.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? raw : raw.substr(slash + 1);
  std::string out;
  for (char c : base) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '"') continue;
    out += c;
  }
  // Mend broken UTF-8 first (each bad byte may become three), then cut on a character
  // boundary, so the promise of 100 bytes holds for what is returned.
  std::string mended = decodeUtf8Lossy(trim(out));
  size_t cut = std::min<size_t>(mended.size(), kMaxFileNameBytes);
  while (cut > 0 && cut < mended.size() && (static_cast<unsigned char>(mended[cut]) & 0xC0) == 0x80) --cut;
  std::string result(trim(std::string_view(mended).substr(0, cut)));
  if (result == "." || result == "..") return "";
  return result;
}

}  // namespace labserver
