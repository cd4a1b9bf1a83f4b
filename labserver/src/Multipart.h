#pragma once

// Reading multipart/form-data bodies as they arrive: text parts are decoded as they come and kept
// in the client's order (within the form's limits), and the bytes of each file part go on to a
// sink as they come (the server writes them to a file), so an upload never sits in memory whole. Strict: any defect (no
// boundary, a malformed part header, a body that ends before its closing delimiter) fails the whole form, and a
// half-read upload is never acted on. Parts without a form name are skipped, as browsers'
// parsers do.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FormCodec.h"

namespace labserver {

class ReceivedFile;

struct FilePart {
  std::string name;         // the part's form name, e.g. "image"
  std::string fileName;     // as the client sent it; never used as a path
  std::string contentType;  // "application/octet-stream" when the part gave none
  size_t size = 0;
  std::string data;                        // the bytes, when the form was read in memory, or
  std::shared_ptr<ReceivedFile> received;  // the file they were written to as they arrived
};

struct MultipartForm {
  std::vector<FormField> fields;  // text parts, in body order
  std::vector<FilePart> files;    // parts with a filename parameter, in body order
  std::string error;              // empty when the whole body was well formed

  bool ok() const { return error.empty(); }
};

// Where the bytes of a form's file parts go as they are read. Each call returns false when
// the bytes cannot be kept, which ends the reading.
class FilePartSink {
 public:
  virtual ~FilePartSink() = default;
  virtual bool begin(FilePart& part) = 0;  // its name, file name and type are known
  virtual bool write(FilePart& part, std::string_view bytes) = 0;
  virtual bool end(FilePart& part) = 0;  // all its bytes were written
};

// At most this many file parts in one form: each may become a file.
inline constexpr size_t kMaxFileParts = 1000;

class MultipartReader {
 public:
  MultipartReader(std::string_view contentType, FilePartSink& files, FormLimits limits = {});
  ~MultipartReader();
  MultipartReader(const MultipartReader&) = delete;
  MultipartReader& operator=(const MultipartReader&) = delete;

  // Reads the next bytes of the body, however it is cut. False once the form has failed (no
  // later byte can mend it) or the sink could not keep a file's bytes.
  bool feed(std::string_view bytes);

  // The form, once the body has ended (a form that has not ended by then has failed).
  MultipartForm finish();

  // Whether reading ended because the sink could not keep a file's bytes.
  bool sinkFailed() const { return sinkFailed_; }
  // Whether the form failed for the size of its text parts.
  bool overTextLimit() const { return overTextLimit_; }

 private:
  enum class State { start, preamble, afterBoundary, padding, partHeaders, content, done, failed };
  enum class PartKind { skipped, text, file };

  bool fail(std::string error);
  bool failKeeping();
  bool beginPart(std::string_view headerBlock);
  bool content(std::string_view bytes);
  bool endPart();

  FilePartSink& files_;
  FormLimits limits_;
  std::string dashBoundary_;  // "--" and the boundary
  std::string delimiter_;     // CRLF and the dash boundary: what ends a part
  State state_ = State::start;
  std::string pending_;        // bytes read, not yet taken
  size_t headersScanned_ = 0;  // how much of a part's header bytes holds no blank line
  PartKind kind_ = PartKind::skipped;
  FormField text_;
  Utf8Decoder textDecoder_;
  size_t textBytes_ = 0;  // of the text parts done
  FilePart file_;
  MultipartForm form_;
  bool sinkFailed_ = false;
  bool overTextLimit_ = false;
};

// The longest boundary taken, in bytes: far more than any client uses (RFC 2046 allows 70),
// and it bounds what a part's reading holds back while it looks for the next delimiter.
inline constexpr size_t kMaxBoundaryBytes = 200;

// The boundary parameter of a multipart/form-data content type, unquoted; nothing when the
// type is not multipart/form-data or the boundary is missing, empty or longer than
// kMaxBoundaryBytes (a reader's form says which).
std::optional<std::string> multipartBoundary(std::string_view contentType);

// Reads a whole body held in memory; file parts keep their bytes in `data`.
MultipartForm parseMultipart(std::string_view contentType, std::string_view body);

}  // namespace labserver
