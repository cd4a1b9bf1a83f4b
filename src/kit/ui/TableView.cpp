// The table's data, row geometry and visible cells.

#include "kit/ui/TableView.h"

#include <algorithm>
#include <set>

#include "kit/foundation/Console.h"
#include "kit/ui/RefreshControl.h"

namespace kit {

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  // A grouped table gets the grouped background colour; a plain table gets white.
  setBackgroundColor(style == TableViewStyle::grouped ? Color::systemGroupedBackground() : Color::white());
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // A new data source marks the table unloaded, so the next layout or query reloads everything.
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  // The same object also becomes the scroll view's delegate, so it hears scroll events as well.
  ScrollView::setDelegate(delegate);
  delegate_ = std::move(delegate);
  loaded_ = false;
  setNeedsLayout();
}

// Cells

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
  if (factory) {
    factories_[identifier] = std::move(factory);
  } else {
    factories_.erase(identifier);
  }
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  // operator[] creates an empty pool the first time an identifier is seen.
  auto& pool = reusePool_[identifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    // The most recently recycled cell is reused first, with its selection cleared and
    // prepareForReuse called before it is handed back.
    cell->setSelected(false);
    cell->prepareForReuse();
    return cell;
  }
  auto factory = factories_.find(identifier);
  if (factory == factories_.end()) {
    console("Warning: unable to dequeue a cell with identifier " + identifier +
            " - must register a nib or a class for the identifier");
    return nullptr;
  }
  // A new cell is stamped with its identifier so that recycle returns it to this pool later.
  auto cell = factory->second();
  if (!cell) return nullptr;
  cell->reuseIdentifier_ = identifier;
  cell->attachContentView();
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                              const IndexPath& indexPath) {
  auto cell = dequeueReusableCell(identifier);
  // Sized for its row already, so the configuration can lay the cell out.
  if (cell && isValid(indexPath)) cell->setFrame(rowRect(indexPath));
  return cell;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  if (!cell) return;
  // The cell is detached only while it is still this table's child.
  if (cell->superview().get() == this) cell->removeFromSuperview();
  // Cells with an empty reuse identifier are dropped rather than pooled.
  if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

// Sizes

void TableView::setRowHeight(double height) {
  if (height == rowHeight_) return;
  rowHeight_ = height;
  // An unloaded table picks up the new height at its next reload. A loaded one recomputes only row
  // heights and positions, keeping its cells, selection and measured heights.
  if (!loaded_) return;
  loadHeights();
  computePositions();
  cellsBounds_.reset();
  setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height) {
  sectionHeaderHeight_ = height;
  // Section header heights are resolved in loadStructure, so this change needs a full reload.
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = height;
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (view == tableHeaderView_) return;
  // The old view is detached only if it is still this table's child.
  if (tableHeaderView_ && tableHeaderView_->superview().get() == this) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  // Positions are computed only once the table is loaded; otherwise the coming reload computes
  // them.
  if (loaded_) computePositions();
  cellsBounds_.reset();
  setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (view == tableFooterView_) return;
  if (tableFooterView_ && tableFooterView_->superview().get() == this) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (loaded_) computePositions();
  cellsBounds_.reset();
  setNeedsLayout();
}

// Loading

void TableView::reloadData() {
  auto keepAlive = shared_from_this();
  // loaded_ is set before the data source is asked, so a callback that queries the table does not
  // start another reload through ensureLoaded.
  loaded_ = true;
  // Visible cells go back to the reuse pools, and measured heights, selection and any open swipe
  // are discarded.
  for (auto& [indexPath, cell] : visible_) recycle(cell);
  visible_.clear();
  measured_.clear();
  selected_.reset();
  swipedRow_.reset();
  openSwipe_.reset();
  loadStructure();
  computePositions();
  cellsBounds_.reset();
  updateVisibleCells();
}

void TableView::ensureLoaded() {
  if (!loaded_) reloadData();
}

void TableView::loadStructure() {
  // Old section headers and footers are detached before new ones are asked for.
  for (auto& section : sections_) {
    for (auto* v : {&section.headerView, &section.footerView}) {
      if (*v && (*v)->superview().get() == this) (*v)->removeFromSuperview();
    }
  }
  auto source = dataSource();
  auto d = delegate();
  // Negative section and row counts from the data source are treated as zero.
  int count = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
  sections_.assign(size_t(count), Section{});
  for (int s = 0; s < count; ++s) {
    Section& section = sections_[size_t(s)];
    section.rows = std::max(0, source->numberOfRowsInSection(*this, s));
    section.headerView = d ? d->viewForHeaderInSection(*this, s) : nullptr;
    section.footerView = d ? d->viewForFooterInSection(*this, s) : nullptr;
    auto headerHeight = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
    auto footerHeight = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
    // A header view without a height of its own keeps the height it was made with.
    section.headerHeight = headerHeight                                      ? *headerHeight
                           : section.headerView && sectionHeaderHeight_ <= 0 ? section.headerView->frame().height()
                                                                             : sectionHeaderHeight_;
    // A delegate height wins. Otherwise a view keeps its own frame height while the table-wide
    // height is zero or less, and the table-wide height applies in every other case. For example,
    // a 30-high footer view with sectionFooterHeight_ 0 gets 30.
    section.footerHeight = footerHeight                                      ? *footerHeight
                           : section.footerView && sectionFooterHeight_ <= 0 ? section.footerView->frame().height()
                                                                             : sectionFooterHeight_;
    if (section.headerView) addSubview(section.headerView);
    if (section.footerView) addSubview(section.footerView);
  }
  loadHeights();
}

void TableView::loadHeights() {
  auto d = delegate();
  for (int s = 0; s < int(sections_.size()); ++s) {
    Section& section = sections_[size_t(s)];
    section.heights.assign(size_t(section.rows), 0);
    section.automatic.assign(size_t(section.rows), false);
    for (int r = 0; r < section.rows; ++r) {
      IndexPath indexPath = IndexPath::forRow(r, s);
      auto asked = d ? d->heightForRowAtIndexPath(*this, indexPath) : std::nullopt;
      double height = asked ? *asked : rowHeight_;
      // A negative height, from the delegate or rowHeight_, marks a self-sizing row. It uses its
      // last measured height, else estimatedRowHeight_ when that is positive, else
      // TableViewCell::defaultHeight, until updateVisibleCells measures it.
      if (height < 0) {
        section.automatic[size_t(r)] = true;
        auto m = measured_.find(indexPath);
        height = m != measured_.end()      ? m->second
                 : estimatedRowHeight_ > 0 ? estimatedRowHeight_
                                           : TableViewCell::defaultHeight;
      }
      section.heights[size_t(r)] = height;
    }
  }
}

// Lays everything out from the top in content coordinates: the table header, then each section's
// header, rows and footer, then the table footer. For example, a 100-high table header, one
// section with a 28 header and three 44 rows, and no footer put the rows at 128, 172 and 216,
// giving a content height of 260.
void TableView::computePositions() {
  double width = bounds().width();
  double y = 0;
  if (tableHeaderView_) {
    // The table header and footer views keep their own height and take the table's width.
    tableHeaderView_->setFrame(Rect{0, 0, width, tableHeaderView_->frame().height()});
    y += tableHeaderView_->frame().height();
  }
  for (auto& section : sections_) {
    section.headerY = y;
    if (section.headerView) section.headerView->setFrame(Rect{0, y, width, section.headerHeight});
    y += section.headerHeight;
    section.rowY.assign(size_t(section.rows), 0);
    for (int r = 0; r < section.rows; ++r) {
      section.rowY[size_t(r)] = y;
      y += section.heights[size_t(r)];
    }
    section.footerY = y;
    if (section.footerView) section.footerView->setFrame(Rect{0, y, width, section.footerHeight});
    y += section.footerHeight;
  }
  if (tableFooterView_) {
    tableFooterView_->setFrame(Rect{0, y, width, tableFooterView_->frame().height()});
    y += tableFooterView_->frame().height();
  }
  setContentSize(Size{width, y});
}

bool TableView::isValid(const IndexPath& indexPath) const {
  return indexPath.section >= 0 && indexPath.section < int(sections_.size()) && indexPath.row >= 0 &&
         indexPath.row < sections_[size_t(indexPath.section)].rows;
}

// There is no bounds check here; callers check isValid first.
Rect TableView::rowRect(const IndexPath& indexPath) const {
  const Section& section = sections_[size_t(indexPath.section)];
  return Rect{0, section.rowY[size_t(indexPath.row)], bounds().width(), section.heights[size_t(indexPath.row)]};
}

// Visible cells

void TableView::syncCells() {
  ensureLoaded();
  // Nothing changes while the bounds match the last sync; scrolling moves the bounds origin, so it
  // triggers an update.
  if (cellsBounds_ && *cellsBounds_ == bounds()) return;
  // Positions depend only on width, so a pure scroll skips recomputing them.
  if (!cellsBounds_ || cellsBounds_->width() != bounds().width()) computePositions();
  updateVisibleCells();
}

void TableView::updateVisibleCells() {
  // Guards against re-entry when a data source, delegate or layout call leads back here during the
  // update.
  if (updatingCells_) return;
  auto keepAlive = shared_from_this();
  updatingCells_ = true;
  auto source = dataSource();
  auto d = delegate();
  Rect area = bounds();
  double width = area.width();
  // A self-sizing row changes the positions of those below it, which may change what is in
  // view; a few rounds settle it.
  for (int round = 0; round < 8; ++round) {
    std::set<IndexPath> wanted;
    for (int s = 0; s < int(sections_.size()); ++s) {
      const Section& section = sections_[size_t(s)];
      for (int r = 0; r < section.rows; ++r) {
        double top = section.rowY[size_t(r)];
        double bottom = top + section.heights[size_t(r)];
        // A row is wanted when any part of it overlaps the bounds; a zero-width table shows no
        // rows.
        if (top < area.maxY() && bottom > area.minY() && width > 0) wanted.insert(IndexPath::forRow(r, s));
      }
    }
    // Rows that left the view are recycled first, so the data source can dequeue their cells for
    // the new rows in the same pass.
    for (auto it = visible_.begin(); it != visible_.end();) {
      if (wanted.count(it->first)) {
        ++it;
      } else {
        recycle(it->second);
        it = visible_.erase(it);
      }
    }
    bool resized = false;
    for (const IndexPath& indexPath : wanted) {
      if (visible_.count(indexPath) || !source) continue;
      auto cell = source->cellForRowAtIndexPath(*this, indexPath);
      // A null cell leaves the row empty, and the path is checked again after the data source
      // call.
      if (!cell || !isValid(indexPath)) continue;
      cell->attachContentView();
      visible_[indexPath] = cell;
      // Inserting at index 0 keeps cells beneath the headers, footers, the refresh control and
      // other subviews.
      if (cell->superview().get() != this) insertSubview(cell, 0);
      Section& section = sections_[size_t(indexPath.section)];
      if (section.automatic[size_t(indexPath.row)]) {
        // A self-sizing cell is measured at the table's width with no height limit, and the result
        // is cached so loadHeights reuses it later.
        double height = cell->sizeThatFits(Size{width, 0}).height;
        measured_[indexPath] = height;
        if (height != section.heights[size_t(indexPath.row)]) {
          section.heights[size_t(indexPath.row)] = height;
          resized = true;
        }
      }
      cell->setFrame(rowRect(indexPath));
      cell->setSelected(selected_ == indexPath);
      if (d) d->willDisplayCell(*this, *cell, indexPath);
    }
    // The loop stops once a round changes no height; otherwise positions are recomputed and
    // visibility is checked again, for at most 8 rounds.
    if (!resized) break;
    computePositions();
  }
  // Every visible cell is framed again, because later rounds may have moved rows that were placed
  // earlier.
  for (auto& [indexPath, cell] : visible_) {
    cell->setFrame(rowRect(indexPath));
    cell->layoutIfNeeded();
  }
  // The bounds are recorded for syncCells' early return.
  cellsBounds_ = bounds();
  updatingCells_ = false;
}

void TableView::layoutSubviews() {
  syncCells();
  for (const auto& child : subviews()) {
    if (auto control = std::dynamic_pointer_cast<RefreshControl>(child)) {
      // Each layout keeps the refresh control just above the content and matches it to the current
      // width.
      control->setFrame(Rect{0, -RefreshControl::height, bounds().width(), RefreshControl::height});
    }
  }
}

// Queries

int TableView::numberOfSections() {
  ensureLoaded();
  return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureLoaded();
  // A section out of range reports 0 rows.
  return section >= 0 && section < int(sections_.size()) ? sections_[size_t(section)].rows : 0;
}

Rect TableView::rectForRow(const IndexPath& indexPath) {
  ensureLoaded();
  // An invalid path gives an empty Rect.
  return isValid(indexPath) ? rowRect(indexPath) : Rect{};
}

Rect TableView::rectForHeaderInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= int(sections_.size())) return Rect{};
  const Section& s = sections_[size_t(section)];
  return Rect{0, s.headerY, bounds().width(), s.headerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  ensureLoaded();
  for (int s = 0; s < int(sections_.size()); ++s) {
    const Section& section = sections_[size_t(s)];
    for (int r = 0; r < section.rows; ++r) {
      double top = section.rowY[size_t(r)];
      // Points are in content coordinates, with a row's top edge inclusive and its bottom edge
      // exclusive; points in headers, footers or beyond the rows give nullopt.
      if (point.y >= top && point.y < top + section.heights[size_t(r)]) return IndexPath::forRow(r, s);
    }
  }
  return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
  // syncCells runs first, so the answer matches the current bounds; a row that is out of view
  // gives nullptr.
  syncCells();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  syncCells();
  std::vector<std::shared_ptr<TableViewCell>> cells;
  // Cells come out in index-path order, since visible_ is a map keyed by path.
  for (auto& [indexPath, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  syncCells();
  std::vector<IndexPath> rows;
  for (auto& [indexPath, cell] : visible_) rows.push_back(indexPath);
  return rows;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
  syncCells();
  for (auto& [indexPath, c] : visible_) {
    // The cell is matched by identity, not by its contents.
    if (c.get() == &cell) return indexPath;
  }
  return std::nullopt;
}

}  // namespace kit
