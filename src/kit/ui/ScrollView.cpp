/*
 * Scrolls by moving the bounds origin and tells the delegate after each offset that actually
 * changes. User scrolls and scrollRectToVisible keep the offset within the range that the content
 * size, the insets and the frame allow.
 */
#include "kit/ui/ScrollView.h"

#include <algorithm>

namespace kit {

void ScrollView::setContentSize(Size size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  setNeedsLayout();
}

void ScrollView::setContentOffset(Point offset, bool /*animated*/) {
  // An unchanged offset returns early, so the delegate never hears of a scroll that did not
  // happen.
  if (offset == contentOffset()) return;
  setBoundsOrigin(offset);
  didScroll();
}

Point ScrollView::maximumContentOffset() const {
  // Content 1000 high with a bottom inset of 20 in a 600-high frame gives a largest y of 420.
  double maxX = contentSize_.width + contentInset_.right - frame().width();
  double maxY = contentSize_.height + contentInset_.bottom - frame().height();
  // Content shorter than the frame gives a negative maximum, which is raised to minus the leading
  // inset so the clamps below never get a low bound above the high one.
  return {std::max(maxX, -contentInset_.left), std::max(maxY, -contentInset_.top)};
}

void ScrollView::userScrollTo(Point offset) {
  if (!scrollEnabled_) return;
  Point most = maximumContentOffset();
  offset.x = std::clamp(offset.x, -contentInset_.left, most.x);
  offset.y = std::clamp(offset.y, -contentInset_.top, most.y);
  setContentOffset(offset);
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
  Point offset = contentOffset();
  Size size = frame().size;
  if (rect.maxY() > offset.y + size.height) offset.y = rect.maxY() - size.height;
  // The start-edge checks run after the end-edge checks, so a rect larger than the view shows its
  // top and left edges.
  if (rect.minY() < offset.y) offset.y = rect.minY();
  if (rect.maxX() > offset.x + size.width) offset.x = rect.maxX() - size.width;
  if (rect.minX() < offset.x) offset.x = rect.minX();
  Point most = maximumContentOffset();
  offset.x = std::clamp(offset.x, -contentInset_.left, most.x);
  offset.y = std::clamp(offset.y, -contentInset_.top, most.y);
  setContentOffset(offset, animated);
}

void ScrollView::didScroll() {
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

}  // namespace kit
