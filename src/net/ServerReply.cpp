#include "net/ServerReply.h"

namespace {

const char* kindName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    default: return "a number";
  }
}

}  // namespace

kit::Result<ServerReply> ServerReply::parse(std::string_view bytes) {
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::exception& e) {
    return kit::failure(e.what());
  }
  if (!value.is_object()) {
    return kit::failure(std::string("the reply is ") + kindName(value) + ", not a JSON object");
  }
  return ServerReply(std::make_shared<const nlohmann::json>(std::move(value)));
}

std::optional<ServerReply> ServerReply::fromJson(nlohmann::json value) {
  if (!value.is_object()) return std::nullopt;
  return ServerReply(std::make_shared<const nlohmann::json>(std::move(value)));
}

bool ServerReply::isOK() const {
  auto s = status();
  return s && *s == "OK";
}

std::string ServerReply::description() const { return jsonDescription(*json_); }
