/*
 * Keeps a weak handle on the last confirmation toast, and holds back any later toast until that
 * confirmation's remaining time has run out.
 */
#include "messaging/SendConfirmation.h"

#include <algorithm>
#include <utility>

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"

void SendConfirmation::show(kit::ViewController& screen, std::string text, double duration) {
  toast_ = showToast(screen, std::move(text), duration);
}

void SendConfirmation::showAfter(kit::ViewController& screen, std::string text, double duration) {
  auto confirmation = toast_.lock();
  // A toast counts as the confirmation only while it is alive, is still the current toast and is
  // visible; otherwise the later toast shows at once.
  const bool confirming = confirmation && confirmation == kit::Toast::current() && confirmation->isVisible();
  if (!confirming) {
    showToast(screen, std::move(text), duration);
    return;
  }
  // The remaining time: a toast shown at 10.0 for 0.8 s gives 0.5 at 10.3, and an overdue toast's
  // negative value is clamped to zero below.
  const double left = confirmation->shownAt() + confirmation->duration() - kit::Clock::current().now();
  // Not shown once the screen has been left.
  kit::MainQueue::main().asyncAfter(
      std::max(0.0, left),
      [weak = std::weak_ptr<kit::ViewController>(screen.shared_from_this()), text = std::move(text), duration] {
        // The screen is held weakly, so the delay does not keep it alive; a released screen gets
        // no toast.
        auto shown = weak.lock();
        if (shown && shown->view()->window()) showToast(*shown, text, duration);
      });
}
