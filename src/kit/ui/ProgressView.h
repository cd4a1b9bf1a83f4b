/*
 * A view that holds a bar's state: a fraction clamped to 0 through 1, a style, optional tint
 * colours, and whether the last change was animated.
 */
#pragma once

// A horizontal bar showing a fraction from 0 to 1.

#include <algorithm>
#include <optional>

#include "kit/foundation/Color.h"
#include "kit/ui/View.h"

namespace kit {

enum class ProgressViewStyle { defaultStyle, bar };

class ProgressView : public View {
 public:
  explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::defaultStyle) : style_(style) {
    // Built from a style alone, the bar gets a 150-by-4-point frame.
    setFrame(Rect{0, 0, 150, 4});
  }
  explicit ProgressView(Rect frame, ProgressViewStyle style = ProgressViewStyle::defaultStyle)
      : View(frame), style_(style) {}
  const char* className() const override { return "ProgressView"; }

  ProgressViewStyle style() const { return style_; }
  double progress() const { return progress_; }
  // Kept within 0 and 1.
  void setProgress(double fraction, bool animated = false) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The comparison comes after clamping, so setting 1.5 when the bar is already at 1 changes
    // nothing, and lastChangeAnimated keeps the flag of the last real change.
    if (fraction == progress_) return;
    progress_ = fraction;
    lastChangeAnimated_ = animated;
  }
  bool lastChangeAnimated() const { return lastChangeAnimated_; }
  // Empty until a tint is set; neither tint can be cleared back to empty.
  std::optional<Color> progressTintColor() const { return progressTint_; }
  void setProgressTintColor(Color c) { progressTint_ = std::move(c); }
  std::optional<Color> trackTintColor() const { return trackTint_; }
  void setTrackTintColor(Color c) { trackTint_ = std::move(c); }

 private:
  ProgressViewStyle style_;
  double progress_ = 0;
  bool lastChangeAnimated_ = false;
  std::optional<Color> progressTint_;
  std::optional<Color> trackTint_;
};

}  // namespace kit
