#include "net/ReplyShapes.h"

#include "kit/foundation/Console.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/ViewController.h"

namespace {

void stopOverlay() { kit::ProgressOverlay::shared().stop(2.0); }

void toastMessage(kit::ViewController& screen, const ServerReply& reply, ReplyToast toast) {
  if (auto message = reply.message()) showReplyToast(screen, *message, toast);
}

}  // namespace

void printServerReply(const ServerReply& reply) { kit::console(reply.description()); }

void showReplyToast(kit::ViewController& screen, const std::string& text, ReplyToast toast) {
  kit::Toast::show(screen.view(), text, toast.duration, toast.position);
}

void handleMessageFirstReply(kit::ViewController& screen, const ServerReply& reply, ReplyShapeOptions options,
                             const std::function<void()>& onSuccess) {
  if (options.printReply) printServerReply(reply);
  toastMessage(screen, reply, options.toast);
  stopOverlay();
  auto status = reply.status();
  if (!status) return;
  if (*status == "OK") {
    if (onSuccess) onSuccess();
    return;
  }
  stopOverlay();
  toastMessage(screen, reply, options.toast);
}

void handleStatusFirstReply(kit::ViewController& screen, const ServerReply& reply, ReplyShapeOptions options,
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
  if (fixedFailureText) {
    showReplyToast(screen, *fixedFailureText, options.toast);
  } else {
    toastMessage(screen, reply, options.toast);
  }
}

void handleMessageOnlyReply(kit::ViewController& screen, const ServerReply& reply, const std::string& title,
                            const std::string& buttonTitle, std::function<void()> onButton, bool printReply) {
  if (printReply) printServerReply(reply);
  stopOverlay();
  auto alert = kit::AlertController::make(title, reply.message(), kit::AlertControllerStyle::alert);
  kit::AlertAction::Handler handler;
  if (onButton) handler = [onButton = std::move(onButton)](kit::AlertAction&) { onButton(); };
  alert->addAction(kit::AlertAction::make(buttonTitle, kit::AlertActionStyle::defaultStyle, std::move(handler)));
  screen.presentViewController(alert, true);
}
