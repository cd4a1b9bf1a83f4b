#pragma once

// A search field with an optional Cancel button. Editing is reported to the delegate as the
// platform does: begin and end editing, every text change made by typing (setText in code
// reports nothing), the Search key and the Cancel button.

#include <memory>
#include <string>

#include "kit/foundation/WritingDirection.h"
#include "kit/ui/Label.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/View.h"

namespace kit {

class SearchBar;

class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
  virtual bool searchBarShouldChangeText(SearchBar&, TextRange /*range*/, const std::string& /*replacement*/) {
    return true;
  }
  virtual void searchBarTextDidChange(SearchBar&, const std::string& /*searchText*/) {}
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar : public View, public KeyboardInputs, public TextEditing {
 public:
  SearchBar() : View(Rect{0, 0, 390, 56}) { setReturnKeyType(ReturnKeyType::search); }
  explicit SearchBar(Rect frame) : View(frame) { setReturnKeyType(ReturnKeyType::search); }
  const char* className() const override { return "SearchBar"; }

  void setText(std::string text) { assignText(std::move(text)); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
  // The direction of what the bar shows, as a label's: its text's (paragraphDirection), or its
  // placeholder's while the text is empty.
  WritingDirection writingDirection() const { return paragraphDirection(text().empty() ? placeholder_ : text()); }
  // Where that text lies in the field: against the side it starts from, as a naturally aligned
  // label's (resolvedAlignment).
  TextAlignment resolvedTextAlignment() const { return resolvedAlignment(TextAlignment::natural, writingDirection()); }

  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows, bool animated = false);
  // Whether the last change of the Cancel button was animated (for the shell and tests).
  bool lastCancelButtonChangeAnimated() const { return cancelAnimated_; }

  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }

  bool isEditing() const { return isFirstResponder(); }

  // Keyboard input (TextEditing), as for a text field: begins editing first when needed; a typed
  // return is the Search key. A change that leaves the text as it was reports nothing.

  // The clear button inside the field: empties the text as one change.
  bool clear();
  // The keyboard's Search key.
  bool clickSearchButton();
  // The Cancel button; only while it is shown.
  bool clickCancelButton();

  bool canBecomeFirstResponder() const override;
  const KeyboardInputs* keyboardInputs() const override { return this; }

 protected:
  bool canResignFirstResponder() override;
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  bool startEditingIfNeeded() override;
  bool shouldChangeText(TextRange range, const std::string& replacement) override;
  void textDidChange(const std::string& previous) override;
  bool typeReturnKey() override;

 private:
  std::string placeholder_;
  bool showsCancel_ = false;
  bool cancelAnimated_ = false;
  std::weak_ptr<SearchBarDelegate> delegate_;
};

}  // namespace kit
