#pragma once

// Decoding of form bodies of the kind application/x-www-form-urlencoded (by the WHATWG rules, so
// a value holding "&" or "=" arrives whole), keeping the order in which the client wrote its
// fields, and the text decoding multipart/form-data bodies share with them (Multipart.h). A body
// is decoded as its bytes arrive, however they are cut, so only its fields are ever held.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace labserver {

struct FormField {
  std::string name;
  std::string value;
};

// What one form may hold, its fields (urlencoded pairs or multipart text parts) and their names
// and values once decoded; past either the form is refused rather than held. A field costs a few
// dozen bytes however short, so a body of "a&a&a..." would otherwise be held many times over.
struct FormLimits {
  size_t fields = 1000;
  size_t textBytes = std::numeric_limits<size_t>::max();

  // Whether the field being decoded still fits beside the `done` bytes of the fields before it.
  bool textFits(size_t done, const FormField& field) const {
    return done + field.name.size() + field.value.size() <= textBytes;
  }
  // Why a form past each limit is refused.
  std::string tooManyFields() const { return "More than " + std::to_string(fields) + " fields"; }
  std::string tooMuchText() const { return "The form's text is over " + std::to_string(textBytes) + " bytes"; }
};

// Decodes UTF-8 as its bytes come, however they are cut, exactly as decodeUtf8Lossy does.
class Utf8Decoder {
 public:
  void push(std::string_view bytes, std::string& out);
  // Ends the text: a sequence left unfinished becomes U+FFFD.
  void finish(std::string& out);

 private:
  void pushByte(unsigned char byte, std::string& out);

  uint32_t codePoint_ = 0;
  int needed_ = 0;
  int seen_ = 0;
  unsigned char lower_ = 0x80;
  unsigned char upper_ = 0xBF;
};

// Reads an urlencoded body piece by piece, as parseUrlEncoded reads it whole.
class UrlEncodedReader {
 public:
  explicit UrlEncodedReader(FormLimits limits = {}) : limits_(limits) {}

  // False once the form is past its limits: no later byte can mend it.
  bool feed(std::string_view bytes);
  // The fields, once the body has ended.
  std::vector<FormField> finish();

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Whether it failed for the size of its text rather than the number of its fields.
  bool overTextLimit() const { return overTextLimit_; }

 private:
  void take(char c);
  void emit(std::string_view decoded);
  void flushEscape();
  void endField();
  std::string& current() { return inName_ ? field_.name : field_.value; }

  FormLimits limits_;
  std::vector<FormField> fields_;
  FormField field_;
  bool inName_ = true;
  size_t fieldBytes_ = 0;  // the bytes of the body the current field has taken, "&" aside
  char escape_[3] = {};    // a "%" and the hex digits read after it, not yet decoded
  size_t escapeLength_ = 0;
  Utf8Decoder decoder_;
  size_t textBytes_ = 0;  // of the fields done
  std::string error_;
  bool overTextLimit_ = false;
};

// Splits on "&", skips empty pieces, splits each at its first "=", turns "+" into a blank,
// percent-decodes and decodes UTF-8 with replacement characters. Never fails.
std::vector<FormField> parseUrlEncoded(std::string_view body);

// Decodes bytes as UTF-8, replacing every invalid sequence with U+FFFD as the WHATWG
// decoder does; valid text comes back unchanged.
std::string decodeUtf8Lossy(std::string_view bytes);

// Percent-decodes bytes ("%41" -> "A"); a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text);

// A file name fit for showing and for a download's suggested name: the last path component,
// without control characters and quotes, at most 100 bytes; "" when nothing usable remains.
std::string sanitizeFileName(std::string_view raw);

}  // namespace labserver
