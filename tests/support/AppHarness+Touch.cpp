// Where a finger lands: a tap is a touch at the visible centre of its target, hit-tested through
// the window as the platform does, so a view lying over a button, a hidden ancestor or a list
// pushed under the navigation bar fails the test the way it would fail a person.

#include <algorithm>
#include <functional>
#include <sstream>

#include "kit/foundation/MainQueue.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "support/AppHarness.h"
#include "support/LayoutCheck.h"

namespace testsupport {

namespace {

kit::Rect intersection(const kit::Rect& a, const kit::Rect& b) {
  double x0 = std::max(a.minX(), b.minX());
  double y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX());
  double y1 = std::min(a.maxY(), b.maxY());
  return kit::Rect{x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

}  // namespace

std::optional<std::string> AppHarness::touchProblem(const kit::View& target, std::optional<kit::Rect> area,
                                                    kit::Point& at) const {
  if (!window_ || target.window() != window_) {
    std::string chain;
    for (auto v = target.superview(); v; v = v->superview()) chain += std::string(" in a ") + v->className();
    return describeView(target) + chain + " is not in the window";
  }
  for (const kit::View* v = &target; v; v = v->superview().get()) {
    std::string where = v == &target ? "it" : "it lies inside " + describeView(*v) + ", which";
    if (v->isHidden()) return where + " is hidden";
    if (v->alpha() < 0.01) return where + " is transparent";
    if (!v->isUserInteractionEnabled()) return where + " takes no touches";
  }
  kit::Rect local = area.value_or(target.bounds());
  if (local.isEmpty()) return "it has no size";
  // Every ancestor's bounds limit where a touch can reach (hit testing stops outside them).
  kit::Rect visible = target.convertRect(local, nullptr);
  for (auto v = target.superview(); v; v = v->superview()) {
    visible = intersection(visible, v->convertRect(v->bounds(), nullptr));
    if (visible.isEmpty()) {
      return v == window_ ? std::string("it lies outside the window")
                          : "it lies outside the bounds of " + describeView(*v);
    }
  }
  at = visible.center();
  auto hit = window_->hitTest(at);
  if (!hit) return "nothing takes a touch at its centre";
  if (hit.get() != &target && !hit->isDescendantOf(target)) {
    std::string what =
        dynamic_cast<kit::NavigationBar*>(hit.get()) ? "it lies under the navigation bar, " : std::string();
    return what + "covered by " + describeView(*hit);
  }
  return std::nullopt;
}

bool AppHarness::reach(const kit::View& target, const std::string& what, bool failIfNot,
                       std::optional<kit::Rect> area) {
  waitOutTransition();
  // The screen is drawn, so laid out, before a finger lands on it; a person scrolls what
  // they want to touch into view first.
  if (window_) window_->layoutPass();
  for (auto v = target.superview(); v; v = v->superview()) {
    if (auto* scroll = dynamic_cast<kit::ScrollView*>(v.get())) {
      scroll->scrollRectToVisible(target.convertRect(area.value_or(target.bounds()), scroll), false);
    }
  }
  kit::Point at;
  auto problem = touchProblem(target, area, at);
  if (problem && failIfNot) ADD_FAILURE() << what << " cannot be tapped: " << *problem;
  return !problem;
}

void AppHarness::waitOutTransition() {
  if (!window_) return;
  // What runs meanwhile may start more motion; a few rounds see it settle.
  for (int round = 0; round < 8 && window_->isIgnoringTouches(); ++round) {
    double wait = window_->touchesIgnoredFor();
    if (clock_) {
      advance(std::max(wait, 1e-9));
    } else {
      kit::MainQueue::main().runUntil([&] { return !window_->isIgnoringTouches(); }, wait + 1);
    }
  }
}

bool AppHarness::reachRow(kit::TableView& table, int row, int section, const std::string& what, bool rowItself) {
  waitOutTransition();
  auto path = kit::IndexPath::forRow(row, section);
  if (table.rectForRow(path).isEmpty()) {
    ADD_FAILURE() << what << " cannot be tapped: the table has no such row";
    return false;
  }
  if (window_) window_->layoutPass();
  // A person scrolls a row into view before touching it.
  table.scrollRectToVisible(table.rectForRow(path), false);
  auto cell = table.cellForRowAtIndexPath(path);
  if (!cell) {
    ADD_FAILURE() << what << " cannot be tapped: its cell is not on screen";
    return false;
  }
  kit::Point at;
  if (auto problem = touchProblem(*cell, std::nullopt, at)) {
    ADD_FAILURE() << what << " cannot be tapped: " << *problem;
    return false;
  }
  if (!rowItself) return true;
  // The centre of the row must be the row's, not a button inside it.
  auto hit = window_->hitTest(at);
  for (auto v = hit; v && v.get() != cell.get(); v = v->superview()) {
    if (dynamic_cast<kit::Control*>(v.get())) {
      ADD_FAILURE() << what << " cannot be selected: its centre is " << describeView(*v);
      return false;
    }
  }
  return true;
}

bool AppHarness::reachItem(kit::CollectionView& collection, int item, int section, const std::string& what) {
  auto path = kit::IndexPath::forItem(item, section);
  std::shared_ptr<kit::CollectionViewCell> cell;
  for (const auto& c : collection.visibleCells()) {
    auto p = collection.indexPathForCell(*c);
    if (p && *p == path) cell = c;
  }
  if (!cell) {
    ADD_FAILURE() << what << " cannot be tapped: its cell is not on screen";
    return false;
  }
  return reach(*cell, what, true);
}

bool AppHarness::reachBarItem(const kit::BarButtonItem& item) {
  std::string what = "the bar button item \"" + item.title() + "\"";
  std::shared_ptr<kit::NavigationBar> found;
  bool left = false;
  std::function<void(const std::shared_ptr<kit::View>&)> visit = [&](const std::shared_ptr<kit::View>& v) {
    if (auto bar = std::dynamic_pointer_cast<kit::NavigationBar>(v); bar && bar->topItem()) {
      auto top = bar->topItem();
      if (top->leftBarButtonItem().get() == &item || top->rightBarButtonItem().get() == &item) {
        found = bar;
        left = top->leftBarButtonItem().get() == &item;
      }
    }
    for (const auto& child : v->subviews()) visit(child);
  };
  if (window_) visit(window_);
  if (!found) {
    ADD_FAILURE() << what << " cannot be tapped: it is on no navigation bar in the window";
    return false;
  }
  // Bar items sit at the ends of the bar.
  double side = std::min(60.0, found->bounds().width() / 2);
  kit::Rect end{left ? 0 : found->bounds().width() - side, 0, side, found->bounds().height()};
  return reach(*found, what, true, end);
}

}  // namespace testsupport
