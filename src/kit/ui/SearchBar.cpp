/*
 * Implements the search bar's responder and text-editing hooks by handing each one to the delegate
 * while it is still alive. When there is no delegate, every "should" question counts as a yes. The
 * text-editing base calls startEditingIfNeeded before typing, shouldChangeText before a change and
 * textDidChange after it. So typing first makes the bar first responder, and only changes that
 * really alter the text reach the delegate.
 */
#include "kit/ui/SearchBar.h"

namespace kit {

void SearchBar::setShowsCancelButton(bool shows, bool animated) {
  if (shows == showsCancel_) return;
  showsCancel_ = shows;
  cancelAnimated_ = animated;
  // Only a real change of visibility records the animation flag and asks for layout; repeating the
  // current value keeps the earlier flag.
  setNeedsLayout();
}

bool SearchBar::canBecomeFirstResponder() const {
  auto d = delegate();
  // The delegate takes a non-const bar, but this query is const, hence the const_cast.
  return !d || d->searchBarShouldBeginEditing(const_cast<SearchBar&>(*this));
}

bool SearchBar::canResignFirstResponder() {
  auto d = delegate();
  return !d || d->searchBarShouldEndEditing(*this);
}

void SearchBar::didBecomeFirstResponder() {
  placeCaretAtEnd();
  if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
}

void SearchBar::didResignFirstResponder() {
  if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
}

bool SearchBar::startEditingIfNeeded() {
  if (isFirstResponder()) return true;
  if (isHidden() || !isUserInteractionEnabled()) return false;
  return becomeFirstResponder();
}

bool SearchBar::shouldChangeText(TextRange range, const std::string& replacement) {
  auto d = delegate();
  return !d || d->searchBarShouldChangeText(*this, range, replacement);
}

void SearchBar::textDidChange(const std::string& previous) {
  // A change that leaves the text as it was, such as replacing "a" with "a", reports nothing.
  if (previous == text()) return;
  if (auto d = delegate()) d->searchBarTextDidChange(*this, text());
}

bool SearchBar::typeReturnKey() {
  // The return key is consumed even when the bar is not editing and clickSearchButton refuses it.
  clickSearchButton();
  return true;
}

bool SearchBar::clear() {
  if (text().empty()) return false;
  return replaceText(TextRange{0, text().size()}, "");
}

bool SearchBar::clickSearchButton() {
  if (!isFirstResponder()) return false;
  if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
  return true;
}

bool SearchBar::clickCancelButton() {
  if (!showsCancel_ || isHidden()) return false;
  if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
  return true;
}

}  // namespace kit
