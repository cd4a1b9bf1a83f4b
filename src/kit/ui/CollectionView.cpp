/*
 * Shows a grid of cells placed by a flow layout, asking a weakly held data source for counts and
 * views and a weakly held delegate for per-section sizes and selection events. Data loads lazily:
 * ensureLoaded runs reloadData when a query, layout pass or selection first needs it, and setting
 * a data source or delegate marks it unloaded again. reloadData caches item counts, computeLayout
 * turns them into frames, and updateVisibleViews keeps one view per frame that intersects the
 * bounds, sending the rest to per-identifier reuse pools. Queries go through syncViews, which
 * redoes layout only on a size change and view placement only when the bounds moved.
 */
#include "kit/ui/CollectionView.h"

#include <algorithm>
#include <set>

#include "kit/foundation/Console.h"
#include "kit/ui/Nib.h"

namespace kit {

CollectionView::CollectionView(Rect frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), layout_(std::move(layout)) {}

CollectionView::~CollectionView() = default;

// Frames are recomputed at once only when data is loaded; otherwise reloadData computes them.
// Clearing viewsBounds_ makes the next syncViews place views again even if the bounds stayed the
// same.
void CollectionView::setCollectionViewLayout(CollectionViewFlowLayout layout) {
  layout_ = std::move(layout);
  if (loaded_) computeLayout();
  viewsBounds_.reset();
  setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // The next query or layout pass reloads everything from the new source.
  loaded_ = false;
  setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  // The same object also becomes the scroll view base's delegate.
  ScrollView::setDelegate(delegate);
  delegate_ = std::move(delegate);
  loaded_ = false;
  setNeedsLayout();
}

// Registration and reuse

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
  // An empty factory unregisters the identifier, so later dequeues for it log a warning and return
  // null.
  if (factory) {
    cellFactories_[identifier] = std::move(factory);
  } else {
    cellFactories_.erase(identifier);
  }
}

void CollectionView::registerNib(const Nib& nib, const std::string& identifier) {
  std::string name = nib.name();
  // Only the nib's name is captured; each new cell instantiates the nib again and takes its first
  // top-level CollectionViewCell, or null when there is none.
  registerCell(identifier, [name] {
    for (auto& view : Nib::named(name).instantiate()) {
      if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view)) return cell;
    }
    return std::shared_ptr<CollectionViewCell>();
  });
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& identifier,
                                               ViewFactory factory) {
  if (factory) {
    supplementaryFactories_[{kind, identifier}] = std::move(factory);
  } else {
    supplementaryFactories_.erase({kind, identifier});
  }
}

void CollectionView::registerNib(const Nib& nib, const std::string& kind, const std::string& identifier) {
  std::string name = nib.name();
  registerSupplementaryView(kind, identifier, [name] { return Nib::loadViewFromNib(name); });
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        const IndexPath& indexPath) {
  std::shared_ptr<CollectionViewCell> cell;
  // operator[] creates an empty pool for an unseen identifier, so the lookup itself cannot fail.
  auto& pool = cellPool_[identifier];
  if (!pool.empty()) {
    cell = pool.back();
    pool.pop_back();
    // A reused cell is deselected and prepared before it is handed back, so it carries nothing
    // over from its previous index path.
    cell->setSelected(false);
    cell->prepareForReuse();
  } else {
    auto factory = cellFactories_.find(identifier);
    if (factory == cellFactories_.end()) {
      console("Warning: could not dequeue a view of kind: UICollectionElementKindCell with identifier " + identifier +
              " - must register a nib or a class for the identifier");
      return nullptr;
    }
    cell = factory->second();
    if (!cell) return nullptr;
    // Only cells made here get an identifier. recycleCell pools a cell only when its identifier is
    // non-empty, so a cell the data source built itself is dropped instead of pooled.
    cell->reuseIdentifier_ = identifier;
    cell->attachContentView();
  }
  // The frame is set only for an index path inside the computed layout; otherwise the cell keeps
  // the frame it had.
  if (isValid(indexPath)) {
    const auto& items = frames_.sections[size_t(indexPath.section)].items;
    cell->setFrame(items[size_t(indexPath.item())]);
  }
  return cell;
}

std::shared_ptr<View> CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                       const std::string& identifier,
                                                                       const IndexPath& indexPath) {
  std::shared_ptr<View> view;
  auto& pool = supplementaryPool_[{kind, identifier}];
  if (!pool.empty()) {
    view = pool.back();
    pool.pop_back();
    if (auto reusable = std::dynamic_pointer_cast<CollectionReusableView>(view)) reusable->prepareForReuse();
  } else {
    auto factory = supplementaryFactories_.find({kind, identifier});
    if (factory == supplementaryFactories_.end()) {
      console("Warning: could not dequeue a view of kind: " + kind + " with identifier " + identifier +
              " - must register a nib or a class for the identifier");
      return nullptr;
    }
    view = factory->second();
    if (!view) return nullptr;
    if (auto reusable = std::dynamic_pointer_cast<CollectionReusableView>(view))
      reusable->reuseIdentifier_ = identifier;
  }
  // Remembers the identifier so updateVisibleViews can pool the view later; the map is cleared at
  // the end of every update.
  supplementaryIds_[view.get()] = identifier;
  Rect frame = frameForSupplementaryView(kind, indexPath.section);
  // An empty frame, from an unknown kind or a section outside the layout, leaves the view's frame
  // unchanged.
  if (!frame.isEmpty()) view->setFrame(frame);
  return view;
}

void CollectionView::recycleCell(const std::shared_ptr<CollectionViewCell>& cell) {
  // Detaches the view only if this collection view is still its superview; the pool keeps it alive
  // afterwards.
  if (cell->superview().get() == this) cell->removeFromSuperview();
  if (!cell->reuseIdentifier().empty()) cellPool_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::recycleSupplementary(const std::string& kind, const Supplementary& s) {
  if (s.view->superview().get() == this) s.view->removeFromSuperview();
  if (!s.identifier.empty()) supplementaryPool_[{kind, s.identifier}].push_back(s.view);
}

// Data and layout

void CollectionView::reloadData() {
  // Holds a strong reference until the method returns, so the view outlives any callback that
  // releases its other owners; the view must already be owned by a shared_ptr.
  auto keepAlive = shared_from_this();
  // Set first so that queries made from data-source callbacks below do not start a second reload.
  loaded_ = true;
  for (auto& [indexPath, cell] : visible_) recycleCell(cell);
  visible_.clear();
  for (auto& [key, s] : visibleSupplementary_) recycleSupplementary(key.first, s);
  visibleSupplementary_.clear();
  selected_.reset();
  auto source = dataSource();
  // Negative counts become zero, and no data source means no sections. Example: 2 sections
  // answering 3 and -1 items give items_ {3, 0}.
  int sections = source ? std::max(0, source->numberOfSectionsInCollectionView(*this)) : 0;
  items_.assign(size_t(sections), 0);
  for (int s = 0; s < sections; ++s) items_[size_t(s)] = std::max(0, source->numberOfItemsInSection(*this, s));
  computeLayout();
  viewsBounds_.reset();
  updateVisibleViews();
}

void CollectionView::ensureLoaded() {
  if (!loaded_) reloadData();
}

void CollectionView::computeLayout() {
  auto d = delegate();
  std::vector<CollectionViewFlowLayout::SectionInput> inputs;
  for (int s = 0; s < int(items_.size()); ++s) {
    CollectionViewFlowLayout::SectionInput in;
    in.items = items_[size_t(s)];
    // Each section value and each item size comes from the delegate when it answers, otherwise
    // from the layout's default. The sizes are copied into the itemSize closure so the layout can
    // call it after this loop ends.
    in.headerSize = d ? d->referenceSizeForHeaderInSection(*this, s).value_or(layout_.headerReferenceSize)
                      : layout_.headerReferenceSize;
    in.footerSize = d ? d->referenceSizeForFooterInSection(*this, s).value_or(layout_.footerReferenceSize)
                      : layout_.footerReferenceSize;
    in.inset = d ? d->insetForSectionAtIndex(*this, s).value_or(layout_.sectionInset) : layout_.sectionInset;
    in.lineSpacing = d ? d->minimumLineSpacingForSectionAtIndex(*this, s).value_or(layout_.minimumLineSpacing)
                       : layout_.minimumLineSpacing;
    in.interitemSpacing =
        d ? d->minimumInteritemSpacingForSectionAtIndex(*this, s).value_or(layout_.minimumInteritemSpacing)
          : layout_.minimumInteritemSpacing;
    std::vector<Size> sizes;
    for (int i = 0; i < in.items; ++i) {
      auto asked = d ? d->sizeForItemAtIndexPath(*this, IndexPath::forItem(i, s)) : std::nullopt;
      sizes.push_back(asked.value_or(layout_.itemSize));
    }
    in.itemSize = [sizes](int i) { return sizes[size_t(i)]; };
    inputs.push_back(std::move(in));
  }
  // The layout depends on the current bounds size, which is why syncViews recomputes it when the
  // size changes; the content size follows the computed frames.
  frames_ = layout_.layout(inputs, bounds().size);
  setContentSize(frames_.contentSize);
}

bool CollectionView::isValid(const IndexPath& indexPath) const {
  // Valid only inside both the cached counts and the computed section frames, which callers then
  // index directly.
  return indexPath.section >= 0 && indexPath.section < int(items_.size()) && indexPath.item() >= 0 &&
         indexPath.item() < items_[size_t(indexPath.section)] && size_t(indexPath.section) < frames_.sections.size();
}

void CollectionView::syncViews() {
  ensureLoaded();
  // Views are already placed for exactly these bounds. A scroll changes only the origin, so it
  // skips computeLayout and only refreshes which views show; example: moving from y 0 to 300 at a
  // 320x480 size keeps every frame.
  if (viewsBounds_ && *viewsBounds_ == bounds()) return;
  if (!viewsBounds_ || viewsBounds_->size != bounds().size) computeLayout();
  updateVisibleViews();
}

void CollectionView::updateVisibleViews() {
  // Stops re-entry from callbacks made during the update, which would otherwise run a nested pass
  // over the same maps.
  if (updating_) return;
  auto keepAlive = shared_from_this();
  updating_ = true;
  auto source = dataSource();
  auto d = delegate();
  Rect area = bounds();
  // Strict comparisons: a frame that only touches the edge of the bounds, or an empty frame, is
  // not shown.
  auto inView = [&](const Rect& r) {
    return !r.isEmpty() && r.minX() < area.maxX() && r.maxX() > area.minX() && r.minY() < area.maxY() &&
           r.maxY() > area.minY();
  };

  std::set<IndexPath> wanted;
  std::set<SupplementaryKey> wantedSupplementary;
  for (int s = 0; s < int(frames_.sections.size()); ++s) {
    const auto& section = frames_.sections[size_t(s)];
    for (int i = 0; i < int(section.items.size()); ++i) {
      if (inView(section.items[size_t(i)])) wanted.insert(IndexPath::forItem(i, s));
    }
    if (inView(section.header)) wantedSupplementary.insert({elementKindSectionHeader, s});
    if (inView(section.footer)) wantedSupplementary.insert({elementKindSectionFooter, s});
  }
  // Unwanted cells and supplementary views return to their pools before new ones are requested, so
  // the data source can dequeue them again in this same pass.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wanted.count(it->first)) {
      ++it;
    } else {
      recycleCell(it->second);
      it = visible_.erase(it);
    }
  }
  for (auto it = visibleSupplementary_.begin(); it != visibleSupplementary_.end();) {
    if (wantedSupplementary.count(it->first)) {
      ++it;
    } else {
      recycleSupplementary(it->first.first, it->second);
      it = visibleSupplementary_.erase(it);
    }
  }

  if (source) {
    for (const auto& key : wantedSupplementary) {
      if (visibleSupplementary_.count(key)) continue;
      // Supplementary views are requested with item 0 of the section.
      auto view = source->viewForSupplementaryElementOfKind(*this, key.first, IndexPath::forItem(0, key.second));
      if (!view) continue;
      auto id = supplementaryIds_.find(view.get());
      // A view the data source built without dequeuing has no recorded identifier, gets an empty
      // one and is later dropped instead of pooled.
      visibleSupplementary_[key] = Supplementary{view, id != supplementaryIds_.end() ? id->second : std::string()};
      view->setFrame(frameForSupplementaryView(key.first, key.second));
      if (view->superview().get() != this) addSubview(view);
    }
    for (const auto& indexPath : wanted) {
      if (visible_.count(indexPath)) continue;
      auto cell = source->cellForItemAtIndexPath(*this, indexPath);
      // A null cell, or one for an index path that is not valid, is skipped and requested again on
      // the next update.
      if (!cell || !isValid(indexPath)) continue;
      cell->attachContentView();
      visible_[indexPath] = cell;
      // Index 0 puts cells below headers, footers and every other subview.
      if (cell->superview().get() != this) insertSubview(cell, 0);
      cell->setFrame(frames_.sections[size_t(indexPath.section)].items[size_t(indexPath.item())]);
      // Selection is reapplied from selected_, since a dequeued cell comes back deselected.
      cell->setSelected(selected_ == indexPath);
      if (d) d->willDisplayCell(*this, *cell, indexPath);
    }
  }
  supplementaryIds_.clear();
  // Every pass re-frames and lays out all visible cells, not only the new ones.
  for (auto& [indexPath, cell] : visible_) {
    cell->setFrame(frames_.sections[size_t(indexPath.section)].items[size_t(indexPath.item())]);
    cell->layoutIfNeeded();
  }
  // Recording the bounds lets the next syncViews skip all of this until they change.
  viewsBounds_ = bounds();
  updating_ = false;
}

void CollectionView::layoutSubviews() { syncViews(); }

// Queries

int CollectionView::numberOfSections() {
  ensureLoaded();
  return int(items_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
  ensureLoaded();
  // A section out of range reports 0 items.
  return section >= 0 && section < int(items_.size()) ? items_[size_t(section)] : 0;
}

Rect CollectionView::frameForItem(const IndexPath& indexPath) {
  syncViews();
  return isValid(indexPath) ? frames_.sections[size_t(indexPath.section)].items[size_t(indexPath.item())] : Rect{};
}

Rect CollectionView::frameForSupplementaryView(const std::string& kind, int section) {
  if (section < 0 || section >= int(frames_.sections.size())) return Rect{};
  const auto& frames = frames_.sections[size_t(section)];
  if (kind == elementKindSectionHeader) return frames.header;
  if (kind == elementKindSectionFooter) return frames.footer;
  return Rect{};
}

// Scans every item frame, visible or not, and returns the first one containing the point; a point
// between items gives nullopt.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
  syncViews();
  for (int s = 0; s < int(frames_.sections.size()); ++s) {
    const auto& items = frames_.sections[size_t(s)].items;
    for (int i = 0; i < int(items.size()); ++i) {
      if (items[size_t(i)].contains(point)) return IndexPath::forItem(i, s);
    }
  }
  return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) {
  syncViews();
  // Only visible cells are found; an off-screen index path yields null even when it is valid.
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  syncViews();
  std::vector<std::shared_ptr<CollectionViewCell>> cells;
  for (auto& [indexPath, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  syncViews();
  std::vector<IndexPath> items;
  for (auto& [indexPath, cell] : visible_) items.push_back(indexPath);
  return items;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
  syncViews();
  for (auto& [indexPath, c] : visible_) {
    if (c.get() == &cell) return indexPath;
  }
  return std::nullopt;
}

std::shared_ptr<View> CollectionView::supplementaryView(const std::string& kind, int section) {
  syncViews();
  auto it = visibleSupplementary_.find({kind, section});
  return it == visibleSupplementary_.end() ? nullptr : it->second.view;
}

// Selection

bool CollectionView::selectItem(const IndexPath& indexPath) {
  auto keepAlive = shared_from_this();
  ensureLoaded();
  // The tap path refuses when selection is off, the view is hidden or not interactive, or the
  // index path is invalid. Selecting the already selected item still returns true and calls
  // didSelect again.
  if (!allowsSelection_ || isHidden() || !isUserInteractionEnabled() || !isValid(indexPath)) return false;
  auto d = delegate();
  if (selected_ && *selected_ != indexPath) {
    IndexPath previous = *selected_;
    // The old item is deselected and its didDeselect sent before the new selection and its
    // didSelect.
    deselectItemAtIndexPath(previous, false);
    if (d) d->didDeselectItemAtIndexPath(*this, previous);
  }
  selectItemAtIndexPath(indexPath, false);
  if (d) d->didSelectItemAtIndexPath(*this, indexPath);
  return true;
}

// Programmatic selection sends no delegate callbacks and ignores the animated flag; at most one
// item is selected at a time.
void CollectionView::selectItemAtIndexPath(const IndexPath& indexPath, bool /*animated*/) {
  ensureLoaded();
  if (!isValid(indexPath)) return;
  if (selected_ && *selected_ != indexPath) deselectItemAtIndexPath(*selected_, false);
  selected_ = indexPath;
  auto it = visible_.find(indexPath);
  if (it != visible_.end()) it->second->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool /*animated*/) {
  // Deselecting anything but the selected item does nothing.
  if (selected_ != indexPath) return;
  selected_.reset();
  auto it = visible_.find(indexPath);
  if (it != visible_.end()) it->second->setSelected(false);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  // Holds zero or one index path, as only one item can be selected.
  if (!selected_) return {};
  return {*selected_};
}

}  // namespace kit
