#pragma once

// The laboratory server's reply: one JSON object, parsed once from the bytes (off the main
// thread, on the session's queue) and then shared without copying the tree. Two keys are
// common to every endpoint: "status" (exactly "OK" means success; any other text, failure)
// and "message" (text meant for the technician). Every other key is the endpoint's payload.
//
// Values are read by the kind the reader expects, through JsonValue: a value of another kind
// counts as missing.
//
//   if (reply.isOK()) store(reply["tech_details"]["id"].text());

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kit/foundation/Result.h"
#include "net/JsonValue.h"

class ServerReply {
 public:
  // Lists and objects nest at most this deep (the top-level object is level 1). No real reply
  // comes near it; a deeper one is unreadable, refused while it is read, so that nothing that
  // walks a reply (printing it, copying it, comparing it) recurses without bound.
  static constexpr int kMaxDepth = 512;

  // The reply when `bytes` are JSON (a top-level fragment is read too) whose top level is an
  // object nested no deeper than kMaxDepth; otherwise why not: the parser's message, the depth,
  // or what the top level was. Empty bytes are not a reply.
  static kit::Result<ServerReply> parse(std::string_view bytes);
  // A reply made from a value that is already parsed; nothing unless it is an object nested no
  // deeper than kMaxDepth.
  static std::optional<ServerReply> fromJson(nlohmann::json value);

  JsonValue operator[](std::string_view key) const { return root()[key]; }
  JsonValue root() const { return JsonValue(json_.get()); }

  std::optional<std::string> text(std::string_view key) const { return (*this)[key].text(); }
  std::optional<double> number(std::string_view key) const { return (*this)[key].number(); }
  std::optional<int64_t> integer(std::string_view key) const { return (*this)[key].integer(); }
  const nlohmann::json* list(std::string_view key) const { return (*this)[key].list(); }
  const nlohmann::json* object(std::string_view key) const { return (*this)[key].object(); }
  bool has(std::string_view key) const { return (*this)[key].exists(); }

  // "status" and "message" when they are text.
  std::optional<std::string> status() const { return text("status"); }
  std::optional<std::string> message() const { return text("message"); }
  // "status" is exactly the text "OK" (case-sensitive, whole value).
  bool isOK() const;

  // The whole object, for nested reads and for decodeModel.
  const nlohmann::json& json() const { return *json_; }
  // Compact JSON text, for the console.
  std::string description() const;
  // A value inside this reply (a list() or object() of it), kept alive by the reply's tree, so
  // a screen can hold a large part of a reply without copying it.
  std::shared_ptr<const nlohmann::json> share(const nlohmann::json& inside) const {
    return std::shared_ptr<const nlohmann::json>(json_, &inside);
  }

 private:
  explicit ServerReply(std::shared_ptr<const nlohmann::json> json) : json_(std::move(json)) {}
  std::shared_ptr<const nlohmann::json> json_;
};
