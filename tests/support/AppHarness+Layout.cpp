// Every screen a test opens is checked the way a person meets it: once it has settled (the push,
// pop, presentation or pop-up's growth has ended), the window is checked for layout faults
// (support/LayoutCheck.h), without the test asking. What is shown is told apart by the screens
// and pop-ups on view: the navigation stack's top, what is presented, their child screens and
// the views laid straight on the window.

#include <algorithm>

#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"
#include "support/AppHarness.h"
#include "support/LayoutCheck.h"

namespace testsupport {

namespace {

void collectShown(const std::shared_ptr<kit::ViewController>& controller, std::vector<std::weak_ptr<void>>& shown) {
  if (!controller) return;
  shown.emplace_back(controller);
  if (auto nav = std::dynamic_pointer_cast<kit::NavigationController>(controller)) {
    collectShown(nav->topViewController(), shown);
  } else {
    for (const auto& child : controller->children()) collectShown(child, shown);
  }
}

bool sameOwners(const std::vector<std::weak_ptr<void>>& a, const std::vector<std::weak_ptr<void>>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return !x.owner_before(y) && !y.owner_before(x); });
}

}  // namespace

std::vector<std::weak_ptr<void>> AppHarness::screensShown() const {
  std::vector<std::weak_ptr<void>> shown;
  if (!window_) return shown;
  for (auto c = window_->rootViewController(); c; c = c->presentedViewController()) collectShown(c, shown);
  for (const auto& view : window_->subviews()) shown.emplace_back(view);
  return shown;
}

void AppHarness::checkLayoutWhenSettled() {
  if (!window_ || window_->isIgnoringTouches() || !window_->rootViewController()) return;
  auto shown = screensShown();
  if (sameOwners(shown, lastChecked_)) return;
  lastChecked_ = std::move(shown);
  for (const auto& fault : layoutFaults(*window_)) {
    bool accepted = std::any_of(acceptedFaults_.begin(), acceptedFaults_.end(),
                                [&](const std::string& what) { return fault.find(what) != std::string::npos; });
    // A screen met again with the same fault is told once.
    if (accepted || !faultsReported_.insert(fault).second) continue;
    ADD_FAILURE() << "layout, on a screen as it settled: " << fault;
  }
}

void AppHarness::acceptLayoutFault(const std::string& what, const std::string& why) {
  if (what.empty() || why.empty()) {
    ADD_FAILURE() << "acceptLayoutFault needs the fault's text and the reason it is meant";
    return;
  }
  acceptedFaults_.push_back(what);
}

void AppHarness::checkLayout() {
  for (const auto& fault : layoutFaults(*window_)) {
    bool accepted = std::any_of(acceptedFaults_.begin(), acceptedFaults_.end(),
                                [&](const std::string& what) { return fault.find(what) != std::string::npos; });
    if (!accepted) ADD_FAILURE() << "layout: " << fault;
  }
}

}  // namespace testsupport
