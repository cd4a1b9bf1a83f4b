#pragma once

// A wheel picker. The data source gives the components and their row counts, the delegate the
// titles and hears when the user's wheel comes to rest. The row counts are read when they are
// first needed and then only again on reloadAllComponents / reloadComponent, so a list that
// changes behind the picker is not seen until the caller reloads it.
//
// Selection: an untouched wheel with rows reports row 0, a wheel with no rows -1. selectRow
// in code never tells the delegate; userScrollTo (the shell's wheel, tests) does.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/InputWheel.h"
#include "kit/ui/View.h"

namespace kit {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView&) = 0;
  virtual int pickerViewNumberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string pickerViewTitleForRow(PickerView&, int /*row*/, int /*component*/) { return "?"; }
  virtual void pickerViewDidSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

class PickerView : public View, public InputWheel {
 public:
  PickerView() : View(Rect{0, 0, 320, 216}) {}
  explicit PickerView(Rect frame) : View(frame) {}
  const char* className() const override { return "PickerView"; }

  std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<PickerViewDataSource> d);
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); }

  int numberOfComponents() const;
  int numberOfRowsInComponent(int component) const;
  // The row shown in `component`: 0 when untouched, -1 when it has no rows.
  int selectedRow(int component) const;
  // Selects in code; the delegate is not told. Out-of-range rows are kept within the rows.
  void selectRow(int row, int component, bool animated = false);
  // The delegate's title for a row ("?" without a delegate, as the platform draws it).
  std::string titleForRow(int row, int component) const;

  void reloadAllComponents();
  void reloadComponent(int component);

  // The user turns the wheel of `component` until it rests on `row` (kept within the rows):
  // the row is selected and the delegate hears pickerViewDidSelectRow. Nothing happens when
  // the component has no rows. Returns the row it came to rest on, or -1.
  int userScrollTo(int row, int component = 0);

  void beginShowing() override;
  bool turnedAway() const override;

 private:
  void loadIfNeeded() const;
  void clampSelection(int component) const;

  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  mutable bool loaded_ = false;
  mutable std::vector<int> rows_;          // per component, as last read
  mutable std::vector<int> selected_;      // per component
  std::optional<std::vector<int>> shown_;  // the rows shown as its field began editing
};

}  // namespace kit
