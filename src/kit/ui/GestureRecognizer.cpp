/*
 * Runs recogniser targets and routes taps and swipes up the view tree to the nearest matching
 * recogniser.
 */
#include "kit/ui/GestureRecognizer.h"

#include "kit/ui/View.h"

namespace kit {

void GestureRecognizer::recognize(Point location) {
  if (!enabled_ || !view()) return;
  location_ = location;
  // A target may remove the recogniser or its view; run from a copy.
  auto actions = actions_;
  for (auto& action : actions) action(*this);
}

namespace {

template <typename Matches>
bool deliver(const std::shared_ptr<View>& hit, Point pointInHit, Matches matches) {
  for (auto v = hit; v; v = v->superview()) {
    for (const auto& g : v->gestureRecognizers()) {
      if (g->isEnabled() && matches(*g)) {
        // The point is converted into the coordinates of the view holding the recogniser, which is
        // what location() reports.
        g->recognize(hit->convertPoint(pointInHit, v.get()));
        // Only the first match runs; ancestors higher up are not tried.
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool deliverTap(const std::shared_ptr<View>& hit, Point pointInHit) {
  return deliver(hit, pointInHit, [](GestureRecognizer& g) { return dynamic_cast<TapGestureRecognizer*>(&g); });
}

bool deliverSwipe(const std::shared_ptr<View>& hit, SwipeDirection direction, Point pointInHit) {
  return deliver(hit, pointInHit, [direction](GestureRecognizer& g) {
    auto* swipe = dynamic_cast<SwipeGestureRecognizer*>(&g);
    return swipe && swipe->recognizes(direction);
  });
}

}  // namespace kit
