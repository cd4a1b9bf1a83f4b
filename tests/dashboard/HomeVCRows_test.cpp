// What each client-stop row shows, configured into reused cells, and the swipe actions a row
// offers.

#include <gtest/gtest.h>

#include "dashboard/HomeVCFixture.h"
#include "dashboard/PopUpVC.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "model/StatusPalette.h"
#include "support/LongTexts.h"

using namespace dashboardtest;

namespace {

// Replaces the list with `rows` through a pull to refresh.
void showRows(AppHarness& app, HomeVC& home, nlohmann::json rows) {
  // The pull comes first so that a dashboardorders request is pending when the reply carrying
  // `rows` is sent; every test in this file that swaps rows goes through this pair, so the new
  // rows reach the cells the table already holds.
  app.pullToRefresh(*home.tblListOrders);
  app.nextRequest("dashboardorders").reply(dashboard(std::move(rows)));
}

// Gives the name of the button's normal-state image, or "" when it has none, so a status button
// without an image compares equal to an empty expectation.
std::string imageName(const kit::Button& button) {
  auto image = button.image(kit::ControlState::normal);
  return image ? image->name : "";
}

// Every part of the row a person sees, in one line, so a part left over from an earlier row
// shows up in the comparison.
struct RowSeen {
  // The texts of the row's labels, in the order seen() reads them; RowSeen literals in the tests
  // fill these fields by position, so reordering a field here shifts every expectation.
  std::string name, miles, address, statusWords, serviceHub, collected, total;
  // One flag per element, true when it is not hidden; the transfer button and its image are
  // separate flags, as are the collected and total bubbles.
  bool serviceHubShown, transferShown, transferImageShown, clockShown, warningShown, clientTypeShown, collectedShown,
      totalShown, statusButtonShown, dropOffShown;
  std::string statusImage;
  kit::Color badge;
  // The defaulted equality compares every field, so one stale text or visibility in a reused cell
  // fails the whole row comparison and the printed pair shows which.
  friend bool operator==(const RowSeen&, const RowSeen&) = default;
};

// Lets gtest print both rows on a mismatch; the flags print as 1 or 0, with the two transfer flags
// and the two bubble flags run together.
std::ostream& operator<<(std::ostream& os, const RowSeen& r) {
  return os << "{" << r.name << "|" << r.miles << "|" << r.address << "|" << r.statusWords << "|" << r.serviceHub << "|"
            << r.collected << "|" << r.total << "| hub " << r.serviceHubShown << " transfer " << r.transferShown
            << r.transferImageShown << " clock " << r.clockShown << " warning " << r.warningShown << " type "
            << r.clientTypeShown << " bubbles " << r.collectedShown << r.totalShown << " status " << r.statusButtonShown
            << " '" << r.statusImage << "' drop " << r.dropOffShown << " " << r.badge << "}";
}

// Visibility is read as the negation of isHidden, and the brace order here must follow the field
// order of RowSeen for the aggregate initialisation to land each value in its field.
RowSeen seen(const HomeCell& cell) {
  return RowSeen{cell.lblName->text(),
                 cell.lblMiles->text(),
                 cell.lblAddressText->text(),
                 cell.lblStatuss->text(),
                 cell.lblServiceHub->text(),
                 cell.lblCollectedCount->text(),
                 cell.lblTotalOrderCount->text(),
                 !cell.lblServiceHub->isHidden(),
                 !cell.btnClientTransfer->isHidden(),
                 !cell.imgClientTransfer->isHidden(),
                 !cell.imageTime->isHidden(),
                 !cell.imgWarningStatus->isHidden(),
                 !cell.viewClientStatusType->isHidden(),
                 !cell.viewCollected->isHidden(),
                 !cell.viewTotalOrder->isHidden(),
                 !cell.btnStatusChanged->isHidden(),
                 !cell.btnDropOFF->isHidden(),
                 imageName(*cell.btnStatusChanged),
                 cell.viewStatuss->backgroundColor()};
}

}  // namespace

// Configures one cell with every part filled, then a second stop with almost nothing in the same
// cell: each part the second stop lacks must be cleared, not left from the first.
TEST(HomeVCRows, ACollectedStopThenAnArrivedOneInTheSameCellShowsOnlyTheSecond) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "5",
                                                    {{"client_name", "Hilltop Care"},
                                                     {"distance", "12.5 km"},
                                                     {"statusname", "Collected"},
                                                     {"servicehub_name", "North Hub"},
                                                     {"clienttransfer", 1},
                                                     {"drawtimepicture", 1},
                                                     {"warningstatus", 1},
                                                     {"client_type_status", 1},
                                                     {"Total_collected", 4},
                                                     {"Total_Orders", 6}})}));
  // Kept as a pointer so the later identity check proves the second row really went through the
  // same cell.
  auto* first = &cellAt(home, 0);
  // Status "5" hides the status button and shows drop-off, and its badge is palette entry 3; all
  // four marks appear because each is sent as the number 1.
  EXPECT_EQ(seen(*first),
            (RowSeen{"Hilltop Care", "12.5 km", "1 Main Street, Springfield", "Collected", "North Hub", "4", "6", true,
                     true, true, true, true, true, true, true, false, true, "", statusPalette[3]}));
  EXPECT_EQ(first->viewClientStatusType->layer().cornerRadius, 6);
  // The numeric counts are stored on the cell besides being shown in the bubbles' labels.
  EXPECT_EQ(first->collectedOrder, 4);
  EXPECT_EQ(first->TotalOrder, 6);

  // The second stop sends the hub as null, the total as text, and none of the four marks, so each
  // of these paths must blank what the first stop set.
  showRows(app, home,
           {stop("2", "4", {{"statusname", "Arrived"}, {"Total_Orders", "6"}, {"servicehub_name", nullptr}})});
  auto& reused = cellAt(home, 0);
  // Asserted rather than expected: if the table handed out a fresh cell, the comparison below
  // would prove nothing about reuse.
  ASSERT_EQ(&reused, first) << "the table hands the same cell out again";
  // Name, distance and address are the ones stop() supplies for id 2; the null hub hides the hub
  // label and empties its text, the missing counts hide both bubbles, and status "4" shows the
  // status button with the ic_arrived image.
  EXPECT_EQ(seen(reused),
            (RowSeen{"Client 2", "2.4 mi", "2 Main Street, Springfield", "Arrived", "", "", "", false, false, false,
                     false, false, false, false, false, true, false, "ic_arrived", statusPalette[3]}));
  EXPECT_EQ(reused.TotalOrder, 0) << "a total sent as text counts as 0";
}

// Runs every status through one reused cell; the order puts each case after a different one, and
// "5" comes twice so that drop-off is seen to return after a row that hid it.
TEST(HomeVCRows, BadgeAndButtonsFollowTheStatusInOneReusedCell) {
  struct Case {
    nlohmann::json status;  // null: no status key
    kit::Color badge;
    bool statusButton;
    const char* image;
    bool dropOff;
  };
  // Mapping under test: "0" palette 0 with an imageless button; "1" and "2" palette 1 with pin;
  // "3" palette 2 with interface; "4" palette 3 with ic_arrived; "5" palette 3 with drop-off only;
  // "7", a missing status and the number 5 fall to palette 4 with nothing, so only string codes
  // are read.
  const Case cases[] = {
      {"5", statusPalette[3], false, "", true},      {"0", statusPalette[0], true, "", false},
      {"1", statusPalette[1], true, "pin", false},   {"5", statusPalette[3], false, "", true},
      {"2", statusPalette[1], true, "pin", false},   {"3", statusPalette[2], true, "interface", false},
      {"7", statusPalette[4], false, "", false},     {"4", statusPalette[3], true, "ic_arrived", false},
      {nullptr, statusPalette[4], false, "", false}, {5, statusPalette[4], false, "", false},
  };
  AppHarness app;
  auto& home = launchDashboard(app);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.dump());
    // The status key in the overrides replaces whatever stop() puts there from its second
    // argument.
    showRows(app, home, {stop("1", "0", {{"status", c.status}})});
    auto& cell = cellAt(home, 0);
    EXPECT_EQ(cell.viewStatuss->backgroundColor(), c.badge);
    EXPECT_EQ(!cell.btnStatusChanged->isHidden(), c.statusButton);
    EXPECT_EQ(imageName(*cell.btnStatusChanged), c.image);
    EXPECT_EQ(!cell.btnDropOFF->isHidden(), c.dropOff);
    // The dashboard keeps the last configured status text, and "" whenever the value is not a
    // string.
    EXPECT_EQ(home.statusCode, c.status.is_string() ? c.status.get<std::string>() : "");
  }
  // Only the status "3" case above can have produced this console line.
  EXPECT_TRUE(app.consoleContains("here is the status code : 3"));
}

TEST(HomeVCRows, MarksAreShownOnlyForTheNumberOne) {
  struct Case {
    nlohmann::json value;
    bool shown;
  };
  // 1.0 counts as the number one, while the text "1", 0, 2 and null all hide every mark.
  const Case cases[] = {{1, true}, {1.0, true}, {0, false}, {2, false}, {"1", false}, {nullptr, false}};
  AppHarness app;
  auto& home = launchDashboard(app);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    showRows(app, home,
             {stop("1", "0",
                   {{"clienttransfer", c.value},
                    {"drawtimepicture", c.value},
                    {"warningstatus", c.value},
                    {"client_type_status", c.value}})});
    auto& cell = cellAt(home, 0);
    EXPECT_EQ(!cell.btnClientTransfer->isHidden(), c.shown);
    EXPECT_EQ(!cell.imgClientTransfer->isHidden(), c.shown);
    EXPECT_EQ(!cell.imageTime->isHidden(), c.shown);
    EXPECT_EQ(!cell.imgWarningStatus->isHidden(), c.shown);
    EXPECT_EQ(!cell.viewClientStatusType->isHidden(), c.shown);
  }
}

// Each row's buttons are tagged with the row index, which is how a tap is tied to its row; the
// target count of 1 shows the action was attached once.
TEST(HomeVCRows, TheRowsButtonsCarryTheRowIndexAndOnlyTheLastRowHidesItsSeparator) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "2"), stop("2", "5"), stop("3", "0")}));
  for (int row = 0; row < 3; ++row) {
    auto& cell = cellAt(home, row);
    EXPECT_EQ(cell.btnContactAction->tag(), row);
    EXPECT_EQ(cell.btnClientTransfer->tag(), row);
    EXPECT_EQ(cell.btnStatusChanged->tag(), row);
    EXPECT_EQ(cell.btnContactAction->targetCount(kit::ControlEvent::touchUpInside), 1u);
    EXPECT_EQ(cell.btnStatusChanged->targetCount(kit::ControlEvent::touchUpInside), 1u);
    EXPECT_EQ(cell.selectionStyle(), kit::TableViewCellSelectionStyle::none);
    EXPECT_EQ(cell.viewOrder->layer().cornerRadius, 10);
    EXPECT_EQ(cell.viewOrder->layer().shadowRadius, 2);
    EXPECT_EQ(cell.viewStatuss->layer().cornerRadius, 6);
    EXPECT_EQ(cell.viewCollected->layer().cornerRadius, cell.viewCollected->frame().height() / 2);
    // The last row's left separator inset equals the cell's width, pushing the separator out of
    // sight; every other row keeps 16.
    EXPECT_EQ(cell.separatorInset().left, row == 2 ? cell.frame().width() : 16) << row;
  }
  // Only row 1 has status "5", the one status that shows drop-off, so its tag is checked there
  // alone.
  EXPECT_EQ(cellAt(home, 1).btnDropOFF->tag(), 1);

  // The list grows: the old last row gets its separator back, wired once however often it was configured.
  showRows(app, home, {stop("1", "2"), stop("2", "5"), stop("3", "0"), stop("4", "0")});
  // Row 2 is no longer last, so the same cell configured again must take the 16-point inset back
  // and still hold one contact target, not two.
  EXPECT_EQ(cellAt(home, 2).separatorInset().left, 16);
  EXPECT_EQ(cellAt(home, 2).btnContactAction->targetCount(kit::ControlEvent::touchUpInside), 1u);
}

// A list element of 42 is not a dictionary; the cell must fall back to the empty row even though
// its previous row had a hub and a collected count.
TEST(HomeVCRows, AnElementThatIsNotADictionaryShowsAnEmptyFallbackRow) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "5", {{"servicehub_name", "Hub"}, {"Total_collected", 2}})}));
  showRows(app, home, {42});
  auto& cell = cellAt(home, 0);
  // The fallback badge is palette entry 4, the same one an unknown status gets.
  EXPECT_EQ(seen(cell), (RowSeen{"", "", "", "", "", "", "", false, false, false, false, false, false, false, false,
                                 false, false, "", statusPalette[4]}));
}

// ---- Swipe actions

TEST(HomeVCRows, SwipeActionsByStatus) {
  struct Case {
    const char* status;
    std::vector<std::string> leading;
  };
  // Only status "0" offers Accept and only "5" offers Service Hub on the leading edge; every other
  // code, including the unknown "9", offers nothing there, while Reject appears on the trailing
  // edge for all of them.
  const Case cases[] = {{"0", {"Accept"}},      {"1", {}}, {"2", {}}, {"3", {}}, {"4", {}},
                        {"5", {"Service Hub"}}, {"9", {}}};
  AppHarness app;
  auto& home = launchDashboard(app);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    showRows(app, home, {stop("1", c.status)});
    auto leading = app.swipe(*home.tblListOrders, 0, kit::SwipeEdge::leading);
    EXPECT_EQ(titlesOf(leading), c.leading);
    // When a status offers no leading action the swipe yields nothing, so the first action is read
    // only when present.
    if (leading) {
      EXPECT_EQ(leading->actions()[0]->backgroundColor(),
                c.leading[0] == "Accept" ? kit::Color::rgb(0, 255, 0) : kit::Color::rgb(85, 155, 225));
      EXPECT_EQ(leading->actions()[0]->style(), kit::ContextualActionStyle::normal);
    }
    auto trailing = app.swipe(*home.tblListOrders, 0, kit::SwipeEdge::trailing);
    EXPECT_EQ(titlesOf(trailing), std::vector<std::string>{"Reject"});
    EXPECT_EQ(trailing->actions()[0]->backgroundColor(), kit::Color::rgb(255, 0, 0));
  }
}

// The id is read from the defaults when the leading actions are built, not at launch, so a value
// stored afterwards is picked up by the next swipe.
TEST(HomeVCRows, BuildingTheLeadingActionsRefreshesTheTechnicianId) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "3")}));
  EXPECT_EQ(home.techID, "");
  app.defaults().setString(SessionKey::techUserId, "8");
  app.swipe(*home.tblListOrders, 0, kit::SwipeEdge::leading);
  EXPECT_EQ(home.techID, "8");
}

// Row 1 has status "0" and id 2, so accepting it stores "2" both in the defaults and on the
// dashboard, records status "0", sets the accept pop-up mode to "3" and adds a PopUpVC as the
// dashboard's only child.
TEST(HomeVCRows, AcceptOpensTheClientAcceptancePopUpForTheSwipedRow) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "2"), stop("2", "0")}));
  app.swipe(*home.tblListOrders, 1, kit::SwipeEdge::leading);
  app.tapSwipeAction(*home.tblListOrders, "Accept");
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::clientId), "2");
  EXPECT_EQ(home.Client_ID, "2");
  EXPECT_EQ(home.statusCode, "0");
  EXPECT_EQ(popUpAcceptClient, "3");
  ASSERT_EQ(home.children().size(), 1u);
  EXPECT_STREQ(home.children()[0]->className(), "PopUpVC");
  EXPECT_EQ(home.tblListOrders->lastSwipeActionPerformed(), true);
}

// Reject uses the swiped row's id: "1" for row 0, then "" for a row whose client_id is null; the
// rejection pop-up mode is "4".
TEST(HomeVCRows, RejectOpensTheClientRejectionForAnyRowAndStoresAnEmptyIdForARowWithout) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "5"), stop("2", "3", {{"client_id", nullptr}})}));
  app.swipe(*home.tblListOrders, 0, kit::SwipeEdge::trailing);
  app.tapSwipeAction(*home.tblListOrders, "Reject");
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::clientId), "1");
  EXPECT_EQ(popUpRejectClient, "4");
  // The rejection pop-up asks for its reasons; answering with an empty list leaves no request
  // pending.
  app.nextRequest("reject_reasons").reply({{"status", "OK"}, {"reasonlist", nlohmann::json::array()}});
  // Held as a PopUpVC so its cancel button can be tapped and its identity compared with the second
  // pop-up.
  auto first = std::dynamic_pointer_cast<PopUpVC>(home.children().back());
  ASSERT_NE(first, nullptr);
  app.tap(*first->btnCancel);
  // A quarter-second lets the cancel run to its end, after which the dashboard reloads and the
  // next line answers that reload.
  app.advance(0.25);
  app.nextRequest("dashboardorders").reply(dashboard({stop("1", "5"), stop("2", "3", {{"client_id", nullptr}})}));

  app.swipe(*home.tblListOrders, 1, kit::SwipeEdge::trailing);
  app.tapSwipeAction(*home.tblListOrders, "Reject");
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::clientId), "");
  ASSERT_FALSE(home.children().empty());
  EXPECT_NE(home.children().back(), first) << "a second rejection pop-up opens";
  // The second pop-up also asks for reasons; answering it leaves nothing outstanding when the
  // harness ends.
  app.nextRequest("reject_reasons").reply({{"status", "OK"}, {"reasonlist", nlohmann::json::array()}});
}

// Shortening dataArray while row 1's actions stand open leaves that index past the end: tapping
// Reject must open nothing and report the action as not performed.
TEST(HomeVCRows, ARejectTappedAfterTheListShrankDoesNothing) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "0"), stop("2", "0")}));
  app.swipe(*home.tblListOrders, 1, kit::SwipeEdge::trailing);
  home.dataArray.pop_back();  // the list was reloaded shorter while the row stood open
  app.tapSwipeAction(*home.tblListOrders, "Reject");
  EXPECT_TRUE(home.children().empty());
  EXPECT_EQ(home.tblListOrders->lastSwipeActionPerformed(), false);
}

// Another laboratory's longer texts in every part of a row: each shows whole, shrinks within what
// stays readable, or is cut where the row declares it, with "…".
TEST(HomeVCRows, LongTextsInEveryScriptFitTheRowOrEndInAnEllipsis) {
  AppHarness app;
  auto& home = launchDashboard(app);
  nlohmann::json rows = nlohmann::json::array();
  int id = 1;
  // Each entry pairs a script with a long name; the name fills every text part of one row, with
  // large counts and a four-digit distance.
  for (const auto& [script, name] : testsupport::longNames()) {
    rows.push_back(stop(std::to_string(id++), "5",
                        {{"client_name", name},
                         {"address", name},
                         {"statusname", "Delivered · " + name},
                         {"servicehub_name", name},
                         {"distance", "1,284.6 mi"},
                         {"clienttransfer", 1},
                         {"drawtimepicture", 1},
                         {"warningstatus", 1},
                         {"client_type_status", 1},
                         {"Total_collected", 12},
                         {"Total_Orders", 148}}));
  }
  // A last row whose status alone is long, in accented Latin text, so truncation is checked
  // without the other parts also being long.
  rows.push_back(stop("9", "5", {{"statusname", "Delivered · Saint-Éloi Pathology & Co."}}));
  showRows(app, home, rows);
  // Each row is scrolled to the top before checkLayout, so that row's cell is on screen while the
  // layout is checked.
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    home.tblListOrders->scrollToRowAtIndexPath(kit::IndexPath::forRow(row, 0), kit::TableViewScrollPosition::top,
                                               false);
    app.checkLayout();
    const std::string status = cellAt(home, row).lblStatuss->displayedText();
    // The status must keep its "Delivered" start and end in "…", so the label is cut at its end
    // and not elsewhere.
    EXPECT_TRUE(status.starts_with("Delivered") && status.ends_with("…")) << status;
  }
}
