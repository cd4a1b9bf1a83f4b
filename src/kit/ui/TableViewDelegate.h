#pragma once

// How a table looks and what a person's touches on it do, asked of its delegate (held weakly).
// Every method has a default; an optional answer of std::nullopt means "use the table's own
// setting" (rowHeight, sectionHeaderHeight, ...).

#include <memory>
#include <optional>

#include "kit/ui/IndexPath.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SwipeActions.h"

namespace kit {

class TableView;
class TableViewCell;
class View;

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // TableView::automaticDimension asks the cell (sizeThatFits).
  virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
  virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}

  virtual std::optional<double> heightForHeaderInSection(TableView&, int /*section*/) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int /*section*/) { return nullptr; }
  virtual std::optional<double> heightForFooterInSection(TableView&, int /*section*/) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int /*section*/) { return nullptr; }

  // Asked when a swipe on the row starts; nullptr: the row has no action on that side.
  virtual std::shared_ptr<SwipeActionsConfiguration> leadingSwipeActionsConfigurationForRowAtIndexPath(
      TableView&, const IndexPath&) {
    return nullptr;
  }
  virtual std::shared_ptr<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAtIndexPath(
      TableView&, const IndexPath&) {
    return nullptr;
  }
};

}  // namespace kit
