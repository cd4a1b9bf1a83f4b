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

// A token whose last copy runs `onEnd` when it goes.
//
// sendFormRequest hands a screen its readable and its unreadable replies, but says nothing of a
// transport failure, nor of a request it did not send because the network was down. In every one
// of these cases it lets go of the handlers once the request is over. A token captured by both
// handlers therefore runs `onEnd` exactly when the request has ended, however it ended: after the
// reply's handler, after the unreadable reply's, after a transport failure, or at once when
// nothing was sent. The dashboard ends its pull-to-refresh spinner and disarms its position
// upload this way, so that no outcome leaves either stuck.
inline std::shared_ptr<void> whenRequestEnds(std::function<void()> onEnd) {
  return std::shared_ptr<void>(nullptr, [onEnd = std::move(onEnd)](void*) {
    if (onEnd) onEnd();
  });
}

// The storyboard the screen was made from, else "Main" (both are "Main" in practice).
inline kit::Storyboard& storyboardOf(const kit::ViewController& screen) {
  return screen.storyboard() ? *screen.storyboard() : kit::Storyboard::named("Main");
}

inline constexpr double kToastDuration = 0.8;

// Writes the whole reply to the console from a background queue. A day's list can be a few
// hundred kilobytes, and writing it out as text costs more than parsing it; the console line is
// diagnostic only, so the main thread does not wait for it. The reply is immutable and shared,
// so reading it there is safe.
inline void logReplyInBackground(const ServerReply& reply) {
  kit::DispatchQueue::global().async([reply] { kit::console(reply.description()); });
}

}  // namespace homevc
