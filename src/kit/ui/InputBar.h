#pragma once

// A chat's message input: a bordered text view with a placeholder between a left and a right
// accessory view (attach buttons, a send button), that grows with its text as it wraps and
// shrinks back when the text is cleared, between defaultHeight and maxHeight. It grows upwards:
// its bottom edge stays where its host put it.
//
// A bar carries a keyboard observer: a see-through, non-interactive view that the bar's text
// view hands to the keyboard as its accessory, as tall as the bar, so the keyboard frame that
// the will-show notification reports includes the room the bar needs above the keys. Whenever
// the keyboard's frame changes (it shows, the bar grows, it hides) the observer posts
// keyboardFrameChangedNotification with the new frame under Responder::keyboardFrameEndKey.
//
//   bar->setLeftView(attachButtons);
//   bar->setRightView(sendButton);
//   bar->setKeyboardObserver(observer);
//   bar->textView()->setPlaceholder("Type here..");
//   bar->setDelegate(sharedAs<kit::InputBarDelegate>());
//
// Code that empties the text with setText() calls textViewDidChange(*bar->textView()) on the
// bar afterwards, so the bar measures itself anew.

#include <memory>
#include <string>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"

namespace kit {

class InputBar;

class InputBarDelegate {
 public:
  virtual ~InputBarDelegate() = default;
  virtual void inputBarDidEndEditing(InputBar&) {}
  // Asked before each change of the text (`range` in bytes of the current text).
  virtual bool inputBarShouldChangeText(InputBar&, TextRange /*range*/, const std::string& /*replacement*/) {
    return true;
  }
};

// Rides on top of the keyboard as its accessory view and tells who listens where the keyboard is.
class KeyboardObserverView : public View {
 public:
  static inline const std::string keyboardFrameChangedNotification = "InputBarKeyboardFrameChangedNotification";

  KeyboardObserverView();
  const char* className() const override { return "KeyboardObserverView"; }
  // Whether the keyboard shows with this view on it.
  bool isRiding() const { return riding_; }
  // The keyboard's frame with this view on it, at the bottom of the screen.
  Rect keyboardFrame() const;
  // Height changes move the keyboard's top; the change is posted while the keyboard shows.
  void setHeight(double height);

 private:
  void post(Rect frame);

  ObserverToken showToken_;
  ObserverToken hideToken_;
  bool riding_ = false;
};

// The bar's text view: a text view that shows a grey placeholder while it is empty.
class InputBarTextView : public TextView {
 public:
  InputBarTextView();
  const char* className() const override { return "InputBarTextView"; }
  const std::string& placeholder() const { return placeholderLabel_->text(); }
  void setPlaceholder(std::string text);
  // Shows or hides the placeholder for the current text; the bar calls it after each change.
  void updatePlaceholder();
  const std::shared_ptr<Label>& placeholderLabel() const { return placeholderLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<Label> placeholderLabel_;
};

class InputBar : public View, public TextViewDelegate {
 public:
  static constexpr double defaultHeight = 44;
  static constexpr double maxHeight = 120;  // about six lines; longer texts scroll

  InputBar();
  const char* className() const override { return "InputBar"; }

  const std::shared_ptr<InputBarTextView>& textView();
  // The text view's border: light grey, one point, rounded.
  void setShowTextViewBorder(bool show);
  bool showsTextViewBorder() const { return showBorder_; }

  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> view);

  std::shared_ptr<InputBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<InputBarDelegate> d) { delegate_ = std::move(d); }

  const std::shared_ptr<KeyboardObserverView>& keyboardObserver() const { return keyboardObserver_; }
  void setKeyboardObserver(std::shared_ptr<KeyboardObserverView> observer);

  const std::string& text() const;

  // The height the bar wants for its text at its width.
  double heightForText();

  void layoutSubviews() override;

  // ---- The text view's delegate
  bool textViewShouldChangeText(TextView& textView, TextRange range, const std::string& replacement) override;
  void textViewDidChange(TextView& textView) override;
  void textViewDidEndEditing(TextView& textView) override;

 private:
  // Fits the bar's height to its text, keeping its bottom edge.
  void fitHeight();
  double textViewWidth() const;

  std::shared_ptr<InputBarTextView> textView_;
  std::shared_ptr<View> leftView_;
  std::shared_ptr<View> rightView_;
  std::shared_ptr<KeyboardObserverView> keyboardObserver_;
  std::weak_ptr<InputBarDelegate> delegate_;
  bool showBorder_ = false;
};

}  // namespace kit
