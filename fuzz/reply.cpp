// A server reply of any bytes: reading it, every accessor over the whole tree, printing it,
// strict decoding into records, and each shape in which a screen handles a reply.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Console.h"
#include "kit/ui/ViewController.h"
#include "net/DecodeModel.h"
#include "net/ReplyShapes.h"
#include "net/ServerReply.h"
#include "net/ServiceHubModel.h"
#include "net/TechModel.h"

namespace {

// Recursion is bounded: a reply is never deeper than ServerReply::kMaxDepth.
void walk(const JsonValue& value) {
  (void)value.text();
  (void)value.number();
  (void)value.integer();
  (void)value.boolean();
  (void)value.numberText();
  (void)value["status"].text();
  (void)value.at(0).exists();
  for (const auto& element : value.elements()) walk(element);
  if (const auto* object = value.object()) {
    for (const auto& entry : object->items()) walk(JsonValue(&entry.value()));
  }
}

std::shared_ptr<kit::ManualClock> installClock() {
  kit::setConsoleSink([](std::string_view) {});
  auto clock = std::make_shared<kit::ManualClock>();
  // Installed for the whole run: the guard is never let go, so the clock stays.
  static auto installed = kit::Clock::install(clock);
  return clock;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto clock = installClock();
  auto reply = ServerReply::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  walk(reply->root());
  (void)reply->description();
  (void)reply->isOK();
  (void)decodeModel<TechModel>(*reply);
  (void)decodeModel<ServiceHubModel>(*reply);

  auto screen = kit::ViewController::make();
  handleMessageFirstReply(*screen, *reply, {}, [] {});
  handleStatusFirstReply(
      *screen, *reply, {}, [] {}, [] {});
  handleMessageOnlyReply(*screen, *reply, "Title", "OK");
  // Toasts and the overlay finish on the clock.
  clock->advance(10);
  return 0;
}
