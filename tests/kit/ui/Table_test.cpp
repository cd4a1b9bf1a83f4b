/*
 * Tests TableView layout, cell reuse, batch updates, self-sizing, scrolling, selection, swipe
 * actions, pull-to-refresh, and header and footer views. TableRows serves as both data source and
 * delegate over vectors of section text, logging each configured index path and each selection. It
 * also has switches for editability, a badge it hides for "5" and never shows again, and swipe
 * builders that record which row they ran for. TableTest registers TextCell under "TextCell" in a
 * 320 x 200 table with 50-point rows; feed swaps the sections, wires the sources and reloads, so
 * tests call it before inspecting layout.
 */
#include "kit/ui/TableView.h"

#include <gtest/gtest.h>

#include <map>

#include "kit/foundation/Console.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"

namespace kit {
namespace {

// Puts a 200 x 20 title at the top of its content view and a 20 x 20 badge below it. It counts
// prepareForReuse calls, so tests can tell a reused cell from a new one.
class TextCell : public TableViewCell {
 public:
  TextCell(TableViewCellStyle style, std::string identifier) : TableViewCell(style, std::move(identifier)) {
    title = std::make_shared<Label>(Rect{0, 0, 200, 20});
    badge = View::make(Rect{0, 20, 20, 20});
    contentView()->addSubview(title);
    contentView()->addSubview(badge);
  }
  void prepareForReuse() override { ++reuses; }
  std::shared_ptr<Label> title;
  std::shared_ptr<View> badge;
  int reuses = 0;
};

// A screen-like data source and delegate: rows of text in sections, logging what it is asked.
class TableRows : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::vector<std::string>> sections;
  // A row missing from this map returns nullopt, which leaves the table's own row height (50 in
  // TableTest) in effect.
  std::map<IndexPath, double> heights;
  std::vector<IndexPath> configured;
  std::vector<IndexPath> selected;
  bool editable = true;
  // A badge shown only for "5" and never reset: the kind of slip reuse exposes.
  bool forgetfulBadge = false;
  std::string lastSwipeBuiltFor;  // a side effect of building swipe actions
  std::vector<std::string> swipeHandled;

  int numberOfSectionsInTableView(TableView&) override { return int(sections.size()); }
  int numberOfRowsInSection(TableView&, int section) override { return int(sections[size_t(section)].size()); }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override {
    // The static_pointer_cast relies on "TextCell" being registered with TextCell in TableTest.
    // Dequeueing with the index path is what lets a scrolled-out cell come back here.
    auto cell = std::static_pointer_cast<TextCell>(table.dequeueReusableCell("TextCell", indexPath));
    const std::string& text = sections[size_t(indexPath.section)][size_t(indexPath.row)];
    cell->title->setText(text);
    // The badge is hidden for "5" and never unhidden for other text, so a cell reused from a "5"
    // row keeps its hidden badge.
    if (forgetfulBadge && text == "5") cell->badge->setHidden(true);
    configured.push_back(indexPath);
    return cell;
  }
  bool canEditRowAtIndexPath(TableView&, const IndexPath&) override { return editable; }
  std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    auto it = heights.find(indexPath);
    if (it == heights.end()) return std::nullopt;
    return it->second;
  }
  void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override { selected.push_back(indexPath); }
  std::shared_ptr<SwipeActionsConfiguration> leadingSwipeActionsConfigurationForRowAtIndexPath(
      TableView&, const IndexPath& indexPath) override {
    const std::string& text = sections[size_t(indexPath.section)][size_t(indexPath.row)];
    lastSwipeBuiltFor = text;
    // Only a row reading "0" gets a leading action. For other rows the builder has still run and
    // recorded lastSwipeBuiltFor before returning nullptr.
    if (text != "0") return nullptr;
    auto accept =
        ContextualAction::make(ContextualActionStyle::normal, "Accept",
                               [this, text](ContextualAction&, View& source, ContextualAction::Completion done) {
                                 swipeHandled.push_back(text + " from " + source.className());
                                 // Completing with true is what lets the table close the swiped
                                 // row and report the action as performed.
                                 done(true);
                               });
    accept->setBackgroundColor(Color::green());
    return SwipeActionsConfiguration::make({accept});
  }
  std::shared_ptr<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAtIndexPath(
      TableView&, const IndexPath&) override {
    auto reject = ContextualAction::make(ContextualActionStyle::normal, "Reject",
                                         [this](ContextualAction&, View&, ContextualAction::Completion) {
                                           swipeHandled.push_back("reject");  // never reports back
                                         });
    return SwipeActionsConfiguration::make({reject});
  }
};

// Produces "0" to count - 1, so each row's text equals its row number.
std::vector<std::string> numbered(int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) rows.push_back(std::to_string(i));
  return rows;
}

// A 320 x 200 table of 50-point rows.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table->registerClass<TextCell>("TextCell");
    table->setRowHeight(50);
  }
  void feed(std::vector<std::vector<std::string>> sections) {
    rows->sections = std::move(sections);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
  }
  // Collects only row numbers, for tables with a single section.
  std::vector<int> visibleRowNumbers() {
    std::vector<int> out;
    for (const auto& p : table->indexPathsForVisibleRows()) out.push_back(p.row);
    return out;
  }

  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 200});
  std::shared_ptr<TableRows> rows = std::make_shared<TableRows>();
};

TEST_F(TableTest, RowsLieTopToBottomWithTheirHeightsAndHeaders) {
  table->setSectionHeaderHeight(20);
  rows->heights[IndexPath::forRow(1, 0)] = 80;
  feed({{"a", "b", "c"}, {"d"}});
  // Section 0: header 0-20, rows 20-70, 70-150, 150-200. Section 1: header 200-220, row 220-270.
  EXPECT_EQ(table->contentSize(), (Size{320, 270}));
  EXPECT_EQ(table->rectForRow(IndexPath::forRow(1, 0)), (Rect{0, 70, 320, 80}));
  EXPECT_EQ(table->rectForRow(IndexPath::forRow(0, 1)), (Rect{0, 220, 320, 50}));
  // Row 3 of section 0 is past its three rows, so an empty Rect comes back.
  EXPECT_EQ(table->rectForRow(IndexPath::forRow(3, 0)), Rect{}) << "no such row";
  EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 200, 320, 20}));

  struct Case {
    double y;
    std::optional<IndexPath> row;
  };
  // A row covers from its top, inclusive, to its bottom, exclusive. So 19.9 is still in the
  // header, 20 and 69.9 are row 0, and 70 is row 1. 205 falls in section 1's header, 270 is past
  // the content, and a negative y finds nothing.
  const Case cases[] = {
      {-1, std::nullopt},
      {0, std::nullopt},
      {19.9, std::nullopt},
      {20, IndexPath::forRow(0, 0)},
      {69.9, IndexPath::forRow(0, 0)},
      {70, IndexPath::forRow(1, 0)},
      {199, IndexPath::forRow(2, 0)},
      {205, std::nullopt},
      {269, IndexPath::forRow(0, 1)},
      {270, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(table->indexPathForRowAtPoint(Point{10, c.y}), c.row) << "y " << c.y;
}

TEST_F(TableTest, OnlyRowsInViewHaveCellsAndScrolledOutCellsAreReused) {
  // Ten 50-point rows in a 200-point view: rows 0 to 3 are visible, and only those four are
  // configured.
  feed({numbered(10)});
  EXPECT_EQ(visibleRowNumbers(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(rows->configured.size(), 4u) << "only the visible rows are asked for";
  auto firstCell = table->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  ASSERT_NE(firstCell, nullptr);
  EXPECT_EQ(firstCell->superview(), table);
  EXPECT_EQ(firstCell->frame(), (Rect{0, 0, 320, 50}));
  // Row 5 exists but is off screen, so it has no cell; row 99 does not exist at all.
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(5, 0)), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(99, 0)), nullptr);

  rows->configured.clear();
  table->setContentOffset(Point{0, 120});  // shows 120-320: rows 2 to 6
  EXPECT_EQ(visibleRowNumbers(), (std::vector<int>{2, 3, 4, 5, 6}));
  // Rows 0 and 1 scroll out, and their cells serve two of the new rows 4 to 6. Rows 2 and 3 keep
  // their cells, so three rows are configured.
  EXPECT_EQ(rows->configured.size(), 3u) << "rows 2 and 3 keep their cells";
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)), nullptr);
  // firstCell is still a subview because it was reused rather than dropped. prepareForReuse ran
  // once, and its title matches the row indexPathForCell now finds for it.
  EXPECT_EQ(firstCell->superview(), table) << "the cell came back for a new row";
  auto reused = std::static_pointer_cast<TextCell>(firstCell);
  EXPECT_EQ(reused->reuses, 1);
  auto where = table->indexPathForCell(*reused);
  ASSERT_TRUE(where.has_value());
  EXPECT_EQ(reused->title->text(), std::to_string(where->row));
}

TEST_F(TableTest, AButtonInsideACellFindsItsRowThroughConvertPointAlsoWhenScrolled) {
  feed({numbered(10)});
  // At offset 130, row 4 spans 200 to 250 in content. The badge sits 20 points into the cell, so
  // converting its origin to the table gives (0, 220) in content coordinates, which hit-tests back
  // to row 4.
  table->setContentOffset(Point{0, 130});
  auto cell = std::static_pointer_cast<TextCell>(table->cellForRowAtIndexPath(IndexPath::forRow(4, 0)));
  ASSERT_NE(cell, nullptr);
  Point inTable = cell->badge->convertPoint(Point{}, table.get());
  EXPECT_EQ(inTable, (Point{0, 220}));
  EXPECT_EQ(table->indexPathForRowAtPoint(inTable), IndexPath::forRow(4, 0));
}

TEST_F(TableTest, AConfigurationThatForgetsToResetAnElementShowsStaleState) {
  rows->forgetfulBadge = true;
  feed({{"5", "4", "4", "4", "4", "4"}});
  table->setContentOffset(Point{0, 50});  // row 0 leaves; its cell comes back for row 4
  // At offset 50, rows 1 to 4 are in view. Row 4 (200 to 250) enters at the bottom and takes row
  // 0's cell, whose badge the "5" row hid.
  auto cell = std::static_pointer_cast<TextCell>(table->cellForRowAtIndexPath(IndexPath::forRow(4, 0)));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->title->text(), "4");
  EXPECT_EQ(cell->reuses, 1);
  EXPECT_TRUE(cell->badge->isHidden()) << "the reused cell still carries the status-5 row's hidden badge";
}

TEST_F(TableTest, ATableAsTallAsItsContentHasEveryCellAndAnEmptyOneNone) {
  feed({numbered(6)});
  // A zero-height frame shows no rows. A frame as tall as the content (6 x 50 = 300) shows all
  // six.
  table->setFrame(Rect{0, 0, 320, 0});
  EXPECT_TRUE(table->visibleCells().empty());
  table->setFrame(Rect{0, 0, 320, table->contentSize().height});
  EXPECT_EQ(table->visibleCells().size(), 6u);
}

TEST_F(TableTest, DequeueNeedsARegisteredIdentifier) {
  // An unregistered identifier gives null and a console message naming it. A registered one gives
  // a cell whose content view is its own subview.
  ConsoleCapture console;
  EXPECT_EQ(table->dequeueReusableCell("Nope"), nullptr);
  EXPECT_TRUE(console.contains("Nope"));
  auto cell = table->dequeueReusableCell("TextCell");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->reuseIdentifier(), "TextCell");
  EXPECT_EQ(cell->contentView()->superview(), cell);
}

TEST_F(TableTest, BatchInsertKeepsTheCellsOfRowsThatStayAndAsksOnlyForTheNewOne) {
  feed({{"a", "b"}});
  auto cellA = table->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  rows->configured.clear();

  // The model changes first, then the table is told. Between beginUpdates and endUpdates the
  // insertion is only recorded.
  rows->sections[0].insert(rows->sections[0].begin(), "new");
  table->beginUpdates();
  table->insertRowsAtIndexPaths({IndexPath::forRow(0, 0)}, TableViewRowAnimation::bottom);
  EXPECT_TRUE(rows->configured.empty()) << "nothing happens before endUpdates";
  table->endUpdates();

  // At endUpdates only the inserted row is configured. "a" keeps its cell and moves down to y 50,
  // and three rows make the content 150 high. lastUpdates holds the one recorded change with its
  // animation.
  EXPECT_EQ(rows->configured, (std::vector<IndexPath>{IndexPath::forRow(0, 0)}));
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0)), cellA);
  EXPECT_EQ(cellA->frame().minY(), 50);
  EXPECT_EQ(table->contentSize().height, 150);
  ASSERT_EQ(table->lastUpdates().size(), 1u);
  EXPECT_EQ(table->lastUpdates()[0].kind, TableView::RowUpdate::Kind::insert);
  EXPECT_EQ(table->lastUpdates()[0].animation, TableViewRowAnimation::bottom);
}

TEST_F(TableTest, DeletionsNameOldRowsAndInsertionsNewOnes) {
  feed({{"a", "b", "c"}});
  auto cellC = table->cellForRowAtIndexPath(IndexPath::forRow(2, 0));
  rows->sections[0] = {"x", "b", "c"};  // "a" deleted at 0, "x" inserted at 0
  rows->configured.clear();
  // In one batch the deletion names row 0 of the old list and the insertion names row 0 of the new
  // one. "c" stays at row 2 with its cell, and only the new "x" row is configured.
  table->performBatchUpdates([&] {
    table->deleteRowsAtIndexPaths({IndexPath::forRow(0, 0)}, TableViewRowAnimation::automatic);
    table->insertRowsAtIndexPaths({IndexPath::forRow(0, 0)}, TableViewRowAnimation::automatic);
  });
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(2, 0)), cellC);
  EXPECT_EQ(rows->configured, (std::vector<IndexPath>{IndexPath::forRow(0, 0)}));

  rows->sections[0] = {"x", "c"};
  // Outside a batch, a single deletion applies at once: old row 1 ("b") goes, and "c" moves to row
  // 1 with the same cell.
  table->deleteRowsAtIndexPaths({IndexPath::forRow(1, 0)}, TableViewRowAnimation::automatic);
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0)), cellC);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST_F(TableTest, AnUpdateWhoseCountsDoNotAddUpIsLoggedAndReloads) {
  feed({{"a", "b"}});
  // The source now has three rows, while the table had two and is told of one deletion: 2 - 1 is
  // not 3. The table logs "Invalid update", then reloads and asks for every visible row, all
  // three.
  rows->sections[0].push_back("c");
  rows->configured.clear();
  ConsoleCapture console;
  table->deleteRowsAtIndexPaths({IndexPath::forRow(0, 0)}, TableViewRowAnimation::fade);
  EXPECT_TRUE(console.contains("Invalid update"));
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  EXPECT_EQ(rows->configured.size(), 3u) << "every visible row asked again";
}

TEST_F(TableTest, AnEmptyUpdateBatchPicksUpNewHeights) {
  feed({{"a", "b"}});
  // A height changed in the source has no effect until the table asks again: still 2 x 50. An
  // empty batch re-reads heights, giving 120 + 50 = 170 with row 1 at 120.
  rows->heights[IndexPath::forRow(0, 0)] = 120;
  EXPECT_EQ(table->contentSize().height, 100);
  table->beginUpdates();
  table->endUpdates();
  EXPECT_EQ(table->contentSize().height, 170);
  EXPECT_EQ(table->rectForRow(IndexPath::forRow(1, 0)).minY(), 120);
}

// A cell whose height follows its text: two lines for "tall".
class GrowingCell : public TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  // Keeps the offered width and reports 130 for "tall" and 60 otherwise; the table measures cells
  // through this.
  Size sizeThatFits(Size size) const override { return {size.width, text == "tall" ? 130.0 : 60.0}; }
  std::string text;
};

class GrowingRows : public TableViewDataSource {
 public:
  std::vector<std::string> texts;
  int numberOfRowsInSection(TableView&, int) override { return int(texts.size()); }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override {
    // The cast relies on "Growing" being registered with GrowingCell.
    auto cell = std::static_pointer_cast<GrowingCell>(table.dequeueReusableCell("Growing", indexPath));
    cell->text = texts[size_t(indexPath.row)];
    return cell;
  }
};

TEST(TableSelfSizing, VisibleRowsTakeTheirCellsHeightAndTheRestTheEstimate) {
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 200});
  auto source = std::make_shared<GrowingRows>();
  source->texts = {"short", "tall", "short", "short", "short"};
  table->registerClass<GrowingCell>("Growing");
  // automaticDimension makes the table measure cells. Rows not yet measured take the 100-point
  // estimate.
  table->setRowHeight(TableView::automaticDimension);
  table->setEstimatedRowHeight(100);
  table->setDataSource(source);
  table->reloadData();
  // 0-60 and 60-190 are measured; row 2 at 190 comes into view and is measured too.
  EXPECT_EQ(table->rectForRow(IndexPath::forRow(1, 0)), (Rect{0, 60, 320, 130}));
  EXPECT_EQ(table->rectForRow(IndexPath::forRow(2, 0)), (Rect{0, 190, 320, 60}));
  // Rows 3 and 4 lie below the 200-point view and are never measured, so they count at the
  // estimate: 60 + 130 + 60 + 100 + 100 = 450.
  EXPECT_EQ(table->contentSize().height, 60 + 130 + 60 + 100 + 100);
  EXPECT_EQ(table->visibleCells().size(), 3u);
}

TEST_F(TableTest, ScrollToRowPlacesItAndStaysInsideTheContent) {
  feed({numbered(10)});  // content 500 high, view 200: offsets 0 to 300
  struct Case {
    int row;
    TableViewScrollPosition position;
    double offset;
  };
  // Row 4 spans 200 to 250. top puts 200 at the top. bottom aligns 250 with the view's bottom: 250
  // - 200 = 50. middle centres 225: 225 - 100 = 125. Row 9 at top wants 450 and is clamped to 300.
  // Row 0 at bottom wants -150 and is clamped to 0.
  const Case cases[] = {
      {4, TableViewScrollPosition::top, 200},    {4, TableViewScrollPosition::bottom, 50},
      {4, TableViewScrollPosition::middle, 125}, {9, TableViewScrollPosition::top, 300},
      {0, TableViewScrollPosition::bottom, 0},   {9, TableViewScrollPosition::bottom, 300},
  };
  for (const auto& c : cases) {
    table->setContentOffset(Point{0, 0});
    table->scrollToRowAtIndexPath(IndexPath::forRow(c.row, 0), c.position, false);
    EXPECT_EQ(table->contentOffset().y, c.offset) << "row " << c.row;
  }
  table->setContentOffset(Point{0, 100});
  // At offset 100, rows 2 to 5 fill 100 to 300, so row 3 is already in view and nothing moves. Row
  // 5's cell exists because that row is visible.
  table->scrollToRowAtIndexPath(IndexPath::forRow(3, 0), TableViewScrollPosition::none, false);
  EXPECT_EQ(table->contentOffset().y, 100) << "already in view: no move";
  EXPECT_NE(table->cellForRowAtIndexPath(IndexPath::forRow(5, 0)), nullptr);

  ConsoleCapture console;
  // A negative row is rejected with exactly one console line and no scroll.
  table->scrollToRowAtIndexPath(IndexPath::forRow(-1, 0), TableViewScrollPosition::bottom, false);
  EXPECT_EQ(table->contentOffset().y, 100);
  EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(TableTest, SelectingARowTellsTheDelegateUnlessSelectionIsOff) {
  feed({numbered(3)});
  // selectRow returns whether the selection took place. A row past the three, selection turned
  // off, and a hidden table each give false, and none reach the delegate, which heard only row 2.
  EXPECT_TRUE(table->selectRow(IndexPath::forRow(2, 0)));
  EXPECT_EQ(rows->selected, (std::vector<IndexPath>{IndexPath::forRow(2, 0)}));
  EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(2, 0));
  EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath::forRow(2, 0))->isSelected());
  EXPECT_FALSE(table->selectRow(IndexPath::forRow(3, 0)));

  table->setAllowsSelection(false);
  EXPECT_FALSE(table->selectRow(IndexPath::forRow(0, 0)));
  table->setAllowsSelection(true);
  table->setHidden(true);
  EXPECT_FALSE(table->selectRow(IndexPath::forRow(0, 0)));
  EXPECT_EQ(rows->selected.size(), 1u);
}

TEST_F(TableTest, SwipeActionsAreBuiltWhenTheSwipeStartsAndTheCompletionClosesTheRow) {
  feed({{"0", "4"}});
  // Row 1 reads "4", for which the builder returns nullptr. No row is open, so performSwipeAction
  // has nothing to run.
  EXPECT_EQ(table->leadingSwipeActions(IndexPath::forRow(1, 0)), nullptr);
  EXPECT_EQ(rows->lastSwipeBuiltFor, "4") << "the builder ran even though it offered nothing";
  EXPECT_FALSE(table->performSwipeAction());

  auto config = table->leadingSwipeActions(IndexPath::forRow(0, 0));
  ASSERT_NE(config, nullptr);
  ASSERT_EQ(config->actions().size(), 1u);
  EXPECT_EQ(config->actions()[0]->title(), "Accept");
  EXPECT_EQ(config->actions()[0]->backgroundColor(), Color::green());
  // The configuration reports true here, though the builder never sets it.
  EXPECT_TRUE(config->performsFirstActionWithFullSwipe());
  EXPECT_EQ(table->swipedRow(), IndexPath::forRow(0, 0));
  // Actions are found by title. "Reject" is not in the leading configuration, so that call fails.
  // "Accept" runs, its handler completes with true, and the row closes.
  EXPECT_FALSE(table->performSwipeAction("Reject"));
  EXPECT_TRUE(table->performSwipeAction("Accept"));
  EXPECT_EQ(rows->swipeHandled, (std::vector<std::string>{"0 from TableViewCell"}));
  EXPECT_EQ(table->swipedRow(), std::nullopt);
  EXPECT_EQ(table->lastSwipeActionPerformed(), true);

  table->trailingSwipeActions(IndexPath::forRow(1, 0));
  // This call picks the action by index. The Reject handler never completes, so row 1 stays
  // swiped.
  EXPECT_TRUE(table->performSwipeAction(0));
  EXPECT_EQ(table->swipedRow(), IndexPath::forRow(1, 0)) << "a handler that never completes leaves the row open";

  rows->editable = false;
  // With editing off, no trailing actions are offered and the open row is cleared.
  EXPECT_EQ(table->trailingSwipeActions(IndexPath::forRow(1, 0)), nullptr);
  EXPECT_EQ(table->swipedRow(), std::nullopt);
}

TEST_F(TableTest, PullToRefreshSendsValueChangedOnceUntilRefreshingEnds) {
  feed({numbered(2)});
  auto refresh = std::make_shared<RefreshControl>();
  refresh->setAttributedTitle(AttributedTitle{"Pull to refresh", std::nullopt});
  int pulls = 0;
  refresh->addAction(
      "refresh", [&] { ++pulls; }, ControlEvent::valueChanged);
  // Without a refresh control a pull does nothing. Once the control is added as a subview, the
  // table reports it as its refreshControl.
  EXPECT_FALSE(table->userPullToRefresh()) << "no control yet";
  table->addSubview(refresh);
  EXPECT_EQ(table->refreshControl(), refresh);

  // A pull fires valueChanged and starts refreshing. A second pull is refused until endRefreshing,
  // so two pulls succeed and pulls ends at 2.
  EXPECT_TRUE(table->userPullToRefresh());
  EXPECT_TRUE(refresh->isRefreshing());
  EXPECT_FALSE(table->userPullToRefresh());
  refresh->endRefreshing();
  EXPECT_FALSE(refresh->isRefreshing());
  EXPECT_TRUE(table->userPullToRefresh());
  EXPECT_EQ(pulls, 2);

  table->reloadData();
  EXPECT_EQ(table->refreshControl(), refresh) << "reloading keeps the control";
  table->layoutIfNeeded();
  // Laid out, the control sits just above the content: at negative y, across the table's 320
  // width.
  EXPECT_EQ(refresh->frame(), (Rect{0, -RefreshControl::height, 320, RefreshControl::height}));
}

TEST_F(TableTest, FooterViewAndSectionHeaderViewsTakeTheirPlace) {
  class Headed : public TableRows {
   public:
    // Each header takes its view's own 30-point height, pushing row 0 to y 30. The footer follows
    // the 50-point row at 80, keeps its 10 points, and is widened to 320, for 90 in all.
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int) override { return View::make(Rect{0, 0, 0, 30}); }
  };
  auto headed = std::make_shared<Headed>();
  headed->sections = {{"a"}};
  table->setDataSource(headed);
  table->setDelegate(headed);
  table->setTableFooterView(View::make(Rect{0, 0, 0, 10}));
  EXPECT_EQ(table->rectForRow(IndexPath::forRow(0, 0)), (Rect{0, 30, 320, 50}));
  EXPECT_EQ(table->tableFooterView()->frame(), (Rect{0, 80, 320, 10}));
  EXPECT_EQ(table->contentSize().height, 90);
  EXPECT_EQ(table->tableFooterView()->superview(), table);
}

TEST_F(TableTest, ADeadDataSourceLeavesAnEmptyTable) {
  feed({numbered(3)});
  // Once the fixture's pointer is gone, the reload finds no source: no sections, no cells, zero
  // height.
  rows.reset();
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 0);
  EXPECT_TRUE(table->visibleCells().empty());
  EXPECT_EQ(table->contentSize().height, 0);
}

TEST(TableViewCell, KeepsItsLookAsPlainState) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::defaultStyle, "cell");
  cell->setSelectionStyle(TableViewCellSelectionStyle::none);
  // A left inset of the full 320 width is kept exactly as given.
  cell->setSeparatorInset(EdgeInsets{0, 320, 0, 0});
  cell->textLabel()->setText("admin");
  cell->setFrame(Rect{0, 0, 320, 44});
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::none);
  EXPECT_EQ(cell->separatorInset().left, 320);
  EXPECT_EQ(cell->textLabel()->superview(), cell->contentView());
  EXPECT_EQ(cell->contentView()->frame(), (Rect{0, 0, 320, 44}));
  // textLabel lives in the content view, which fills the 320 x 44 cell. The label is inset 16 on
  // each side: 320 - 32 = 288.
  EXPECT_EQ(cell->textLabel()->frame(), (Rect{16, 0, 288, 44}));
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {
// A cell that sizes itself and fills its content view in its constructor keeps its children's
// margins once the table lays it out.
TEST(TableCellContent, ChildrenBuiltInTheConstructorKeepTheirMargins) {
  // The cell sets its own 390-wide frame and adds a flexible-width card with 10-point side
  // margins. Narrowing the cell to 300 keeps the margins: 300 - 20 = 280.
  struct CardCell : TableViewCell {
    CardCell() : TableViewCell(TableViewCellStyle::defaultStyle, "card") {
      setFrame(Rect{0, 0, 390, 100});
      card = View::make(Rect{10, 6, 370, 88});
      card->setAutoresizingMask(flexibleWidth);
      contentView()->addSubview(card);
    }
    std::shared_ptr<View> card;
  };
  auto cell = std::make_shared<CardCell>();
  // Laying out at the cell's own frame must leave the card where the constructor put it.
  cell->setFrame(Rect{0, 0, 390, 100});
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->card->frame(), (Rect{10, 6, 370, 88}));
  cell->setFrame(Rect{0, 0, 300, 100});
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->card->frame(), (Rect{10, 6, 280, 88}));
}

}  // namespace
}  // namespace kit
