#pragma once

// A spinner. While stopped it is hidden when hidesWhenStopped (the default), so a screen can
// start and stop it without touching its visibility.

#include "kit/foundation/Color.h"
#include "kit/ui/View.h"

namespace kit {

enum class ActivityIndicatorStyle { medium, large, gray, white, whiteLarge };

class ActivityIndicator : public View {
 public:
  explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::medium) : style_(style) {
    double side = (style == ActivityIndicatorStyle::large || style == ActivityIndicatorStyle::whiteLarge) ? 37 : 20;
    setFrame(Rect{0, 0, side, side});
    setUserInteractionEnabled(false);
    setHidden(true);
  }
  explicit ActivityIndicator(Rect frame, ActivityIndicatorStyle style = ActivityIndicatorStyle::medium)
      : ActivityIndicator(style) {
    setFrame(frame);
  }
  const char* className() const override { return "ActivityIndicator"; }

  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle s) { style_ = s; }
  // The spinner's colour; by default grey, white for the white styles.
  Color color() const {
    if (color_) return *color_;
    return style_ == ActivityIndicatorStyle::white || style_ == ActivityIndicatorStyle::whiteLarge ? Color::white()
                                                                                                   : Color::gray();
  }
  void setColor(Color c) { color_ = std::move(c); }

  void startAnimating() {
    animating_ = true;
    setHidden(false);
  }
  void stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
  }
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    if (!animating_) setHidden(h);
  }

 private:
  ActivityIndicatorStyle style_;
  std::optional<Color> color_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
};

}  // namespace kit
