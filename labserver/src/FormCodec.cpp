/*
 * Decodes form input with four tools. A UTF-8 decoder takes bytes in pieces and turns each
 * malformed sequence into U+FFFD. A percent-decoder works on a whole text, a reader takes
 * application/x-www-form-urlencoded bodies fed in pieces, and a cleaner tidies uploaded file
 * names. The reader sends each byte through "+" and "%" handling, then through the UTF-8 decoder
 * into the name or value of the field being read, and checks its limits after every piece. Once it
 * fails, it drops all it holds and takes nothing more.
 */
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

// Writes one code point as one to four UTF-8 bytes; U+FFFD, for example, becomes EF BF BD.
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

void Utf8Decoder::push(std::string_view bytes, std::string& out) {
  size_t i = 0;
  while (i < bytes.size()) {
    // The fast path runs only between sequences. An ASCII byte in the middle of one goes to
    // pushByte, which ends the broken sequence first.
    if (needed_ == 0) {
      // ASCII, most of any text, goes over as it is.
      size_t run = i;
      while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
      if (run > i) {
        out.append(bytes.substr(i, run - i));
        i = run;
        continue;
      }
    }
    pushByte(static_cast<unsigned char>(bytes[i++]), out);
  }
}

void Utf8Decoder::pushByte(unsigned char byte, std::string& out) {
  static constexpr uint32_t kReplacement = 0xFFFD;
  // lower_ and upper_ bound the next continuation byte. A byte outside them ends the sequence with
  // one replacement and is then read again as a new start, so E2 41 gives U+FFFD then "A".
  if (needed_ > 0 && (byte < lower_ || byte > upper_)) {
    // The sequence broke off: one replacement for it, then this byte starts afresh.
    codePoint_ = 0;
    needed_ = seen_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
    appendCodePoint(out, kReplacement);
  }
  if (needed_ == 0) {
    if (byte <= 0x7F) {
      out += static_cast<char>(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
      codePoint_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      // The narrowed first continuation refuses overlong forms after E0 and F0, surrogates after
      // ED, and code points past 10FFFF after F4.
      if (byte == 0xE0) lower_ = 0xA0;
      if (byte == 0xED) upper_ = 0x9F;
      needed_ = 2;
      codePoint_ = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      if (byte == 0xF0) lower_ = 0x90;
      if (byte == 0xF4) upper_ = 0x8F;
      needed_ = 3;
      codePoint_ = byte & 0x07;
    } else {
      // C0, C1, F5 to FF and lone continuation bytes can start nothing, so each becomes one
      // replacement.
      appendCodePoint(out, kReplacement);
    }
    return;
  }
  // Only the first continuation byte has a narrowed range; the rest take 80 to BF.
  lower_ = 0x80;
  upper_ = 0xBF;
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (++seen_ == needed_) {
    appendCodePoint(out, codePoint_);
    codePoint_ = 0;
    needed_ = seen_ = 0;
  }
}

void Utf8Decoder::finish(std::string& out) {
  // A sequence cut short at the end gives one replacement, and the reset readies the decoder for
  // the next text.
  if (needed_ != 0) appendCodePoint(out, 0xFFFD);
  *this = Utf8Decoder{};
}

std::string decodeUtf8Lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  Utf8Decoder decoder;
  decoder.push(bytes, out);
  decoder.finish(out);
  return out;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must be there, so "%4" at the end or "%zz" stays as written. "+" is not
    // turned into a space here.
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool UrlEncodedReader::feed(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size() && !failed()) {
    if (escapeLength_ == 0) {
      // A run of bytes that neither ends a field nor needs decoding goes over as it is.
      size_t run = i;
      // An "=" stops the run only while the name is read; in a value it is an ordinary byte.
      while (run < bytes.size() && bytes[run] != '&' && bytes[run] != '%' && bytes[run] != '+' &&
             !(inName_ && bytes[run] == '=')) {
        ++run;
      }
      if (run > i) {
        // fieldBytes_ counts raw bytes, so endField can tell an empty piece from one such as "="
        // that has bytes but decodes to nothing.
        fieldBytes_ += run - i;
        emit(bytes.substr(i, run - i));
        i = run;
        continue;
      }
    }
    take(bytes[i++]);
  }
  return !failed();
}

void UrlEncodedReader::take(char c) {
  if (c == '&') {
    endField();
    return;
  }
  ++fieldBytes_;
  // Finishing the decoder here turns a UTF-8 sequence cut off by "=" into a replacement inside the
  // name instead of joining it to the value.
  if (inName_ && c == '=') {
    flushEscape();
    decoder_.finish(field_.name);
    inName_ = false;
    return;
  }
  // "+" becomes a space before the escape check, so "%+" gives "%" followed by a space.
  if (c == '+') c = ' ';
  if (escapeLength_ > 0) {
    if (hexValue(c) >= 0) {
      escape_[escapeLength_++] = c;
      if (escapeLength_ < 3) return;
      // With "%41" the two digits give the byte 0x41, which goes on as a single decoded byte.
      const char byte = static_cast<char>(hexValue(escape_[1]) * 16 + hexValue(escape_[2]));
      escapeLength_ = 0;
      emit(std::string_view(&byte, 1));
      return;
    }
    // Not an escape after all: the "%" and what followed it stand as they are.
    flushEscape();
  }
  if (c == '%') {
    escape_[escapeLength_++] = c;
    return;
  }
  emit(std::string_view(&c, 1));
}

void UrlEncodedReader::emit(std::string_view decoded) {
  decoder_.push(decoded, current());
  // textFits weighs the text of the completed fields plus the field being read after every piece,
  // so a limit is caught as soon as it is crossed rather than at the end.
  if (!limits_.textFits(textBytes_, field_)) {
    overTextLimit_ = true;
    error_ = limits_.tooMuchText();
    // What it holds goes at once.
    fields_ = {};
    field_ = {};
  }
}

void UrlEncodedReader::flushEscape() {
  const size_t length = escapeLength_;
  escapeLength_ = 0;
  if (length > 0) emit(std::string_view(escape_, length));
}

void UrlEncodedReader::endField() {
  if (fieldBytes_ == 0) return;  // an empty piece ("a&&b") is no field
  flushEscape();
  decoder_.finish(current());
  if (failed()) return;
  // The count is checked before the field is added: with a limit of 10, the eleventh field fails
  // the whole form.
  if (fields_.size() >= limits_.fields) {
    error_ = limits_.tooManyFields();
    fields_ = {};
    field_ = {};
    return;
  }
  textBytes_ += field_.name.size() + field_.value.size();
  fields_.push_back(std::move(field_));
  field_ = {};
  inName_ = true;
  fieldBytes_ = 0;
}

std::vector<FormField> UrlEncodedReader::finish() {
  if (!failed()) endField();
  // A failed reader yields no fields at all, never some of them.
  return failed() ? std::vector<FormField>{} : std::move(fields_);
}

std::vector<FormField> parseUrlEncoded(std::string_view body) {
  // Both limits are at their largest, since the whole body is already in hand.
  UrlEncodedReader reader(FormLimits{std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max()});
  reader.feed(body);
  return reader.finish();
}

std::string sanitizeFileName(std::string_view raw) {
  // Only what follows the last "/" or "\" is kept, so no folder part survives.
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
  // The names that stand for the folder itself and its parent come back empty.
  if (result == "." || result == "..") return "";
  return result;
}

}  // namespace labserver
