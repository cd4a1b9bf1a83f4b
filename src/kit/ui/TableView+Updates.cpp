// Batch row updates and scrolling to a row.

#include <algorithm>
#include <set>

#include "kit/foundation/Console.h"
#include "kit/ui/TableView.h"

namespace kit {

// Calls nest: only the outermost endUpdates applies the batch, and an endUpdates without a
// matching begin is ignored.
void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0) applyUpdates();
}

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
  beginUpdates();
  if (updates) updates();
  endUpdates();
  // The completion always gets true, right after the block; inside an outer beginUpdates the rows
  // are not yet applied at that point.
  if (completion) completion(true);
}

void TableView::insertRowsAtIndexPaths(std::vector<IndexPath> indexPaths, TableViewRowAnimation animation) {
  pendingUpdates_.push_back(RowUpdate{RowUpdate::Kind::insert, std::move(indexPaths), animation});
  // Outside a batch, each call applies at once.
  if (updateDepth_ == 0) applyUpdates();
}

void TableView::deleteRowsAtIndexPaths(std::vector<IndexPath> indexPaths, TableViewRowAnimation animation) {
  pendingUpdates_.push_back(RowUpdate{RowUpdate::Kind::remove, std::move(indexPaths), animation});
  if (updateDepth_ == 0) applyUpdates();
}

void TableView::reloadRowsAtIndexPaths(std::vector<IndexPath> indexPaths, TableViewRowAnimation animation) {
  pendingUpdates_.push_back(RowUpdate{RowUpdate::Kind::reload, std::move(indexPaths), animation});
  if (updateDepth_ == 0) applyUpdates();
}

void TableView::applyUpdates() {
  auto keepAlive = shared_from_this();
  // The batch is kept in lastUpdates_; pending is cleared because a moved-from vector is valid but
  // has unspecified contents.
  lastUpdates_ = std::move(pendingUpdates_);
  pendingUpdates_.clear();
  // An unloaded table has no old state to move, so a full reload takes the data as it now is.
  if (!loaded_) {
    reloadData();
    return;
  }
  auto source = dataSource();
  int count = int(sections_.size());
  int newCount = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
  // A change in the number of sections cannot be expressed as row updates, so the table reloads.
  if (newCount != count) {
    console("Warning: Invalid update: invalid number of sections (" + std::to_string(newCount) + ", was " +
            std::to_string(count) + "); reloading the table");
    reloadData();
    return;
  }

  const size_t n = size_t(count);
  std::vector<std::set<int>> removed(n), reloaded(n), inserted(n);
  std::vector<int> newRows(n);
  for (int s = 0; s < count; ++s) newRows[size_t(s)] = std::max(0, source->numberOfRowsInSection(*this, s));
  bool valid = true;
  for (const auto& update : lastUpdates_) {
    for (const auto& p : update.indexPaths) {
      // A bad section or a negative row marks the batch invalid, but the loop keeps collecting the
      // rest.
      if (p.section < 0 || p.section >= count || p.row < 0) {
        valid = false;
        continue;
      }
      int oldRows = sections_[size_t(p.section)].rows;
      switch (update.kind) {
        case RowUpdate::Kind::remove:
          // Deletions and reloads name rows in the old numbering, and insertions name rows in the
          // new one.
          valid &= p.row < oldRows;
          // Sets drop duplicate paths, so the same row deleted twice counts once.
          removed[size_t(p.section)].insert(p.row);
          break;
        case RowUpdate::Kind::reload:
          valid &= p.row < oldRows;
          reloaded[size_t(p.section)].insert(p.row);
          break;
        case RowUpdate::Kind::insert:
          valid &= p.row < newRows[size_t(p.section)];
          inserted[size_t(p.section)].insert(p.row);
          break;
      }
    }
  }
  for (int s = 0; valid && s < count; ++s) {
    // For example, 5 old rows with deletions {1} and insertions {0, 3} expect 5 - 1 + 2 = 6; if
    // the data source now reports any other count, the table reloads.
    int expected = sections_[size_t(s)].rows - int(removed[size_t(s)].size()) + int(inserted[size_t(s)].size());
    if (expected != newRows[size_t(s)]) {
      console("Warning: Invalid update: invalid number of rows in section " + std::to_string(s) + " (" +
              std::to_string(newRows[size_t(s)]) + ", expected " + std::to_string(expected) + "); reloading the table");
      valid = false;
    }
  }
  if (!valid) {
    reloadData();
    return;
  }

  // Where each row that stays goes: deletions count in the old rows, insertions in the new.
  std::map<IndexPath, IndexPath> moved;
  // Continuing the example, old rows map as 0→1, 2→2, 3→4 and 4→5, skipping deleted row 1 and
  // leaving new slots 0 and 3 for the insertions.
  for (int s = 0; s < count; ++s) {
    int next = 0;
    for (int old = 0; old < sections_[size_t(s)].rows; ++old) {
      if (removed[size_t(s)].count(old)) continue;
      while (inserted[size_t(s)].count(next)) ++next;
      moved[IndexPath::forRow(old, s)] = IndexPath::forRow(next, s);
      ++next;
    }
  }
  auto follow = [&](const IndexPath& old) -> std::optional<IndexPath> {
    auto it = moved.find(old);
    // Deleted rows and reloaded rows have no destination, so their cells are recycled and their
    // measured heights forgotten.
    if (it == moved.end() || reloaded[size_t(old.section)].count(old.row)) return std::nullopt;
    return it->second;
  };

  std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
  for (auto& [indexPath, cell] : visible_) {
    if (auto to = follow(indexPath)) {
      kept[*to] = cell;
    } else {
      recycle(cell);
    }
  }
  visible_ = std::move(kept);
  std::map<IndexPath, double> measured;
  for (auto& [indexPath, height] : measured_) {
    if (auto to = follow(indexPath)) measured[*to] = height;
  }
  measured_ = std::move(measured);
  // The selection follows its row and is cleared when that row was deleted or reloaded.
  if (selected_) selected_ = follow(*selected_);
  if (swipedRow_) {
    swipedRow_ = follow(*swipedRow_);
    // The open swipe closes when its row was deleted or reloaded.
    if (!swipedRow_) openSwipe_.reset();
  }

  for (int s = 0; s < count; ++s) sections_[size_t(s)].rows = newRows[size_t(s)];
  loadHeights();
  computePositions();
  cellsBounds_.reset();
  // cellsBounds_ is reset first so updateVisibleCells is not skipped and fetches cells for the
  // inserted rows.
  updateVisibleCells();
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
  ensureLoaded();
  // ensureLoaded runs first, so the check uses the data source's current structure.
  if (!isValid(indexPath)) {
    console("Warning: attempt to scroll to invalid index path: section " + std::to_string(indexPath.section) +
            ", row " + std::to_string(indexPath.row));
    return;
  }
  Rect row = rowRect(indexPath);
  double height = bounds().height();
  Point offset = contentOffset();
  switch (position) {
    case TableViewScrollPosition::top: offset.y = row.minY(); break;
    case TableViewScrollPosition::middle: offset.y = row.midY() - height / 2; break;
    case TableViewScrollPosition::bottom: offset.y = row.maxY() - height; break;
    // With none, the table scrolls the least it can and stays put when the row is already fully in
    // view.
    case TableViewScrollPosition::none:
      if (row.minY() < offset.y) {
        offset.y = row.minY();
      } else if (row.maxY() > offset.y + height) {
        offset.y = row.maxY() - height;
      }
      break;
  }
  // For example, a row at 1000 with height 44 in a 600-high table placed at the bottom gives 1044
  // - 600 = 444. The result is then kept between minus the top inset and the largest offset.
  offset.y = std::clamp(offset.y, -contentInset().top, maximumContentOffset().y);
  setContentOffset(offset, animated);
}

}  // namespace kit
