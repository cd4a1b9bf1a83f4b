/*
 * Parses multipart/form-data bodies incrementally. MultipartReader takes the body in chunks
 * through feed and runs a state machine over its pending bytes, sending each part either into a
 * text field of the form or to a FilePartSink that keeps the file bytes. A part's header block is
 * unfolded and parsed, and its Content-Disposition decides whether the part is text, a file or
 * skipped; its content then streams until the next delimiter. Call feed any number of times, then
 * finish once. The first error fails the reader, after which feed returns false. parseMultipart
 * runs the same reader over a whole body, keeping files in memory.
 */
#include "Multipart.h"

#include <algorithm>

#include "Args.h"

namespace labserver {
namespace {

// Caps a part's header block. The partHeaders state also fails early once unscanned bytes pass
// this cap without a blank line.
constexpr size_t kMaxPartHeaderBytes = 16 * 1024;

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// HTTP token characters (visible ASCII minus the separators); header names must consist of these.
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

// Splits at the first ';' into a lower-cased type and parameters. Names are lower-cased and values
// kept as written, and a ';' inside quotes belongs to the value. A parameter without '=' gets an
// empty value, and text after a closing quote up to the next ';' is dropped. For example,
// `form-data; Name="a\"b"; filename=x.txt` gives name `a"b` and filename "x.txt".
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
    for (unsigned char c : bytes) {
      if (c >= 0x80) out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(c >= 0x80 ? 0x80 | (c & 0x3F) : c);
    }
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

// Keeps a file part's bytes in the part itself.
class InMemory : public FilePartSink {
 public:
  // Because begin, write and end never fail, a parse with this sink can fail only on the form
  // itself.
  bool begin(FilePart&) override { return true; }
  bool write(FilePart& part, std::string_view bytes) override {
    part.data.append(bytes);
    return true;
  }
  bool end(FilePart&) override { return true; }
};

}  // namespace

namespace {

// The boundary of a multipart/form-data content type, or why there is none to use.
struct Boundary {
  std::string text;
  std::string error;  // empty when `text` is the boundary
};

// Passes only a multipart/form-data type with a non-empty boundary parameter no longer than
// kMaxBoundaryBytes. The type is matched ignoring case because parseHeaderValue lowers it.
Boundary boundaryOf(std::string_view contentType) {
  HeaderValue value = parseHeaderValue(contentType);
  const std::string* boundary = value.param("boundary");
  if (value.type != "multipart/form-data" || boundary == nullptr || boundary->empty()) {
    return {{}, "Missing multipart boundary"};
  }
  if (boundary->size() > kMaxBoundaryBytes) {
    return {{}, "Multipart boundary longer than " + std::to_string(kMaxBoundaryBytes) + " characters"};
  }
  return {*boundary, {}};
}

}  // namespace

std::optional<std::string> multipartBoundary(std::string_view contentType) {
  Boundary boundary = boundaryOf(contentType);
  if (!boundary.error.empty()) return std::nullopt;
  return std::move(boundary.text);
}

// A bad content type fails the reader at once: every feed returns false, and finish yields that
// error. Inside the body, a delimiter is CRLF plus "--" plus the boundary; only a boundary at the
// very start may lack the CRLF.
MultipartReader::MultipartReader(std::string_view contentType, FilePartSink& files, FormLimits limits)
    : files_(files), limits_(limits) {
  Boundary boundary = boundaryOf(contentType);
  if (!boundary.error.empty()) {
    fail(std::move(boundary.error));
    return;
  }
  dashBoundary_ = "--" + boundary.text;
  delimiter_ = "\r\n" + dashBoundary_;
}

MultipartReader::~MultipartReader() = default;

// Clearing pending_ frees the buffered body bytes. The form keeps any fields and files already
// completed.
bool MultipartReader::fail(std::string error) {
  state_ = State::failed;
  form_.error = std::move(error);
  pending_.clear();
  return false;
}

// Sets sinkFailed_ to record that the sink, not the body, failed.
bool MultipartReader::failKeeping() {
  sinkFailed_ = true;
  return fail("The upload could not be kept");
}

// Each state takes what it can of the pending bytes and waits for more when they do not yet
// decide anything, so the form comes out the same however the body is cut.
bool MultipartReader::feed(std::string_view bytes) {
  if (state_ == State::failed) return false;
  if (state_ == State::done) return true;
  pending_.append(bytes);
  size_t taken = 0;
  // `taken` counts the bytes consumed in this call. They are erased from pending_ only once, at
  // the end, so the views into pending_ stay valid while the states run.
  for (bool waiting = false; !waiting;) {
    std::string_view rest = std::string_view(pending_).substr(taken);
    switch (state_) {
      case State::start: {
        // The body may open with the first boundary, or with a preamble to ignore.
        size_t compared = std::min(rest.size(), dashBoundary_.size());
        if (rest.substr(0, compared) != std::string_view(dashBoundary_).substr(0, compared)) {
          state_ = State::preamble;
        } else if (compared < dashBoundary_.size()) {
          waiting = true;
        } else {
          taken += dashBoundary_.size();
          state_ = State::afterBoundary;
        }
        break;
      }
      case State::preamble: {
        size_t found = rest.find(delimiter_);
        if (found == std::string_view::npos) {
          // All but what may begin a delimiter.
          if (rest.size() >= delimiter_.size()) taken += rest.size() - (delimiter_.size() - 1);
          waiting = true;
        } else {
          taken += found + delimiter_.size();
          state_ = State::afterBoundary;
        }
        break;
      }
      case State::afterBoundary:
        // "--" closes the form (the epilogue is ignored); anything else opens a part.
        if (rest.empty() || rest == "-") {
          waiting = true;
        } else if (rest.substr(0, 2) == "--") {
          state_ = State::done;
          pending_.clear();
          return true;
        } else {
          state_ = State::padding;
        }
        break;
      // Blanks may follow a boundary before its CRLF; any other byte fails the form.
      // headersScanned_ restarts at 0 for the new part.
      case State::padding: {
        size_t blanks = 0;
        while (blanks < rest.size() && (rest[blanks] == ' ' || rest[blanks] == '\t')) ++blanks;
        taken += blanks;
        rest.remove_prefix(blanks);
        if (rest.empty() || rest == "\r") {
          waiting = true;
        } else if (rest.substr(0, 2) != "\r\n") {
          return fail("Malformed part boundary");
        } else {
          taken += 2;
          headersScanned_ = 0;
          state_ = State::partHeaders;
        }
        break;
      }
      case State::partHeaders: {
        if (rest.size() < 2) {
          waiting = true;
          break;
        }
        // A part may open with its blank line (no headers), else its headers end at one.
        size_t end = rest.substr(0, 2) == "\r\n" ? 0 : rest.find("\r\n\r\n", headersScanned_);
        if (end == std::string_view::npos) {
          // A blank line found later would end a block that is already too long.
          if (rest.size() > kMaxPartHeaderBytes + 3) return fail("Malformed part header");
          // The next search resumes 3 bytes before the current end, so a "\r\n\r\n" split across
          // chunks is still found without rescanning the whole block.
          headersScanned_ = rest.size() < 3 ? 0 : rest.size() - 3;
          waiting = true;
          break;
        }
        if (!beginPart(rest.substr(0, end))) return false;
        // Steps past the header block and its blank line: 2 bytes when the part has no headers,
        // otherwise the block plus 4.
        taken += end == 0 ? 2 : end + 4;
        state_ = State::content;
        break;
      }
      // Passes on everything except the last delimiter_.size()-1 bytes, which are held back in
      // case a delimiter straddles the next chunk. A file's bytes thus reach the sink as they
      // arrive.
      case State::content: {
        size_t found = rest.find(delimiter_);
        if (found == std::string_view::npos) {
          // All but what may begin a delimiter.
          size_t held = delimiter_.size() - 1;
          if (rest.size() > held) {
            if (!content(rest.substr(0, rest.size() - held))) return false;
            taken += rest.size() - held;
          }
          waiting = true;
          break;
        }
        // The delimiter's leading CRLF belongs to the boundary, so it never becomes part of the
        // content.
        if (!content(rest.substr(0, found)) || !endPart()) return false;
        taken += found + delimiter_.size();
        state_ = State::afterBoundary;
        break;
      }
      case State::done: return true;
      case State::failed: return false;
    }
  }
  pending_.erase(0, taken);
  return true;
}

// Turns any state short of done into a failure, then moves the form out; a second call would find
// form_ already moved from.
MultipartForm MultipartReader::finish() {
  switch (state_) {
    case State::done:
    case State::failed: break;
    case State::afterBoundary:
    case State::padding:
      // A lone "-" or CR after a boundary is a malformed one; nothing at all, a form cut short.
      fail(pending_.empty() ? "Unexpected end of form" : "Malformed part boundary");
      break;
    case State::partHeaders:
      // Here pending_ holds the unfinished header block, so more than kMaxPartHeaderBytes means a
      // block that could never have fit.
      fail(pending_.size() > kMaxPartHeaderBytes ? "Malformed part header" : "Unexpected end of form");
      break;
    default: fail("Unexpected end of form"); break;
  }
  return std::move(form_);
}

// Decides the part's kind. A part without a form-data disposition or a name is skipped; one with
// neither a filename nor a decodable filename* is text; any other is a file, and filename* wins
// over filename. The counts are checked before each new part, so the part one past a limit fails
// the form.
bool MultipartReader::beginPart(std::string_view headerBlock) {
  PartHeaders headers;
  if (headerBlock.size() > kMaxPartHeaderBytes || !parsePartHeaders(headerBlock, headers)) {
    return fail("Malformed part header");
  }
  kind_ = PartKind::skipped;
  if (!headers.disposition) return true;
  HeaderValue disposition = parseHeaderValue(*headers.disposition);
  if (disposition.type != "form-data") return true;
  const std::string* name = disposition.param("name");
  if (name == nullptr) return true;
  const std::string* fileName = disposition.param("filename");
  std::optional<std::string> extendedName;
  if (const std::string* star = disposition.param("filename*")) extendedName = decodeExtendedValue(*star);
  if (fileName == nullptr && !extendedName) {
    // Text parts are UTF-8; a stray byte becomes U+FFFD, as in a form body.
    if (form_.fields.size() >= limits_.fields) return fail(limits_.tooManyFields());
    kind_ = PartKind::text;
    text_ = FormField{decodeUtf8Lossy(*name), {}};
    return true;
  }
  if (form_.files.size() >= kMaxFileParts) return fail("More than " + std::to_string(kMaxFileParts) + " files");
  kind_ = PartKind::file;
  file_ = FilePart{};
  file_.name = *name;
  file_.fileName = extendedName ? *extendedName : *fileName;
  // An absent or empty Content-Type becomes application/octet-stream.
  std::string type = headers.contentType ? std::string(trim(*headers.contentType)) : std::string();
  file_.contentType = type.empty() ? "application/octet-stream" : type;
  // A sink that refuses the part fails the whole form through failKeeping.
  return files_.begin(file_) || failKeeping();
}

// Text is decoded as it streams in. textFits is checked after each chunk against textBytes_ (the
// completed fields) together with the current field, and going over discards every field gathered
// so far.
bool MultipartReader::content(std::string_view bytes) {
  if (bytes.empty()) return true;
  switch (kind_) {
    case PartKind::skipped: return true;
    case PartKind::text:
      textDecoder_.push(bytes, text_.value);
      if (!limits_.textFits(textBytes_, text_)) {
        overTextLimit_ = true;
        form_.fields = {};
        text_ = {};
        return fail(limits_.tooMuchText());
      }
      return true;
    // file_.size counts the bytes handed to the sink, and it grows before write reports success or
    // failure.
    case PartKind::file: file_.size += bytes.size(); return files_.write(file_, bytes) || failKeeping();
  }
  return true;
}

// textDecoder_.finish runs before the field is stored, so any bytes the decoder still holds reach
// the value before the field's size is added to textBytes_.
bool MultipartReader::endPart() {
  switch (kind_) {
    case PartKind::skipped: break;
    case PartKind::text:
      textDecoder_.finish(text_.value);
      textBytes_ += text_.name.size() + text_.value.size();
      form_.fields.push_back(std::move(text_));
      text_ = {};
      break;
    case PartKind::file:
      if (!files_.end(file_)) return failKeeping();
      form_.files.push_back(std::move(file_));
      break;
  }
  // Resetting to skipped means content arriving outside a part is ignored until beginPart sets a
  // new kind.
  kind_ = PartKind::skipped;
  return true;
}

// feed's result is not checked because finish reports any failure in the form's error.
MultipartForm parseMultipart(std::string_view contentType, std::string_view body) {
  InMemory memory;
  MultipartReader reader(contentType, memory);
  reader.feed(body);
  return reader.finish();
}

}  // namespace labserver
