// The input strip at the bottom of the thread and the keyboard under it.

#include <any>

#include "kit/foundation/Console.h"
#include "kit/foundation/DecimalText.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"
#include "messaging/MessageListVC.h"
#include "model/SharedState.h"

namespace {

// Lower keyboards (an input view, a hardware keyboard's bar) leave the strip where it is.
constexpr double kLowestMovingKeyboard = 250;

double keyboardHeightIn(const kit::Notification& notification) {
  auto found = notification.userInfo.find(kit::Responder::keyboardFrameEndKey);
  if (found == notification.userInfo.end()) return 0;
  const kit::Rect* frame = std::any_cast<kit::Rect>(&found->second);
  return frame ? frame->height() : 0;
}

void logKeyboardHeight(double height) { kit::console("keyboard height: " + kit::decimalText(height)); }

}  // namespace

void MessageListVC::viewWillAppear(bool animated) {
  kit::ViewController::viewWillAppear(animated);
  auto& center = kit::NotificationCenter::defaultCenter();
  // Appearing again (after a full-screen presentation) must not observe twice.
  center.removeObserver(static_cast<kit::ViewController*>(this));
  auto owner = weak_from_this();
  center.addObserver(owner, kit::KeyboardObserverView::keyboardFrameChangedNotification,
                     [this](const kit::Notification& n) { keyboardFrameChangedWithNotification(n); });
  center.addObserver(owner, kit::Responder::keyboardWillShowNotification,
                     [this](const kit::Notification& n) { keyboardWillShowWithNotification(n); });
  center.addObserver(owner, kit::Responder::keyboardWillHideNotification,
                     [this](const kit::Notification& n) { keyboardWillHideWithNotification(n); });
}

void MessageListVC::viewWillDisappear(bool animated) {
  kit::ViewController::viewWillDisappear(animated);
  kit::NotificationCenter::defaultCenter().removeObserver(static_cast<kit::ViewController*>(this));
}

void MessageListVC::layoutInputBarAtBottom() {
  const kit::Rect bar = messageTextField->frame();
  const double h = bar.height();
  const double w = bar.width();
  messageTextField->setFrame({0, screenHeight - h, w, h});
  scrollView->setFrame({0, messageTextField->frame().y(), w, h});
  placeChip();
  messageTextField->setFrame({0, 0, w, h});
  messagesTableView->reloadData();
  growTableContent(h + 20);
}

void MessageListVC::restoreInputBar() {
  scrollView->setFrame(
      {0, kit::Screen::height - kit::InputBar::defaultHeight, kit::Screen::width, kit::InputBar::defaultHeight});
  placeChip();
  layoutInputBarAtBottom();
}

void MessageListVC::inputBarDidEndEditing(kit::InputBar&) { restoreInputBar(); }

bool MessageListVC::inputBarShouldChangeText(kit::InputBar& bar, kit::TextRange, const std::string& replacement) {
  // Return closes the keyboard; a line break comes only with a pasted text.
  if (replacement == "\n") {
    bar.textView()->resignFirstResponder();
    return false;
  }
  return true;
}

void MessageListVC::keyboardWillShowWithNotification(const kit::Notification& notification) {
  const double height = keyboardHeightIn(notification);
  logKeyboardHeight(height);
  if (height <= kLowestMovingKeyboard) return;
  placeStripOnKeyboard(height);
  growTableContent(height + 20);
}

void MessageListVC::keyboardWillHideWithNotification(const kit::Notification& notification) {
  // The strip goes back down when editing ends.
  logKeyboardHeight(keyboardHeightIn(notification));
}

void MessageListVC::keyboardFrameChangedWithNotification(const kit::Notification& notification) {
  const double height = keyboardHeightIn(notification);
  logKeyboardHeight(height);
  // The bar grew or shrank with its text while the keyboard shows: the strip takes its new
  // height on the keyboard, or the bar's top would be cut off by the strip.
  if (keyboardObserver->isRiding() && height > kLowestMovingKeyboard) placeStripOnKeyboard(height);
}

void MessageListVC::placeStripOnKeyboard(double keyboardHeight) {
  const kit::Rect bar = messageTextField->frame();
  scrollView->setFrame({0, kit::Screen::height - keyboardHeight, kit::Screen::width, bar.height()});
  placeChip();
  messageTextField->setFrame({0, 0, bar.width(), bar.height()});
}
