#pragma once

// A one-line text entry. Editing runs through the delegate the way a keyboard drives it:
// becoming first responder begins editing (textFieldDidBeginEditing), each typed character
// is offered to textFieldShouldChangeCharacters before it is applied, the return key asks
// textFieldShouldReturn, and ending editing asks textFieldShouldEndEditing first (unless
// forced) and then tells textFieldDidEndEditing. setText() in code asks nothing and sends
// nothing. The shell and tests type with typeText / deleteBackward / pressReturn (TextEditing).

#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TextInput.h"

namespace kit {

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  // `range` is in bytes of the current UTF-8 text.
  virtual bool textFieldShouldChangeCharacters(TextField&, TextRange /*range*/, const std::string& /*replacement*/) {
    return true;
  }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextFieldViewMode { never, whileEditing, unlessEditing, always };
enum class TextBorderStyle { none, line, bezel, roundedRect };

class TextField : public Control, public KeyboardInputs, public TextEditing {
 public:
  using Control::Control;
  const char* className() const override { return "TextField"; }

  void setText(std::string text) { assignText(std::move(text)); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  // A placeholder in its own colour (the platform's attributed placeholder).
  void setAttributedPlaceholder(std::string placeholder, Color color) {
    placeholder_ = std::move(placeholder);
    placeholderColor_ = std::move(color);
  }
  // The placeholder's colour: the attributed one, else the platform's grey.
  Color placeholderColor() const { return placeholderColor_.value_or(Color::rgb(199, 199, 205)); }
  bool hasAttributedPlaceholderColor() const { return placeholderColor_.has_value(); }

  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = std::move(color); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  // The direction of what the field shows, as a label's: its text's (paragraphDirection), or its
  // placeholder's while the text is empty; secure text, a row of bullets, runs left to right.
  WritingDirection writingDirection() const;
  // Where the text lies: textAlignment, natural resolved by writingDirection (resolvedAlignment),
  // so a right-to-left name lies against the right edge, being edited or not.
  TextAlignment resolvedTextAlignment() const { return resolvedAlignment(alignment_, writingDirection()); }
  // The line the field shows in textRect(): its text (a bullet a character when secure), or its
  // placeholder while the text is empty. Not being edited, a text wider than textRect() is cut
  // at its tail as a cut label's is (truncatedTail): its start closed with "…", which, drawn in
  // writingDirection(), lies where the text ends in reading order. A placeholder is always cut
  // so. While editing, the whole text, which the field scrolls to show the caret.
  std::string displayedText() const;
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; }

  // A view at the left edge (padding, an icon), shown per leftViewMode.
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view);
  TextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(TextFieldViewMode mode);
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> view);
  TextFieldViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(TextFieldViewMode mode);
  // Whether the left view shows now.
  bool isLeftViewShown() const { return shows(leftView_, leftViewMode_); }
  bool isRightViewShown() const { return shows(rightView_, rightViewMode_); }
  // The part of the bounds the text uses: the bounds less the shown side views, and less a
  // margin inside a border (kBorderTextInset each side).
  Rect textRect() const;
  static constexpr double kBorderTextInset = 7;

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }

  bool isEditing() const { return isFirstResponder(); }

  // Typing, pasting and deleting (TextEditing) are refused when the field cannot become first
  // responder (disabled, not interactive); a typed return is the return key.
  // The return key: asks textFieldShouldReturn, then sends editingDidEndOnExit... when allowed.
  bool pressReturn();

  bool canBecomeFirstResponder() const override;
  const KeyboardInputs* keyboardInputs() const override { return this; }

 protected:
  void layoutSubviews() override { placeSideViews(); }
  void didMoveToSuperview() override { placeSideViews(); }
  bool canResignFirstResponder() override;
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  bool startEditingIfNeeded() override;
  bool shouldChangeText(TextRange range, const std::string& replacement) override;
  void textDidChange(const std::string& previous) override;
  bool typeReturnKey() override;

 private:
  bool shows(const std::shared_ptr<View>& v, TextFieldViewMode mode) const;
  void placeSideViews();

  std::string placeholder_;
  std::optional<Color> placeholderColor_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::natural;
  TextBorderStyle borderStyle_ = TextBorderStyle::none;
  std::shared_ptr<View> leftView_;
  std::shared_ptr<View> rightView_;
  TextFieldViewMode leftViewMode_ = TextFieldViewMode::never;
  TextFieldViewMode rightViewMode_ = TextFieldViewMode::never;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace kit
