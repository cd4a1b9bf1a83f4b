/*
 * Implements the three reply shapes over ServerReply's text status and message: each prints when
 * asked, stops the overlay, and chooses between success, failure or an alert. Toasts go through
 * showShapeToast, which says nothing without a screen and prefers the options' own showToast over
 * showReplyToast.
 */
#include "net/ReplyShapes.h"

#include "kit/foundation/Console.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/ViewController.h"
#include "net/Utility.h"

namespace {

void stopOverlay() { kit::ProgressOverlay::shared().stop(2.0); }

// Without a screen, the custom showToast is not called either.
void showShapeToast(kit::ViewController* screen, const std::string& text, const ReplyShapeOptions& options) {
  if (!screen) return;
  if (options.showToast) {
    options.showToast(text, options.toast);
  } else {
    showReplyToast(*screen, text, options.toast);
  }
}

void toastMessage(kit::ViewController* screen, const ServerReply& reply, const ReplyShapeOptions& options) {
  if (auto message = reply.message()) showShapeToast(screen, *message, options);
}

}  // namespace

void printServerReply(const ServerReply& reply) { kit::console(reply.description()); }

void showReplyToast(kit::ViewController& screen, const std::string& text, ReplyToast toast) {
  kit::Toast::show(screen.view(), text, toast.duration, toast.position);
}

void handleMessageFirstReply(kit::ViewController* screen, const ServerReply& reply, ReplyShapeOptions options,
                             const std::function<void()>& onSuccess) {
  if (options.printReply) printServerReply(reply);
  // The message toast comes before the status check, so it shows even for a reply with no status.
  toastMessage(screen, reply, options);
  stopOverlay();
  auto status = reply.status();
  if (!status) return;
  if (*status == "OK") {
    if (onSuccess) onSuccess();
    return;
  }
  // A status other than "OK" repeats the overlay stop and the message toast, replacing the first
  // toast with the same text.
  stopOverlay();
  toastMessage(screen, reply, options);
}

void handleStatusFirstReply(kit::ViewController* screen, const ServerReply& reply, ReplyShapeOptions options,
                            const std::function<void()>& onSuccess, const std::function<void()>& onFailure,
                            const std::optional<std::string>& fixedFailureText) {
  if (options.printReply) printServerReply(reply);
  stopOverlay();
  auto status = reply.status();
  if (!status) return;
  if (*status == "OK") {
    if (onSuccess) onSuccess();
    return;
  }
  if (onFailure) onFailure();
  // A fixed failure text is shown even when the reply has no message.
  if (fixedFailureText) {
    showShapeToast(screen, *fixedFailureText, options);
  } else {
    toastMessage(screen, reply, options);
  }
}

void handleMessageOnlyReply(kit::ViewController* screen, const ServerReply& reply, const std::string& title,
                            const std::string& buttonTitle, std::function<void()> onButton, bool printReply) {
  if (printReply) printServerReply(reply);
  stopOverlay();
  // The reply is printed and the overlay stops even when no screen is given; only the alert is
  // skipped.
  if (!screen) return;
  auto alert = kit::AlertController::make(title, reply.message(), kit::AlertControllerStyle::alert);
  kit::AlertAction::Handler handler;
  if (onButton) handler = [onButton = std::move(onButton)](kit::AlertAction&) { onButton(); };
  alert->addAction(kit::AlertAction::make(buttonTitle, kit::AlertActionStyle::defaultStyle, std::move(handler)));
  presentWhenFree(*screen, alert);
}
