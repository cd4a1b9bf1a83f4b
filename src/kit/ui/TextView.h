#pragma once

// A scrolling, multi-line text entry. Editing runs through the delegate as a keyboard drives
// it: becoming first responder tells textViewDidBeginEditing, each typed character (a return
// is "\n") is offered to textViewShouldChangeText and applied when allowed, after which
// textViewDidChange runs; ending editing asks textViewShouldEndEditing (unless forced) and
// tells textViewDidEndEditing. setText() in code asks nothing and tells nothing, and puts the
// caret at the end.

#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Responder.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextInput.h"

namespace kit {

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  // `range` is in bytes of the current UTF-8 text.
  virtual bool textViewShouldChangeText(TextView&, TextRange /*range*/, const std::string& /*replacement*/) {
    return true;
  }
  virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView, public KeyboardInputs, public TextEditing {
 public:
  using ScrollView::ScrollView;
  const char* className() const override { return "TextView"; }

  void setText(std::string text);
  const Font& font() const { return font_; }
  void setFont(Font font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = std::move(color); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isEditable() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }

  // The margin between the view's edges and its text container.
  EdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(EdgeInsets inset);
  // The blank kept at each end of a line inside the container.
  double lineFragmentPadding() const { return padding_; }
  void setLineFragmentPadding(double padding);
  // The height the text takes in the current width, container insets included.
  double contentHeightForText() const;

  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }

  // Runs after every change of the bounds (size or scroll offset), once the change is made.
  void setBoundsChangeHandler(std::function<void(TextView&)> handler) { onBoundsChange_ = std::move(handler); }

  bool isEditing() const { return isFirstResponder(); }

  // Typing, pasting and deleting (TextEditing) first make the view first responder when it is not
  // editing, and are refused when it is hidden, not interactive or not editable. A typed return is
  // a "\n" in the text.

  bool canBecomeFirstResponder() const override;
  const KeyboardInputs* keyboardInputs() const override { return this; }

 protected:
  void boundsDidChange() override;
  bool canResignFirstResponder() override;
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  bool startEditingIfNeeded() override;
  bool shouldChangeText(TextRange range, const std::string& replacement) override;
  void textDidChange(const std::string& previous) override;
  // The content is as tall as the text, so a text longer than the view scrolls.
  void layoutSubviews() override;

 private:
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::natural;
  bool editable_ = true;
  EdgeInsets inset_{8, 0, 8, 0};
  double padding_ = 5;
  std::weak_ptr<TextViewDelegate> delegate_;
  std::function<void(TextView&)> onBoundsChange_;
};

}  // namespace kit
