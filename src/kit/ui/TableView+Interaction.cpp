// What a person does to a table: select a row, swipe one, pull to refresh.

#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"

namespace kit {

// Selection

bool TableView::selectRow(const IndexPath& indexPath) {
  // Keeps the table alive while delegate callbacks run, even if one of them releases it; the table
  // must already be owned by a shared_ptr.
  auto keepAlive = shared_from_this();
  ensureLoaded();
  // Unlike selectRowAtIndexPath, a person's selection is refused when selection is off, the table
  // is hidden or non-interactive, or the row is out of range, and it tells the delegate.
  if (!allowsSelection_ || isHidden() || !isUserInteractionEnabled() || !isValid(indexPath)) return false;
  auto d = delegate();
  if (selected_ && *selected_ != indexPath) {
    IndexPath previous = *selected_;
    // The previous row is deselected before the delegate hears of it, so the callback sees it
    // already unselected.
    deselectRowAtIndexPath(previous, false);
    if (d) d->didDeselectRowAtIndexPath(*this, previous);
  }
  selected_ = indexPath;
  if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true);
  if (d) d->didSelectRowAtIndexPath(*this, indexPath);
  return true;
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position) {
  ensureLoaded();
  if (!isValid(indexPath)) return;
  // The form used from code tells the delegate nothing and ignores allowsSelection_, hidden and
  // interaction state.
  if (selected_ && *selected_ != indexPath) deselectRowAtIndexPath(*selected_, false);
  selected_ = indexPath;
  if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true, animated);
  if (position != TableViewScrollPosition::none) scrollToRowAtIndexPath(indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
  // Comparing the optional with a path is false when nothing is selected, so this does nothing
  // then.
  if (selected_ != indexPath) return;
  selected_.reset();
  auto it = visible_.find(indexPath);
  // Only a visible cell is updated; a cell shown later takes its state from selected_ in
  // updateVisibleCells.
  if (it != visible_.end()) it->second->setSelected(false, animated);
}

// Swipes

std::shared_ptr<SwipeActionsConfiguration> TableView::leadingSwipeActions(const IndexPath& indexPath) {
  return beginSwipe(indexPath, SwipeEdge::leading);
}

std::shared_ptr<SwipeActionsConfiguration> TableView::trailingSwipeActions(const IndexPath& indexPath) {
  return beginSwipe(indexPath, SwipeEdge::trailing);
}

std::shared_ptr<SwipeActionsConfiguration> TableView::beginSwipe(const IndexPath& indexPath, SwipeEdge edge) {
  auto keepAlive = shared_from_this();
  ensureLoaded();
  // Any open swipe closes before a new one is asked for, so a refused swipe leaves none open.
  swipedRow_.reset();
  openSwipe_.reset();
  if (!isValid(indexPath)) return nullptr;
  // The data source can veto the swipe; without a data source every valid row can be swiped.
  if (auto source = dataSource(); source && !source->canEditRowAtIndexPath(*this, indexPath)) return nullptr;
  auto d = delegate();
  if (!d) return nullptr;
  auto config = edge == SwipeEdge::leading ? d->leadingSwipeActionsConfigurationForRowAtIndexPath(*this, indexPath)
                                           : d->trailingSwipeActionsConfigurationForRowAtIndexPath(*this, indexPath);
  // A null or empty configuration opens nothing, but it is still returned to the caller.
  if (config && !config->actions().empty()) {
    swipedRow_ = indexPath;
    openSwipe_ = config;
  }
  return config;
}

bool TableView::performSwipeAction(size_t index) {
  if (!openSwipe_ || index >= openSwipe_->actions().size()) return false;
  return performOpenSwipeAction(openSwipe_->actions()[index]);
}

bool TableView::performSwipeAction(const std::string& title) {
  if (!openSwipe_) return false;
  for (const auto& action : openSwipe_->actions()) {
    if (action && action->title() == title) return performOpenSwipeAction(action);
  }
  return false;
}

bool TableView::performOpenSwipeAction(const std::shared_ptr<ContextualAction>& action) {
  if (!action || !swipedRow_) return false;
  auto self = std::static_pointer_cast<TableView>(shared_from_this());
  auto config = openSwipe_;  // alive while the handler runs, whatever it does to the table
  IndexPath row = *swipedRow_;
  // The handler's source view is the row's cell when it is in view, otherwise the table itself.
  std::shared_ptr<View> source = cellForRowAtIndexPath(row);
  if (!source) source = self;
  // The completion holds only a weak reference, so a handler that keeps it does not keep the table
  // alive, and a late call after the table is gone does nothing.
  std::weak_ptr<TableView> weakSelf = self;
  action->perform(*source, [weakSelf, row](bool performed) {
    auto table = weakSelf.lock();
    if (!table) return;
    table->lastSwipePerformed_ = performed;
    // The row closes only if it is still the swiped one; a completion arriving after another swipe
    // began leaves that swipe open.
    if (table->swipedRow_ == row) {
      table->swipedRow_.reset();
      table->openSwipe_.reset();
    }
  });
  return true;
}

// Pull to refresh

std::shared_ptr<RefreshControl> TableView::refreshControl() const {
  for (const auto& child : subviews()) {
    if (auto control = std::dynamic_pointer_cast<RefreshControl>(child)) return control;
  }
  return nullptr;
}

void TableView::setRefreshControl(std::shared_ptr<RefreshControl> control) {
  // Setting the same control again keeps it and reframes it; a different one replaces the old
  // control.
  if (auto old = refreshControl(); old && old != control) old->removeFromSuperview();
  if (!control) return;
  // Placed just above the content's top edge (negative y), so it shows only when the content is
  // pulled down past the top.
  control->setFrame(Rect{0, -RefreshControl::height, bounds().width(), RefreshControl::height});
  addSubview(control);
}

bool TableView::userPullToRefresh() {
  auto keepAlive = shared_from_this();
  auto control = refreshControl();
  return control && control->userPull();
}

}  // namespace kit
