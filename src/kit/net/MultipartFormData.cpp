/*
 * Collects named form parts, each holding data with an optional file name and MIME type, and sums
 * their data sizes.
 */
#include "kit/net/MultipartFormData.h"

namespace kit {

void MultipartFormData::append(Data data, std::string name, std::string fileName, std::string mimeType) {
  parts_.push_back(Part{std::move(name), std::move(data), std::move(fileName), std::move(mimeType)});
}

void MultipartFormData::append(Data data, std::string name) {
  parts_.push_back(Part{std::move(name), std::move(data), std::nullopt, std::nullopt});
}

uint64_t MultipartFormData::contentLength() const {
  uint64_t total = 0;
  // Only each part's data bytes are summed here.
  for (const auto& part : parts_) total += part.data.size();
  return total;
}

}  // namespace kit
