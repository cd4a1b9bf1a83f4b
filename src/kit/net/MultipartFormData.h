#pragma once

// The parts of a multipart/form-data body, in the order they were appended. File parts carry
// a file name and a content type; text parts carry neither, only their name and bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Data.h"

namespace kit {

class MultipartFormData {
 public:
  struct Part {
    std::string name;
    Data data;
    std::optional<std::string> fileName;
    std::optional<std::string> mimeType;
    friend bool operator==(const Part&, const Part&) = default;
  };

  // A file part.
  void append(Data data, std::string name, std::string fileName, std::string mimeType);
  // A text part: no file name, no content type.
  void append(Data data, std::string name);

  const std::vector<Part>& parts() const { return parts_; }
  std::vector<Part> takeParts() && { return std::move(parts_); }
  // The bytes of all parts together (what the memory threshold is measured against).
  uint64_t contentLength() const;

 private:
  std::vector<Part> parts_;
};

}  // namespace kit
