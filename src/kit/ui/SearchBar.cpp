#include "kit/ui/SearchBar.h"

namespace kit {

void SearchBar::setShowsCancelButton(bool shows, bool animated) {
  if (shows == showsCancel_) return;
  showsCancel_ = shows;
  cancelAnimated_ = animated;
  setNeedsLayout();
}

bool SearchBar::canBecomeFirstResponder() const {
  auto d = delegate();
  return !d || d->searchBarShouldBeginEditing(const_cast<SearchBar&>(*this));
}

bool SearchBar::canResignFirstResponder() {
  auto d = delegate();
  return !d || d->searchBarShouldEndEditing(*this);
}

void SearchBar::didBecomeFirstResponder() {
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

bool SearchBar::replaceText(TextRange range, const std::string& replacement) {
  if (!startEditingIfNeeded()) return false;
  if (auto d = delegate(); d && !d->searchBarShouldChangeText(*this, range, replacement)) return false;
  if (!text::contains(text_, range)) return false;
  std::string next = text::replacing(text_, range, replacement);
  if (next == text_) return true;
  text_ = std::move(next);
  if (auto d = delegate()) d->searchBarTextDidChange(*this, text_);
  return true;
}

size_t SearchBar::typeText(const std::string& typed) {
  size_t applied = 0;
  for (const auto& character : text::graphemes(typed)) {
    if (character == "\n") {
      clickSearchButton();
      continue;
    }
    if (replaceText(TextRange{text_.size(), 0}, character)) applied += character.size();
  }
  return applied;
}

bool SearchBar::deleteBackward() {
  if (!startEditingIfNeeded()) return false;
  auto last = text::lastGraphemeRange(text_);
  return last && replaceText(*last, "");
}

bool SearchBar::clear() {
  if (text_.empty()) return false;
  return replaceText(TextRange{0, text_.size()}, "");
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
