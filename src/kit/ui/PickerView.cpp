/*
 * Answers the picker's questions from a cache of row counts and selections kept per component.
 * loadIfNeeded fills the cache from the data source the first time it is needed, and only
 * reloadAllComponents or a new data source fill it again. Every read goes through
 * numberOfRowsInComponent or loadIfNeeded first, so the index checks rest on the size of rows_,
 * and clampSelection keeps each selection within its component's rows. beginShowing saves the
 * selection so that turnedAway can tell whether a wheel has moved since then.
 */
#include "kit/ui/PickerView.h"

#include <algorithm>

namespace kit {

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> d) {
  dataSource_ = std::move(d);
  // Clearing loaded_ makes the next read ask the new source; the selections are kept and get
  // clamped on that read.
  loaded_ = false;
}

void PickerView::loadIfNeeded() const {
  if (loaded_) return;
  loaded_ = true;
  auto source = dataSource();
  auto& self = const_cast<PickerView&>(*this);
  // A negative count from the source reads as 0 components, and no data source gives none.
  int components = source ? std::max(0, source->numberOfComponentsInPickerView(self)) : 0;
  rows_.assign(size_t(components), 0);
  // assign resets every row count, but resize keeps the selections of components that still exist:
  // selections {2,5,1} followed by a source with 2 components leave {2,5}.
  selected_.resize(size_t(components), 0);
  for (int c = 0; c < components; ++c) {
    rows_[size_t(c)] = std::max(0, source->pickerViewNumberOfRowsInComponent(self, c));
    clampSelection(c);
  }
}

void PickerView::clampSelection(int component) const {
  int rows = rows_[size_t(component)];
  int& selected = selected_[size_t(component)];
  // With 4 rows a selection of 7 becomes 3; with no rows it becomes 0, and selectedRow then
  // reports -1 through its row check.
  selected = rows == 0 ? 0 : std::clamp(selected, 0, rows - 1);
}

int PickerView::numberOfComponents() const {
  loadIfNeeded();
  return int(rows_.size());
}

int PickerView::numberOfRowsInComponent(int component) const {
  loadIfNeeded();
  if (component < 0 || size_t(component) >= rows_.size()) return 0;
  return rows_[size_t(component)];
}

int PickerView::selectedRow(int component) const {
  // The row check also loads the cache and rejects an out-of-range component before selected_ is
  // indexed.
  if (numberOfRowsInComponent(component) == 0) return -1;
  return selected_[size_t(component)];
}

void PickerView::selectRow(int row, int component, bool /*animated*/) {
  if (numberOfRowsInComponent(component) == 0) return;
  selected_[size_t(component)] = row;
  clampSelection(component);
}

std::string PickerView::titleForRow(int row, int component) const {
  auto d = delegate();
  return d ? d->pickerViewTitleForRow(const_cast<PickerView&>(*this), row, component) : "?";
}

void PickerView::reloadAllComponents() {
  loaded_ = false;
  loadIfNeeded();
}

void PickerView::reloadComponent(int component) {
  loadIfNeeded();
  auto source = dataSource();
  if (!source || component < 0 || size_t(component) >= rows_.size()) return;
  rows_[size_t(component)] = std::max(0, source->pickerViewNumberOfRowsInComponent(*this, component));
  clampSelection(component);
}

int PickerView::userScrollTo(int row, int component) {
  if (numberOfRowsInComponent(component) == 0) return -1;
  selectRow(row, component);
  // Read back after clamping, so the delegate hears the row the wheel rests on: row 9 with 5 rows
  // reports 4.
  int rested = selected_[size_t(component)];
  if (auto d = delegate()) d->pickerViewDidSelectRow(*this, rested, component);
  return rested;
}

void PickerView::beginShowing() {
  loadIfNeeded();
  shown_ = selected_;
}

bool PickerView::turnedAway() const {
  loadIfNeeded();
  // False until beginShowing has saved a selection.
  return shown_ && selected_ != *shown_;
}

}  // namespace kit
