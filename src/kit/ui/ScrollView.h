#pragma once

// A view whose content is larger than itself. The content offset is the bounds origin, so
// convertPoint and hit testing see the content where it has been scrolled to. Setting the
// offset in code does not clamp it; userScrollTo (the shell's drag, tests) does.

#include <memory>

#include "kit/ui/View.h"

namespace kit {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
};

class ScrollView : public View {
 public:
  using View::View;
  const char* className() const override { return "ScrollView"; }

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets insets) { contentInset_ = insets; }

  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e) { scrollEnabled_ = e; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }

  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }

  // The largest offset the content allows (never below the top-left inset).
  Point maximumContentOffset() const;
  // A person's scroll: moves to `offset` kept inside the content, when scrolling is enabled.
  void userScrollTo(Point offset);
  // Scrolls the least amount that makes `rect` (in content coordinates) visible.
  void scrollRectToVisible(Rect rect, bool animated = false);

 protected:
  // Runs after every change of the offset; tells the delegate. Subclasses that extend the
  // delegate call this base first.
  virtual void didScroll();

 private:
  Size contentSize_;
  EdgeInsets contentInset_;
  bool bounces_ = true;
  bool scrollEnabled_ = true;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace kit
