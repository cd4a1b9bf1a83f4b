#include "FormCodec.h"

#include <algorithm>
#include <cstdint>

namespace labserver {
namespace {

constexpr size_t kMaxPartHeaderBytes = 16 * 1024;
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

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isTokenChar(char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  static constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={}";
  return kSeparators.find(c) == std::string_view::npos;
}

// Header parameters ("form-data; name="a"; filename="b"") as lower-cased names and values.
// Inside quotes only \" and \\ are escapes: browsers send Windows paths with bare backslashes.
struct HeaderValue {
  std::string type;
  std::vector<std::pair<std::string, std::string>> params;

  const std::string* param(std::string_view name) const {
    for (const auto& [key, value] : params) {
      if (key == name) return &value;
    }
    return nullptr;
  }
};

HeaderValue parseHeaderValue(std::string_view text) {
  HeaderValue result;
  size_t i = text.find(';');
  result.type = std::string(trim(text.substr(0, i)));
  std::transform(result.type.begin(), result.type.end(), result.type.begin(), lowerAscii);
  while (i != std::string_view::npos && i < text.size()) {
    ++i;  // past ';'
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t nameStart = i;
    while (i < text.size() && text[i] != '=' && text[i] != ';') ++i;
    std::string name(trim(text.substr(nameStart, i - nameStart)));
    std::transform(name.begin(), name.end(), name.begin(), lowerAscii);
    std::string value;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
      if (i < text.size() && text[i] == '"') {
        ++i;
        while (i < text.size() && text[i] != '"') {
          if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
          value += text[i++];
        }
        if (i < text.size()) ++i;  // closing quote
        while (i < text.size() && text[i] != ';') ++i;
      } else {
        size_t valueStart = i;
        while (i < text.size() && text[i] != ';') ++i;
        value = std::string(trim(text.substr(valueStart, i - valueStart)));
      }
    }
    if (!name.empty()) result.params.emplace_back(std::move(name), std::move(value));
    if (i >= text.size()) break;
    i = text[i] == ';' ? i : text.find(';', i);
  }
  return result;
}

// RFC 5987 extended value: charset'language'percent-encoded. Only UTF-8 and Latin-1 occur.
std::optional<std::string> decodeExtendedValue(std::string_view value) {
  size_t first = value.find('\'');
  if (first == std::string_view::npos) return std::nullopt;
  size_t second = value.find('\'', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::string charset(value.substr(0, first));
  std::transform(charset.begin(), charset.end(), charset.begin(), lowerAscii);
  std::string bytes = percentDecode(value.substr(second + 1));
  if (charset == "utf-8") return decodeUtf8Lossy(bytes);
  if (charset == "iso-8859-1" || charset == "latin1") {
    std::string out;
    for (unsigned char c : bytes) appendCodePoint(out, c);
    return out;
  }
  return std::nullopt;
}

struct PartHeaders {
  std::optional<std::string> disposition;
  std::optional<std::string> contentType;
};

// Parses the header block of one part; folded lines continue the previous header.
bool parsePartHeaders(std::string_view block, PartHeaders& headers) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= block.size()) {
    size_t end = block.find("\r\n", pos);
    std::string_view line = block.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      if (lines.empty()) return false;
      lines.back() += ' ';
      lines.back() += trim(line);
    } else if (!line.empty()) {
      lines.emplace_back(line);
    }
    if (end == std::string_view::npos) break;
    pos = end + 2;
  }
  for (const std::string& line : lines) {
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string_view name(line.data(), colon);
    if (!std::all_of(name.begin(), name.end(), isTokenChar)) return false;
    std::string value(trim(std::string_view(line).substr(colon + 1)));
    if (equalsIgnoringCase(name, "content-disposition")) {
      headers.disposition = std::move(value);
    } else if (equalsIgnoringCase(name, "content-type")) {
      headers.contentType = std::move(value);
    }
  }
  return true;
}

void addPart(MultipartForm& form, const PartHeaders& headers, std::string_view content) {
  if (!headers.disposition) return;
  HeaderValue disposition = parseHeaderValue(*headers.disposition);
  if (disposition.type != "form-data") return;
  const std::string* name = disposition.param("name");
  if (name == nullptr) return;
  const std::string* fileName = disposition.param("filename");
  std::optional<std::string> extendedName;
  if (const std::string* star = disposition.param("filename*")) extendedName = decodeExtendedValue(*star);
  if (fileName == nullptr && !extendedName) {
    // Text parts are UTF-8; a stray byte becomes U+FFFD, as in a form body.
    form.fields.push_back({decodeUtf8Lossy(*name), decodeUtf8Lossy(content)});
    return;
  }
  FilePart file;
  file.name = *name;
  file.fileName = extendedName ? *extendedName : *fileName;
  std::string type = headers.contentType ? std::string(trim(*headers.contentType)) : std::string();
  file.contentType = type.empty() ? "application/octet-stream" : type;
  file.data = std::string(content);
  form.files.push_back(std::move(file));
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

std::optional<std::string> multipartBoundary(std::string_view contentType) {
  HeaderValue value = parseHeaderValue(contentType);
  if (value.type != "multipart/form-data") return std::nullopt;
  const std::string* boundary = value.param("boundary");
  if (boundary == nullptr || boundary->empty() || boundary->size() > 200) return std::nullopt;
  return *boundary;
}

MultipartForm parseMultipart(std::string_view contentType, std::string_view body) {
  MultipartForm form;
  std::optional<std::string> boundary = multipartBoundary(contentType);
  if (!boundary) {
    form.error = "Missing multipart boundary";
    return form;
  }
  const std::string dashBoundary = "--" + *boundary;
  const std::string delimiter = "\r\n" + dashBoundary;

  size_t pos;
  if (body.substr(0, dashBoundary.size()) == dashBoundary) {
    pos = 0;
  } else {
    size_t found = body.find(delimiter);
    if (found == std::string_view::npos) {
      form.error = "Unexpected end of form";
      return form;
    }
    pos = found + 2;  // the preamble before the first delimiter is ignored
  }

  while (true) {
    pos += dashBoundary.size();
    if (body.substr(pos, 2) == "--") return form;  // closing delimiter; the epilogue is ignored
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
    if (body.substr(pos, 2) != "\r\n") {
      form.error = pos >= body.size() ? "Unexpected end of form" : "Malformed part boundary";
      return form;
    }
    pos += 2;

    std::string_view headerBlock;
    size_t contentStart;
    if (body.substr(pos, 2) == "\r\n") {
      contentStart = pos + 2;
    } else {
      size_t headerEnd = body.find("\r\n\r\n", pos);
      if (headerEnd == std::string_view::npos) {
        bool oversized = body.size() - pos > kMaxPartHeaderBytes;
        form.error = oversized ? "Malformed part header" : "Unexpected end of form";
        return form;
      }
      headerBlock = body.substr(pos, headerEnd - pos);
      contentStart = headerEnd + 4;
    }
    PartHeaders headers;
    if (headerBlock.size() > kMaxPartHeaderBytes || !parsePartHeaders(headerBlock, headers)) {
      form.error = "Malformed part header";
      return form;
    }
    size_t contentEnd = body.find(delimiter, contentStart);
    if (contentEnd == std::string_view::npos) {
      form.error = "Unexpected end of form";
      return form;
    }
    addPart(form, headers, body.substr(contentStart, contentEnd - contentStart));
    pos = contentEnd + 2;
  }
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
