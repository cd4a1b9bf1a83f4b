#pragma once

// A vertical list of rows in sections, laid out for real: rows lie top to bottom in the
// table's content, each as high as the delegate, rowHeight or (for automaticDimension) the
// cell says. Only rows that intersect the bounds at the current content offset have cells;
// a cell scrolled out of view goes to the reuse pool of its identifier.
//
// Feeding a table:
//   table->registerClass<HomeCell>("HomeCell");          // or registerCell(id, factory)
//   table->setDataSource(sharedAs<kit::TableViewDataSource>());
//   table->setDelegate(sharedAs<kit::TableViewDelegate>());
//   table->reloadData();
// and in cellForRowAtIndexPath:
//   auto cell = std::static_pointer_cast<HomeCell>(table.dequeueReusableCell("HomeCell", indexPath));
//
// Timing: reloadData and the batch updates ask the data source at once for the counts, the
// heights and the cells of the visible rows. Later changes of the frame or the offset load the
// newly visible cells at the next layout pass or query (visibleCells, cellForRowAtIndexPath).
//
// The person's side, for the shell and tests: selectRow, leadingSwipeActions /
// trailingSwipeActions then performSwipeAction, userPullToRefresh, and ScrollView::userScrollTo.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/IndexPath.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SwipeActions.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"

namespace kit {

class RefreshControl;

enum class TableViewStyle { plain, grouped };
enum class TableViewRowAnimation { fade, right, left, top, bottom, none, middle, automatic };
enum class TableViewScrollPosition { none, top, middle, bottom };
enum class TableViewCellSeparatorStyle { none, singleLine };
enum class SwipeEdge { leading, trailing };

class TableView : public ScrollView {
 public:
  static constexpr double automaticDimension = -1;
  using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

  explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::plain);
  ~TableView() override;
  const char* className() const override { return "TableView"; }
  TableViewStyle style() const { return style_; }

  // Feeding. Setting a data source makes the next layout or query load the data.
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  // Cells. A registered identifier always dequeues a cell: a reused one (after its
  // prepareForReuse) or a new one from the factory. An unknown identifier gives nullptr and a
  // console warning.
  void registerCell(const std::string& identifier, CellFactory factory);
  template <typename T>
  void registerClass(const std::string& identifier) {
    registerCell(identifier, [identifier] {
      if constexpr (std::is_constructible_v<T, TableViewCellStyle, std::string>) {
        return std::shared_ptr<TableViewCell>(std::make_shared<T>(TableViewCellStyle::defaultStyle, identifier));
      } else {
        return std::shared_ptr<TableViewCell>(std::make_shared<T>());
      }
    });
  }
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

  // Sizes.
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  double estimatedRowHeight() const { return estimatedRowHeight_; }
  void setEstimatedRowHeight(double height) { estimatedRowHeight_ = height; }
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> view);

  // Look.
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style) { separatorStyle_ = style; }
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(Color color) { separatorColor_ = std::move(color); }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

  // Data and geometry (content coordinates, which are the table's own coordinates).
  void reloadData();
  int numberOfSections();
  int numberOfRowsInSection(int section);
  Rect rectForRow(const IndexPath& indexPath);  // empty for a row that does not exist
  Rect rectForHeaderInSection(int section);
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  // The visible row's cell; nullptr for a row out of view or that does not exist.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);

  // Batch updates: the data source has already changed; the table keeps the cells of the
  // rows that stay and asks only for the new ones. Deletions and reloads name rows as they
  // were, insertions as they are. A batch whose counts do not add up is logged and handled
  // as reloadData. An empty beginUpdates/endUpdates pair recomputes the row heights.
  void beginUpdates();
  void endUpdates();
  void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
  void insertRowsAtIndexPaths(std::vector<IndexPath> indexPaths, TableViewRowAnimation animation);
  void deleteRowsAtIndexPaths(std::vector<IndexPath> indexPaths, TableViewRowAnimation animation);
  void reloadRowsAtIndexPaths(std::vector<IndexPath> indexPaths, TableViewRowAnimation animation);
  struct RowUpdate {
    enum class Kind { insert, remove, reload } kind;
    std::vector<IndexPath> indexPaths;
    TableViewRowAnimation animation;
  };
  // The updates of the last batch, in the order they were made (for the shell and tests).
  const std::vector<RowUpdate>& lastUpdates() const { return lastUpdates_; }

  // Scrolls so the row sits at `position` (as little as needed for `none`), within the content.
  void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

  // Selection. selectRow is a person's tap: it selects the row and tells the delegate. The
  // programmatic select/deselect tell nobody.
  bool selectRow(const IndexPath& indexPath);
  void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

  // Swipes. Starting a swipe asks the delegate for the row's actions on that side (nullptr:
  // none, or the row cannot be edited) and leaves them open; performSwipeAction taps one of
  // the open actions: its handler runs with a completion that closes the row.
  std::shared_ptr<SwipeActionsConfiguration> leadingSwipeActions(const IndexPath& indexPath);
  std::shared_ptr<SwipeActionsConfiguration> trailingSwipeActions(const IndexPath& indexPath);
  bool performSwipeAction(size_t index = 0);
  bool performSwipeAction(const std::string& title);
  // The row whose actions are open, until an action's completion closes it.
  std::optional<IndexPath> swipedRow() const { return swipedRow_; }
  // What the last completion reported.
  std::optional<bool> lastSwipeActionPerformed() const { return lastSwipePerformed_; }

  // Pull to refresh: the refresh control among the subviews, if any.
  std::shared_ptr<RefreshControl> refreshControl() const;
  void setRefreshControl(std::shared_ptr<RefreshControl> control);
  // A person's pull: the refresh control begins refreshing and sends valueChanged.
  bool userPullToRefresh();

  void layoutSubviews() override;

 private:
  struct Section {
    int rows = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    std::shared_ptr<View> headerView;
    std::shared_ptr<View> footerView;
    std::vector<double> heights;  // per row
    std::vector<bool> automatic;  // per row: sized by its cell
    std::vector<double> rowY;     // per row, content y
    double headerY = 0;
    double footerY = 0;
  };

  bool isValid(const IndexPath& indexPath) const;
  void ensureLoaded();
  // Counts, header and footer views and every row's height, from the data source and delegate.
  void loadStructure();
  void loadHeights();
  void computePositions();
  // Loads cells for rows that came into view and recycles the others.
  void updateVisibleCells();
  // Brings the cells up to date with the current bounds, loading the data first if needed.
  void syncCells();
  Rect rowRect(const IndexPath& indexPath) const;
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  void applyUpdates();
  std::shared_ptr<SwipeActionsConfiguration> beginSwipe(const IndexPath& indexPath, SwipeEdge edge);
  bool performOpenSwipeAction(const std::shared_ptr<ContextualAction>& action);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;

  double rowHeight_ = TableViewCell::defaultHeight;
  double estimatedRowHeight_ = 0;
  double sectionHeaderHeight_ = 0;
  double sectionFooterHeight_ = 0;
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::singleLine;
  Color separatorColor_ = Color::rgb(198, 198, 200);
  bool allowsSelection_ = true;

  bool loaded_ = false;
  bool updatingCells_ = false;
  std::optional<Rect> cellsBounds_;  // the bounds the visible cells were chosen for
  std::vector<Section> sections_;
  std::map<IndexPath, double> measured_;  // heights of self-sizing rows, from their cells
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;

  int updateDepth_ = 0;
  std::vector<RowUpdate> pendingUpdates_;
  std::vector<RowUpdate> lastUpdates_;

  std::optional<IndexPath> selected_;
  std::optional<IndexPath> swipedRow_;
  std::shared_ptr<SwipeActionsConfiguration> openSwipe_;
  std::optional<bool> lastSwipePerformed_;
};

}  // namespace kit
