#pragma once

// Helpers shared by the files of HomeVC; not for other screens.

#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Console.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/ViewController.h"
#include "net/ServerReply.h"

namespace homevc {

// The storyboard the screen was made from, else "Main" (both are "Main" in practice).
inline kit::Storyboard& storyboardOf(const kit::ViewController& screen) {
  return screen.storyboard() ? *screen.storyboard() : kit::Storyboard::named("Main");
}

inline constexpr double kToastDuration = 0.8;

// What the address label shows for a technician whose place is private.
inline constexpr const char* kPrivateLocationText = "Private";

// Writes the whole reply to the console from a background queue. A day's list can be a few
// hundred kilobytes, and writing it out as text costs more than parsing it; the console line is
// diagnostic only, so the main thread does not wait for it. The reply is immutable and shared,
// so reading it there is safe.
inline void logReplyInBackground(const ServerReply& reply) {
  kit::DispatchQueue::global().async([reply] { kit::console(reply.description()); });
}

}  // namespace homevc
