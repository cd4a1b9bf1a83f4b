#pragma once

// The toast that says a message went, and the toasts that must not cover it. After a send the
// screen loads its list or its thread again, and that reply has a toast of its own ("Messages
// found"), which would replace the confirmation at once, so the person would never read that
// the message went. A later toast waits until the confirmation has had its time (0.8 s after a
// form, 3 s after an upload) and is not shown once the screen has left the window; with no
// confirmation on screen it shows at once.
//
//   confirmation_.show(*this, "Message sent successfully", 0.8);   // the send's reply
//   ...
//   confirmation_.showAfter(*this, "Messages found", 0.8);          // the reload's reply

#include <memory>
#include <string>

#include "kit/ui/Toast.h"
#include "kit/ui/ViewController.h"
#include "ui/ToastAndOverlay.h"

class SendConfirmation {
 public:
  // Shows `text` over the screen as the confirmation of a send.
  void show(kit::ViewController& screen, std::string text, double duration = kToastDefaultDuration);
  // Shows `text` over the screen for `duration`: at once, or once the confirmation has gone.
  void showAfter(kit::ViewController& screen, std::string text, double duration);

 private:
  std::weak_ptr<kit::Toast> toast_;
};
