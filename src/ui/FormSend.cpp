#include "ui/FormSend.h"

#include "net/ReplyShapes.h"

std::function<void()> tellingJoined(std::weak_ptr<kit::ViewController> screen) {
  return [screen = std::move(screen)] {
    if (auto shown = screen.lock()) showReplyToast(*shown, kStillBeingSentText, {});
  };
}
