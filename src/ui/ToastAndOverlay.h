#pragma once

// The application's toast and progress overlay, with its own look and defaults.
//
//   showToast(view(), reply.text("message").value_or(""), 0.8);            // centre
//   showToast(view(), "Please select patient", 0.8, kit::ToastPosition::bottom);
//   progressOverlay::start();  ...  progressOverlay::stop();

#include <memory>
#include <string>

#include "kit/ui/Toast.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

// How long a toast stays when the caller says nothing.
inline constexpr double kToastDefaultDuration = 3.0;

// The application's toast look: amber background (RGB 239/187/60) and white text.
kit::ToastStyle applicationToastStyle();

// Shows `text` over `host` (a screen's view or a pop-up's own view), replacing any toast on
// screen. The toast leaves after `duration` seconds, on a tap, or with its host.
std::shared_ptr<kit::Toast> showToast(const std::shared_ptr<kit::View>& host, std::string text,
                                      double duration = kToastDefaultDuration,
                                      kit::ToastPosition position = kit::ToastPosition::centre,
                                      kit::ToastStyle style = applicationToastStyle());
// Over the screen's view.
std::shared_ptr<kit::Toast> showToast(kit::ViewController& screen, std::string text,
                                      double duration = kToastDefaultDuration,
                                      kit::ToastPosition position = kit::ToastPosition::centre,
                                      kit::ToastStyle style = applicationToastStyle());

// The one overlay of the whole application; the first stop ends it, whoever started it.
namespace progressOverlay {

inline constexpr double kCompletionTimeout = 2.0;

// Shows the spinner, without text.
void start();
// Shows the fraction of an upload sent, without text.
void showProgress(double fraction);
// Shows the completion mark and hides the overlay after the time-out.
void stop(double completionTimeout = kCompletionTimeout);

}  // namespace progressOverlay
