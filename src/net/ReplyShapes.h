#pragma once

// The shapes in which screens handle a form reply, so that no screen spells them out again.
// Each prints the reply to the console first (as most handlers do; pass printReply = false
// for the few that don't) and stops the progress overlay with its 2-second completion
// time-out, whether or not the request started it.
//
// In every shape a reply without a text "status" runs neither the success nor the failure
// path, and a reply without a text "message" shows no toast for it. Toasts appear over the
// screen's view, replacing any toast on screen.
//
//   message-first: toast of "message"; overlay stops; "OK": success; otherwise the overlay
//                  stops again and the same toast shows again.
//   status-first:  overlay stops; "OK": success; otherwise the screen's failure path, then a
//                  toast of "message" (or of the fixed text the endpoint gives).
//   message-only:  overlay stops; an alert with the endpoint's title, "message" and one button
//                  whose action the endpoint gives. "status" is not read.
// (The fourth shape, decode-only, is decodeModel: it reads neither key and leaves the overlay.)

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "kit/ui/Toast.h"
#include "net/ServerReply.h"

namespace kit {
class ViewController;
}

struct ReplyToast {
  double duration = kit::Toast::defaultDuration;
  kit::ToastPosition position = kit::ToastPosition::centre;
};

struct ReplyShapeOptions {
  ReplyToast toast;
  bool printReply = true;
  // Shows the shape's toasts in place of showReplyToast, for a screen whose toast must wait for
  // another (a send's confirmation).
  std::function<void(const std::string& text, ReplyToast toast)> showToast = {};
};

// Each shape says its toasts and alerts over `screen`; a form whose outcome is said nowhere
// (ui/FormSend.h) passes none, and the shape runs its paths without a word.
void handleMessageFirstReply(kit::ViewController* screen, const ServerReply& reply, ReplyShapeOptions options,
                             const std::function<void()>& onSuccess);
inline void handleMessageFirstReply(kit::ViewController& screen, const ServerReply& reply, ReplyShapeOptions options,
                                    const std::function<void()>& onSuccess) {
  handleMessageFirstReply(&screen, reply, std::move(options), onSuccess);
}

// `onFailure` runs for a text "status" other than "OK", before the toast; `fixedFailureText`
// replaces the reply's "message" in that toast.
void handleStatusFirstReply(kit::ViewController* screen, const ServerReply& reply, ReplyShapeOptions options,
                            const std::function<void()>& onSuccess, const std::function<void()>& onFailure = {},
                            const std::optional<std::string>& fixedFailureText = std::nullopt);
inline void handleStatusFirstReply(kit::ViewController& screen, const ServerReply& reply, ReplyShapeOptions options,
                                   const std::function<void()>& onSuccess, const std::function<void()>& onFailure = {},
                                   const std::optional<std::string>& fixedFailureText = std::nullopt) {
  handleStatusFirstReply(&screen, reply, std::move(options), onSuccess, onFailure, fixedFailureText);
}

// Presents the alert on `screen` (none: no alert); without a text "message" the alert has none.
void handleMessageOnlyReply(kit::ViewController* screen, const ServerReply& reply, const std::string& title,
                            const std::string& buttonTitle, std::function<void()> onButton = {},
                            bool printReply = true);
inline void handleMessageOnlyReply(kit::ViewController& screen, const ServerReply& reply, const std::string& title,
                                   const std::string& buttonTitle, std::function<void()> onButton = {},
                                   bool printReply = true) {
  handleMessageOnlyReply(&screen, reply, title, buttonTitle, std::move(onButton), printReply);
}

// The console line of a handled reply.
void printServerReply(const ServerReply& reply);

// A toast over the screen's view (the one look of the application).
void showReplyToast(kit::ViewController& screen, const std::string& text, ReplyToast toast);
