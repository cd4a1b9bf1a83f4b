/*
 * Wraps the kit toast and the shared progress overlay with the application's defaults. showToast
 * forwards to kit::Toast::show, and the screen form uses the screen's view as the host. The
 * progressOverlay functions pass straight to kit::ProgressOverlay::shared().
 */
#include "ui/ToastAndOverlay.h"

#include "kit/foundation/Color.h"
#include "kit/ui/ProgressOverlay.h"

kit::ToastStyle applicationToastStyle() {
  // Starts from the kit's default style and changes only the background and message colours.
  kit::ToastStyle style;
  style.backgroundColor = kit::Color::rgb(239, 187, 60);
  style.messageColor = kit::Color::white();
  return style;
}

std::shared_ptr<kit::Toast> showToast(const std::shared_ptr<kit::View>& host, std::string text, double duration,
                                      kit::ToastPosition position, kit::ToastStyle style) {
  return kit::Toast::show(host, std::move(text), duration, position, std::move(style));
}

std::shared_ptr<kit::Toast> showToast(kit::ViewController& screen, std::string text, double duration,
                                      kit::ToastPosition position, kit::ToastStyle style) {
  return showToast(screen.view(), std::move(text), duration, position, std::move(style));
}

namespace progressOverlay {

void start() { kit::ProgressOverlay::shared().start(); }

void showProgress(double fraction) { kit::ProgressOverlay::shared().setProgress(fraction); }

void stop(double completionTimeout) { kit::ProgressOverlay::shared().stop(completionTimeout); }

}  // namespace progressOverlay
