/*
 * Tests a single-component picker wheel and a date picker, the first against a fake source and the
 * second against a manual clock. The Picker fixture wires one PickerRows object into a fresh
 * PickerView, as both its data source and its delegate, before each test. PickerRows counts how
 * often the picker asks for its row count and logs every row its delegate side is told about.
 * DateWheel installs a ManualClock set to 1'000'000 and keeps the returned ServiceInstall as a
 * member, so a new DatePicker starts at a known date.
 */
#include <gtest/gtest.h>

#include "kit/foundation/Clock.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/PickerView.h"

namespace kit {
namespace {

struct PickerRows : PickerViewDataSource, PickerViewDelegate {
  std::vector<std::string> names;
  std::vector<int> selected;
  // Counts row-count requests, so a test can check that rows are read once and then cached until a
  // reload.
  int asked = 0;
  int numberOfComponentsInPickerView(PickerView&) override { return 1; }
  int pickerViewNumberOfRowsInComponent(PickerView&, int) override {
    ++asked;
    return int(names.size());
  }
  // at() throws on a row outside names, so a title request past the rows fails the test instead of
  // reading out of range.
  std::string pickerViewTitleForRow(PickerView&, int row, int) override { return names.at(size_t(row)); }
  // Only user scrolls reach this log; selectRow called in code does not.
  void pickerViewDidSelectRow(PickerView&, int row, int) override { selected.push_back(row); }
};

class Picker : public ::testing::Test {
 protected:
  void SetUp() override {
    picker->setDataSource(rows);
    picker->setDelegate(rows);
  }
  std::shared_ptr<PickerView> picker = View::make<PickerView>();
  std::shared_ptr<PickerRows> rows = std::make_shared<PickerRows>();
};

TEST_F(Picker, SelectedRowIsZeroUntouchedAndMinusOneWithoutRows) {
  // Before any rows are loaded the picker reports -1. After a reload with two rows, the untouched
  // selection is 0. Component 3 does not exist, so it also gives -1.
  EXPECT_EQ(picker->selectedRow(0), -1);
  rows->names = {"Hub A", "Hub B"};
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRow(0), 0);
  EXPECT_EQ(picker->titleForRow(1, 0), "Hub B");
  EXPECT_EQ(picker->selectedRow(3), -1) << "no such component";
}

TEST_F(Picker, OnlyAUsersScrollTellsTheDelegate) {
  rows->names = {"a", "b", "c"};
  picker->reloadAllComponents();
  picker->selectRow(2, 0);
  EXPECT_EQ(picker->selectedRow(0), 2);
  EXPECT_TRUE(rows->selected.empty());
  // userScrollTo returns the row the wheel rests on: 9 is clamped to the last of three rows, 2.
  // Every rest is reported to the delegate, even on an unchanged row, so the log reads 1, 2, 2.
  EXPECT_EQ(picker->userScrollTo(1), 1);
  EXPECT_EQ(picker->userScrollTo(9), 2) << "the wheel stops at the last row";
  EXPECT_EQ(picker->userScrollTo(2), 2) << "coming to rest on the same row is reported too";
  EXPECT_EQ(rows->selected, (std::vector<int>{1, 2, 2}));
}

TEST_F(Picker, RowsAreReadOnceUntilReloaded) {
  rows->names = {"a", "b", "c"};
  // The first query reads the source (asked becomes 1). Later queries return the cached 3 even
  // after names shrinks to one row.
  EXPECT_EQ(picker->numberOfRowsInComponent(0), 3);
  picker->userScrollTo(2);
  rows->names = {"a"};
  EXPECT_EQ(picker->numberOfRowsInComponent(0), 3) << "a list changed behind the picker is not seen";
  EXPECT_EQ(rows->asked, 1);
  picker->reloadAllComponents();
  // After the reload there is one row, so the earlier selection 2 is clamped to 0. With no rows it
  // becomes -1, and scrolling an empty wheel returns -1 without telling the delegate, so the log
  // holds only the 2 from the earlier scroll.
  EXPECT_EQ(picker->numberOfRowsInComponent(0), 1);
  EXPECT_EQ(picker->selectedRow(0), 0) << "kept within the new rows";
  rows->names.clear();
  picker->reloadComponent(0);
  EXPECT_EQ(picker->selectedRow(0), -1);
  EXPECT_EQ(picker->userScrollTo(0), -1);
  EXPECT_EQ(rows->selected, (std::vector<int>{2}));
}

// With no data source there are no components, no selection, and the title "?" for any row.
TEST(PickerWithoutDataSource, HasNothingToShow) {
  auto picker = View::make<PickerView>();
  EXPECT_EQ(picker->numberOfComponents(), 0);
  EXPECT_EQ(picker->selectedRow(0), -1);
  EXPECT_EQ(picker->titleForRow(0, 0), "?");
}

class DateWheel : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'000'000);
  ServiceInstall installed = Clock::install(clock);
};

// Trace: the picker starts at the clock's 1'000'000. A maximum of 999'000 pulls it down, and
// setDate(2'000'000) is clamped to that maximum. With a minimum of 998'000, setDate(0) is raised
// to it. Clearing the maximum with nullopt lets 5'000'000 stand.
TEST_F(DateWheel, StartsAtNowAndStaysWithinItsLimits) {
  auto picker = View::make<DatePicker>();
  EXPECT_EQ(picker->date(), Date(1'000'000));
  picker->setMaximumDate(Date(999'000));
  EXPECT_EQ(picker->date(), Date(999'000)) << "a new maximum moves the date inside";
  picker->setDate(Date(2'000'000));
  EXPECT_EQ(picker->date(), Date(999'000));
  picker->setMinimumDate(Date(998'000));
  picker->setDate(Date(0));
  EXPECT_EQ(picker->date(), Date(998'000));
  picker->setMaximumDate(std::nullopt);
  picker->setDate(Date(5'000'000));
  EXPECT_EQ(picker->date(), Date(5'000'000));
}

// Only userSelect fires valueChanged, and only when the clamped result differs from the current
// date. -86'400 is a change. +86'400 clamps to now, a change from -86'400. +5 also clamps to now,
// so it fires nothing. setDate in code never fires.
TEST_F(DateWheel, UserSelectionSendsValueChangedOnlyForAChange) {
  auto picker = View::make<DatePicker>(Rect{0, 0, 390, 216});
  picker->setDatePickerMode(DatePickerMode::date);
  picker->setPreferredDatePickerStyle(DatePickerStyle::wheels);
  Date now = Date::now();
  picker->setMaximumDate(now);
  std::vector<Date> seen;
  picker->addAction(
      "changed", [&](Control& c) { seen.push_back(static_cast<DatePicker&>(c).date()); }, ControlEvent::valueChanged);
  picker->setDate(now.addingTimeInterval(-10));  // code: no action
  picker->userSelect(now.addingTimeInterval(-86'400));
  picker->userSelect(now.addingTimeInterval(86'400));  // past the maximum: rests on it
  picker->userSelect(now.addingTimeInterval(5));       // rests on the maximum again: no change
  EXPECT_EQ(seen, (std::vector<Date>{now.addingTimeInterval(-86'400), now}));
  EXPECT_EQ(picker->datePickerMode(), DatePickerMode::date);
  EXPECT_EQ(picker->preferredDatePickerStyle(), DatePickerStyle::wheels);
}

}  // namespace
}  // namespace kit
