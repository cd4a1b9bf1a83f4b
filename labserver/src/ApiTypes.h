#pragma once

// One decoded request to the laboratory API and its reply.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FormCodec.h"
#include "Multipart.h"

namespace labserver {

// Replies keep their keys in the order they were written, which makes logs and examples read
// like the documentation.
using Json = nlohmann::ordered_json;

struct ApiRequest {
  std::string method;
  std::string path;
  std::string endpoint;           // the name after /api/tavu/
  std::vector<FormField> query;   // from the URL, in order
  std::vector<FormField> fields;  // from the body (urlencoded or multipart text parts), in order
  std::vector<FilePart> files;    // multipart parts with a file name, in order

  // The first body field of that name, else the first query parameter of that name.
  const std::string* find(std::string_view name) const;
};

struct ApiReply {
  Json body;
  int httpStatus = 200;
};

}  // namespace labserver
