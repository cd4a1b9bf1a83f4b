// The dashboard as the person at the desk sees and handles it: rows drawn where the table puts
// them, dragged up and down, swiped open, and the logout question.

#include <gtest/gtest.h>

#include "ShellHarness.h"
#include "TreeDump.h"
#include "dashboard/HomeCell.h"
#include "dashboard/HomeVC.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "support/LayoutCheck.h"

namespace shell::testing {
namespace {

class DashboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.signIn());
    ASSERT_TRUE(app.waitUntil(
        [&] {
          home = app.top<HomeVC>();
          return home && home->tblListOrders && home->tblListOrders->numberOfRowsInSection(0) > 3 &&
                 !kit::ProgressOverlay::shared().isVisible();
        },
        15000))
        << describeTree(*app.window(), 6);
    table = home->tblListOrders;
    testsupport::checkLayout(*app.window());
  }

  // For every visible row: the status badge is drawn in its colour, inside the row's frame.
  void expectBadgesDrawnInPlace(const QImage& frame) {
    int checked = 0;
    for (const auto& cell : table->visibleCells()) {
      auto homeCell = std::dynamic_pointer_cast<HomeCell>(cell);
      ASSERT_TRUE(homeCell);
      const auto& badge = homeCell->viewStatuss;
      if (!badge || badge->isHidden()) continue;
      // A point inside the badge, clear of its text: near its left end, halfway down.
      QPointF at = app.drawnAt(*badge, {std::max(3.0, badge->layer().cornerRadius * 0.5 + 2), badge->bounds().midY()});
      QRectF row = QRectF(app.drawnAt(*cell, {0, 0}), QSizeF(cell->frame().width(), cell->frame().height()));
      QRectF tableArea(app.drawnAt(*table, {table->contentOffset().x, table->contentOffset().y}),
                       QSizeF(table->frame().width(), table->frame().height()));
      if (!tableArea.contains(at)) continue;  // the row is partly scrolled out of sight
      EXPECT_TRUE(row.contains(at));
      EXPECT_LE(distance(pixelAt(frame, at), qcolor(badge->backgroundColor())), 3)
          << "row " << table->indexPathForCell(*cell)->row << " at " << at.x() << "," << at.y();
      ++checked;
    }
    EXPECT_GE(checked, 2);
  }

  ShellHarness app;
  std::shared_ptr<HomeVC> home;
  std::shared_ptr<kit::TableView> table;
};

TEST_F(DashboardTest, RowsAreDrawnWhereTheTablePutsThem) { expectBadgesDrawnInPlace(app.screenshot("dashboard-rows")); }

TEST_F(DashboardTest, DraggingScrollsTheTableAndTheRowsFollow) {
  QPointF from =
      app.drawnAt(*table, {table->bounds().midX(), table->contentOffset().y + table->bounds().height() - 40});
  app.drag(from, from - QPointF(0, 300));
  double expected = std::min(300.0, table->maximumContentOffset().y);
  EXPECT_NEAR(table->contentOffset().y, expected, 0.5);
  expectBadgesDrawnInPlace(app.screenshot("dashboard-scrolled"));

  app.drag(from - QPointF(0, 300), from);
  EXPECT_NEAR(table->contentOffset().y, 0, 0.5);
}

TEST_F(DashboardTest, SwipingAPendingRowRightUncoversAcceptAndAClickOpensTheStatusPopUp) {
  // The first pending stop: its leading action is Accept.
  int rows = table->numberOfRowsInSection(0);
  std::optional<kit::IndexPath> pending;
  for (int r = 0; r < rows && !pending; ++r) {
    auto actions = table->leadingSwipeActions(kit::IndexPath::forRow(r, 0));
    if (actions && actions->actions().front()->title() == "Accept") pending = kit::IndexPath::forRow(r, 0);
  }
  ASSERT_TRUE(pending);
  table->scrollToRowAtIndexPath(*pending, kit::TableViewScrollPosition::top, false);
  kit::Rect row = table->rectForRow(*pending);
  QPointF start = app.drawnAt(*table, {row.minX() + 40, row.midY()});
  app.drag(start, start + QPointF(160, 0));
  ASSERT_TRUE(app.widget().state().swipe);
  EXPECT_EQ(app.widget().state().swipe->row, *pending);
  EXPECT_EQ(app.widget().state().swipe->edge, kit::SwipeEdge::leading);
  QImage frame = app.screenshot("dashboard-swiped");
  // The action sits at the row's left end, in its own colour, and the row has moved aside.
  auto accept = app.widget().state().swipe->actions->actions().front();
  QPointF acceptAt = app.drawnAt(*table, {row.minX() + 10, row.minY() + 8});
  EXPECT_LE(distance(pixelAt(frame, acceptAt), qcolor(accept->backgroundColor())), 3);

  app.click(acceptAt);
  EXPECT_FALSE(app.widget().state().swipe);
  auto popUpShown = [&] {
    for (const auto& child : home->children()) {
      if (std::string(child->className()) == "PopUpVC" && child->viewIfLoaded() && child->viewIfLoaded()->window()) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(app.waitUntil(popUpShown));
  app.settle(400);  // the pop-up's entrance
  testsupport::checkLayout(*app.window());
  app.screenshot("dashboard-accept-popup");
}

TEST_F(DashboardTest, LogoutAsksFirstAndCancelKeepsTheDashboard) {
  app.tap(*home->btnLogout);
  auto alert = app.top<kit::AlertController>();
  ASSERT_TRUE(alert);
  QImage frame = app.screenshot("dashboard-logout-alert");
  // The question is a card in the middle of the screen, over a dimmed dashboard.
  QPointF panel = app.drawnAt(*alert->panel(), {6, alert->panel()->bounds().midY()});
  EXPECT_LE(distance(pixelAt(frame, panel), qcolor(alert->panel()->backgroundColor())), 3);
  EXPECT_NEAR(app.drawnCentre(*alert->panel()).x(), 195, 1);

  for (const auto& button : alert->actionButtons()) {
    if (button->currentTitle() == "Cancel") app.tap(*button);
  }
  EXPECT_TRUE(app.waitUntil([&] { return app.top<HomeVC>() != nullptr; }));
}

TEST_F(DashboardTest, TheMenuSlidesInOverTheBarAndAFlickLeftClosesIt) {
  const double barMid = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight / 2;
  app.click({24, barMid});  // the "menu" item at the bar's left end
  ASSERT_TRUE(home->sidebarView);
  app.settle(400);  // the 0.3 s slide
  EXPECT_EQ(home->sidebarView->frame().x(), 0);
  QImage open = app.screenshot("dashboard-menu");
  // The panel lies over the navigation bar; its rows are drawn in it.
  auto at = app.widget().input().targetAt({40, barMid});
  ASSERT_TRUE(at);
  EXPECT_TRUE(at->hit == home->sidebarView || at->hit->isDescendantOf(*home->sidebarView));
  EXPECT_NE(pixelAt(open, {40, barMid}), pixelAt(app.screenshot("dashboard-menu-again"), {360, barMid}));

  app.drag({250, 500}, {60, 505});
  app.settle(400);
  EXPECT_LT(home->sidebarView->frame().maxX(), 1);
  EXPECT_FALSE(home->Sidemenushowing);
}

}  // namespace
}  // namespace shell::testing
