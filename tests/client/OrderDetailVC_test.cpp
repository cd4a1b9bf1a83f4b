// The order detail: its request, what a reply shows (labels, action buttons, lab tests and
// progress notes), the two tables' heights, and failures.

#include <gtest/gtest.h>

#include "client/OrderDetailAllButtonCell.h"
#include "client/OrderDetailAssignCell.h"
#include "client/OrderDetailCell.h"
#include "client/OrderDetailVC+Content.h"
#include "client/OrderVCFixture.h"
#include "kit/foundation/NotificationCenter.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"

using namespace ordertest;

namespace {

// The helpers read what the detail shows through visible cells, so tests call layout() first
// wherever a table's rows must exist.
class OrderDetailVCTest : public ::testing::Test, protected OrderScreens {
 protected:
  // One screen refresh: the tables take their content's height.
  void layout() {
    // A layout pass lets the tables grow to their content. settle() then runs what that pass
    // queued.
    app.window().layoutPass();
    app.settle();
  }

  template <typename Cell>
  Cell& cellAt(kit::TableView& table, int row) {
    // cellForRowAtIndexPath gives only visible cells. A row that did not fit, or a cell of another
    // class, ends the test through the throw.
    auto cell = std::dynamic_pointer_cast<Cell>(table.cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
    if (!cell) {
      ADD_FAILURE() << "row " << row << " has no visible cell";
      throw std::runtime_error("no cell");
    }
    return *cell;
  }

  std::vector<std::string> labTests(OrderDetailVC& detail) {
    std::vector<std::string> shown;
    for (int row = 0; row < detail.tblOrderList->numberOfRowsInSection(0); ++row) {
      auto& cell = cellAt<OrderDetailCell>(*detail.tblOrderList, row);
      // Each lab test is read as its row number, a space, then its name, e.g. "1 CBC".
      shown.push_back(cell.lblNumberCount->text() + " " + cell.lblOrderName->text());
    }
    return shown;
  }

  // Each note as "title|date|message".
  std::vector<std::string> notes(OrderDetailVC& detail) {
    std::vector<std::string> shown;
    for (int row = 0; row < detail.tblAssignmentList->numberOfRowsInSection(0); ++row) {
      auto& cell = cellAt<OrderDetailAssignCell>(*detail.tblAssignmentList, row);
      shown.push_back(cell.lblAssigned->text() + "|" + cell.lblDate->text() + "|" + cell.lblAssignedOrder->text());
    }
    return shown;
  }

  std::vector<std::string> buttons(OrderDetailVC& detail) {
    std::vector<std::string> titles;
    auto& list = *detail.AllCollectionButtonList;
    for (int item = 0; item < list.numberOfItemsInSection(0); ++item) {
      auto cell = std::dynamic_pointer_cast<OrderDetailAllButtonCell>(
          list.cellForItemAtIndexPath(kit::IndexPath::forItem(item, 0)));
      // A cell that is off screen yields a placeholder, so the titles stay index-aligned with
      // TitleArray.
      titles.push_back(cell ? cell->lblText->text() : "(not visible)");
    }
    return titles;
  }

  // A new reply for the shown order, asked for by a rejection.
  void refetchWith(const nlohmann::json& reply) {
    // rejectOrder is the notification that makes the detail ask again while staying on screen.
    kit::NotificationCenter::defaultCenter().post(NotificationName::rejectOrder);
    app.settle();
    app.nextRequest("order_records_details").reply(reply);
  }
};

TEST_F(OrderDetailVCTest, AsksForTheOrderOnceAndListensForTheOrderPopUps) {
  auto& list = openOrdersWith(orders({order(55, "ORD-55")}));
  auto& detail = selectOrder(list, 0);
  auto request = app.nextRequest("order_records_details");
  EXPECT_EQ(request.fieldNames(), (std::vector<std::string>{"tech_id", "order_id"}));
  EXPECT_EQ(request.body(), "tech_id=7&order_id=55");
  // The loading overlay runs from the request until its reply arrives.
  EXPECT_TRUE(app.overlayRunning());
  request.reply(details("4"));
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Order found", 0.8, kit::ToastPosition::centre}));
  // After loading, the detail holds exactly one observer for each pop-up notification.
  EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(NotificationName::orderCollected), 1u);
  EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(NotificationName::rejectOrder), 1u);

  // Coming back from the conversation does not ask again.
  app.tapItem(*detail.AllCollectionButtonList, 1);
  ASSERT_TRUE(conversationOf(app.topController()).has_value());
  app.navigation()->popViewController(false);
  app.settle();
  EXPECT_TRUE(app.topIs<OrderDetailVC>());
  // Returning from the pushed conversation sends no second details request.
  EXPECT_EQ(app.requests("order_records_details").size(), 1u);
  app.allowUnansweredRequests();  // the message screen's own loads
}

TEST_F(OrderDetailVCTest, WithoutATechnicianIdOrAnOrderNothingIsSentButTheScreenStillListens) {
  struct Case {
    const char* name;
    std::string order;
    bool techStored;
  };
  for (const auto& c : {Case{"no technician id", "55", false}, Case{"no order", "", true}}) {
    SCOPED_TRACE(c.name);
    if (c.techStored) {
      // A technician id stored as a number, not a string, counts as no id at all.
      app.defaults().setString(SessionKey::techUserId, "7");
    } else {
      app.defaults().setObject(SessionKey::techUserId, 7);
    }
    // The detail is pushed directly with selected_order set, skipping the list.
    auto detail = kit::Storyboard::named("Main").instantiate<OrderDetailVC>("OrderDetailVC");
    detail->selected_order = c.order;
    app.navigation()->pushViewController(detail, false);
    app.settle();
    EXPECT_TRUE(app.requests("order_records_details").empty());
    // The check is at least one because the detail popped in an earlier pass may still be
    // registered.
    EXPECT_GE(kit::NotificationCenter::defaultCenter().observerCount(NotificationName::rejectOrder), 1u);
    // Even a rejection sends nothing when the id or the order is missing.
    kit::NotificationCenter::defaultCenter().post(NotificationName::rejectOrder);
    app.settle();
    EXPECT_TRUE(app.requests("order_records_details").empty());
    app.navigation()->popViewController(false);
  }
}

TEST_F(OrderDetailVCTest, TheReplyFillsThePatientTheOrderAndItsInformation) {
  auto& detail = openDetailWith(details("4"));
  const std::pair<kit::Label*, std::string> expected[] = {
      {detail.lblName.get(), "Ana Lima"},
      {detail.lblDate.get(), "1950-02-03"},
      {detail.lblGender.get(), "F"},
      {detail.lblContact.get(), "123-45-6789"},
      {detail.lblAddress.get(), "12 Main Street"},
      {detail.lblOrderName.get(), "Sunrise Care"},
      {detail.lblOrderDetail.get(), "ORD-55"},
      {detail.lblOrderDetailDate.get(), "2026-01-01"},
      {detail.lblUrgency.get(), "Routine"},
      {detail.lblService.get(), "Blood draw"},
      {detail.lblFasting.get(), "Yes"},
      {detail.lblNotes.get(), "Left arm"},
      {detail.lblLaboratory.get(), "Central Lab"},
      {detail.lblWarning.get(), "Fragile veins"},
  };
  for (const auto& [label, text] : expected) EXPECT_EQ(label->text(), text);
  // The detail keeps a lowercased copy of the name alongside the label's original case.
  EXPECT_EQ(detail.OrderDetailPatientName, "ana lima");
  // The order code is also written to the shared selectedOrderCode.
  EXPECT_EQ(selectedOrderCode, "ORD-55");
  EXPECT_EQ(detail.statusCollected, "4");
  // The default fixture has no room and no draw-time flag, so all three views start hidden.
  EXPECT_TRUE(detail.lblRoom->isHidden());
  EXPECT_TRUE(detail.lblTime->isHidden());
  EXPECT_TRUE(detail.imgTime->isHidden());
  EXPECT_EQ(detail.viewDetail->layer().cornerRadius, 5);
  EXPECT_EQ(detail.viewDetail->layer().shadowColor, kit::Color::gray());
  EXPECT_EQ(detail.viewDetail->layer().shadowOpacity, 1.0);
  EXPECT_EQ(detail.viewDetail->layer().shadowRadius, 3);
}

TEST_F(OrderDetailVCTest, RoomAndDrawTimeShowOnlyWithTheirValues) {
  struct Case {
    const char* name;
    nlohmann::json patient;  // overrides of Patient_details
    nlohmann::json other;    // overrides of Other_Information
    std::optional<std::string> room, time;
  };
  const Case cases[] = {
      {"room 4", {{"Patient_room", "4"}}, {}, " Room: 4", std::nullopt},
      {"room not text", {{"Patient_room", 4}}, {}, std::nullopt, std::nullopt},
      {"draw time", {}, {{"drawtimepicture", 1}}, std::nullopt, "09:30"},
      {"draw time missing", {}, {{"drawtimepicture", 1}, {"drawtime", nullptr}}, std::nullopt, ""},
      {"draw time flag 0", {}, {{"drawtimepicture", 0}}, std::nullopt, std::nullopt},
      {"empty room again", {{"Patient_room", ""}}, {}, std::nullopt, std::nullopt},
  };
  // One detail is reused across the cases, so later cases also check that a reload hides what an
  // earlier one showed.
  auto& detail = openDetailWith(details("4"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = details("4");
    reply["Patient_details"] = with(reply["Patient_details"], c.patient);
    reply["Other_Information"] = with(reply["Other_Information"], c.other);
    refetchWith(reply);
    // The room shows, prefixed " Room: ", only for non-empty text. A numeric room hides it.
    EXPECT_EQ(detail.lblRoom->isHidden(), !c.room.has_value());
    if (c.room) {
      EXPECT_EQ(detail.lblRoom->text(), *c.room);
    }
    // The time views show only when drawtimepicture is 1. A null drawtime still shows them, with
    // empty text.
    EXPECT_EQ(detail.lblTime->isHidden(), !c.time.has_value());
    EXPECT_EQ(detail.imgTime->isHidden(), !c.time.has_value());
    if (c.time) {
      EXPECT_EQ(detail.lblTime->text(), *c.time);
    }
  }
}

TEST_F(OrderDetailVCTest, TheOrdersStatusChoosesItsButtons) {
  struct Case {
    const char* status;
    std::vector<std::string> titles;
  };
  // Statuses "0", "3" and "1" share Reject and Message. "4" adds Collect and Print. "5" drops
  // Reject and adds Drop Off.
  const Case cases[] = {
      {"0", {"Reject", "Message"}},
      {"3", {"Reject", "Message"}},
      {"4", {"Reject", "Message", "Collect", "Print"}},
      {"5", {"Message", "Drop Off", "Print"}},
      {"1", {"Reject", "Message"}},
  };
  auto& detail = openDetailWith(details("7"));
  // A status outside the table, such as "7", gives no buttons on the first reply.
  EXPECT_TRUE(buttons(detail).empty()) << "an unknown status on the first reply offers nothing";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("status ") + c.status);
    refetchWith(details(c.status));
    EXPECT_EQ(buttons(detail), c.titles);
    EXPECT_EQ(detail.TitleArray, c.titles);
    // Side by side within the screen's width, each title readable on its tile.
    app.checkLayout();
    auto& list = *detail.AllCollectionButtonList;
    for (int item = 0; item < list.numberOfItemsInSection(0); ++item) {
      auto cell = list.cellForItemAtIndexPath(kit::IndexPath::forItem(item, 0));
      ASSERT_TRUE(cell);
      // The tile is converted into the list's coordinates so it can be compared with the list's
      // own bounds.
      const kit::Rect tile = cell->convertRect(cell->bounds(), &list);
      EXPECT_GE(tile.minX(), list.bounds().minX()) << c.titles[size_t(item)];
      EXPECT_LE(tile.maxX(), list.bounds().maxX()) << c.titles[size_t(item)] << " is cut at the edge";
    }
  }
  // On a later reply an unknown status keeps the previous buttons, here those of "1", yet
  // statusCollected still takes "7".
  refetchWith(details("7"));
  EXPECT_EQ(buttons(detail), (std::vector<std::string>{"Reject", "Message"})) << "an unknown status keeps them";
  EXPECT_EQ(detail.statusCollected, "7");
}

TEST_F(OrderDetailVCTest, ButtonsLookAsTheirActionSays) {
  auto& detail = openDetailWith(details("4"));
  struct Look {
    const char* image;
    kit::Color background;
    kit::Color text;
  };
  // Indices follow status "4"'s buttons in order: Reject, Message, Collect, Print.
  const Look looks[] = {{"close", kit::Color::red(), kit::Color::white()},
                        {"messenger", kit::Color::cyan(), kit::Color::black()},
                        {"gestures", kit::Color::systemGroupedBackground(), kit::Color::black()},
                        {"printer", kit::Color::systemGroupedBackground(), kit::Color::black()}};
  for (int item = 0; item < 4; ++item) {
    SCOPED_TRACE(item);
    auto cell = std::dynamic_pointer_cast<OrderDetailAllButtonCell>(
        detail.AllCollectionButtonList->cellForItemAtIndexPath(kit::IndexPath::forItem(item, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->imgView->image()->name, looks[item].image);
    EXPECT_EQ(cell->viewBtn->backgroundColor(), looks[item].background);
    EXPECT_EQ(cell->lblText->textColor(), looks[item].text);
    EXPECT_EQ(cell->viewBtn->layer().cornerRadius, 3);
    EXPECT_EQ(cell->viewBtn->layer().borderWidth, 2);
    EXPECT_EQ(cell->viewBtn->layer().borderColor, kit::Color::lightGray());
  }
}

TEST_F(OrderDetailVCTest, ProgressNotesFollowTheirFixedOrderAndSkipEmptyOnes) {
  auto reply = details("4");
  // Skipped: a "null" message, a "<null>" or empty date, a numeric date, a note that is not an
  // object, and an unknown key. The rest show in the fixed order, titled as below.
  reply["Progress_Notes"] = {{"Orderdelivered_Notes", {{"date", "d8"}, {"message", "delivered"}}},
                             {"Ordercomplete_Notes", {{"date", "d7"}, {"message", "null"}}},
                             {"Orderarrived_Notes", {{"date", "<null>"}, {"message", "arrived"}}},
                             {"OrderEnroute_Notes", {{"date", ""}, {"message", "en route"}}},
                             {"OrderCollected_Notes", {{"date", "d4"}, {"message", "collected"}}},
                             {"Confirmed_Notes", {{"date", 20260101}, {"message", "confirmed"}}},
                             {"Assigned_Notes", "assigned"},
                             {"Accepted_Notes", {{"date", "d1"}, {"message", "accepted"}}},
                             {"Other_Notes", {{"date", "d9"}, {"message", "other"}}}};
  auto& detail = openDetailWith(reply);
  layout();
  const std::vector<std::string> expected = {"Accepted|d1|accepted", "Order Collected|d4|collected",
                                             "Order Delivered|d8|delivered"};
  EXPECT_EQ(notes(detail), expected);

  refetchWith(reply);
  layout();
  // A refetch replaces the notes rather than appending to them.
  EXPECT_EQ(notes(detail), expected) << "a refetch lists each note once";
}

TEST_F(OrderDetailVCTest, LabTestsAreNumberedFromOneOnEveryReply) {
  auto reply = details("4");
  reply["Lab_test"] = {{{"labtest_name", "CBC"}}, {{"labtest_name", 12}}, {{"labtest_name", "TSH"}}};
  auto& detail = openDetailWith(reply);
  layout();
  // A non-text name shows as empty but still takes its number, 2.
  EXPECT_EQ(labTests(detail), (std::vector<std::string>{"1 CBC", "2 ", "3 TSH"}));
  auto& first = cellAt<OrderDetailCell>(*detail.tblOrderList, 0);
  EXPECT_EQ(first.viewCell->layer().cornerRadius, 2);
  EXPECT_EQ(first.viewCell->layer().borderWidth, 2);
  EXPECT_EQ(first.selectionStyle(), kit::TableViewCellSelectionStyle::none);

  reply["Lab_test"] = {{{"labtest_name", "BMP"}}, {{"labtest_name", "CBC"}}, {{"labtest_name", "LIP"}}};
  refetchWith(reply);
  layout();
  // Numbering restarts at 1 on each reply instead of continuing from the last one.
  EXPECT_EQ(labTests(detail), (std::vector<std::string>{"1 BMP", "2 CBC", "3 LIP"}));
}

TEST_F(OrderDetailVCTest, BothTablesAreAsTallAsTheirContent) {
  auto& detail = openDetailWith(details("4"));
  // details("4") holds two notes and two tests. The notes' constraint is set from the reply
  // itself, but the tests' constraint only after a layout pass.
  EXPECT_EQ(detail.tableHeight->constant(), 2 * OrderDetailAssignCell::height) << "notes size at once";
  layout();
  EXPECT_EQ(detail.firstTblHeightContraint->constant(), 2 * OrderDetailCell::height);
  EXPECT_EQ(detail.tblOrderList->frame().height(), 2 * OrderDetailCell::height);
  EXPECT_EQ(detail.tblAssignmentList->frame().height(), 2 * OrderDetailAssignCell::height);
  EXPECT_GT(detail.tblAssignmentList->frame().y(), detail.tblOrderList->frame().maxY());
  EXPECT_GT(detail.scrollView->contentSize().height, detail.tblAssignmentList->frame().maxY());

  auto reply = details("4");
  reply["Lab_test"] = nlohmann::json::array();
  reply["Progress_Notes"] = nlohmann::json::object();
  refetchWith(reply);
  // Empty content zeroes both constraints as soon as the reply is handled, before any layout.
  EXPECT_EQ(detail.firstTblHeightContraint->constant(), 0);
  EXPECT_EQ(detail.tableHeight->constant(), 0);
  layout();
  EXPECT_EQ(detail.firstTblHeightContraint->constant(), 0);
  EXPECT_EQ(detail.tableHeight->constant(), 0);
  EXPECT_EQ(detail.tblOrderList->frame().height(), 0);
}

TEST_F(OrderDetailVCTest, AFailureShowsTheMessageAndKeepsWhatWasShown) {
  auto& detail = openDetailWith(details("4"));
  const size_t toastsBefore = app.toasts().size();
  refetchWith({{"status", "NO"}, {"message", "Order not found"}});
  const ToastSeen failure{"Order not found", 0.8, kit::ToastPosition::centre};
  // One failure reply shows its message as two identical toasts.
  ASSERT_EQ(app.toasts().size(), toastsBefore + 2) << "the failure message shows twice";
  EXPECT_EQ(app.toasts()[toastsBefore], failure);
  EXPECT_EQ(app.toasts()[toastsBefore + 1], failure);
  // A failure stops the overlay and leaves the labels, buttons and shared order code as they were.
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(detail.lblName->text(), "Ana Lima");
  EXPECT_EQ(buttons(detail), (std::vector<std::string>{"Reject", "Message", "Collect", "Print"}));
  EXPECT_EQ(selectedOrderCode, "ORD-55");

  kit::NotificationCenter::defaultCenter().post(NotificationName::rejectOrder);
  app.settle();
  // A body that is not JSON also stops the overlay and leaves the shown content.
  app.nextRequest("order_records_details").replyRaw("<html>502</html>");
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(detail.lblName->text(), "Ana Lima");
}

TEST_F(OrderDetailVCTest, AnOkReplyMissingSectionsShowsThemEmpty) {
  auto& detail = openDetailWith(details("4"));
  // Wrongly typed sections (Lab_test as text, Patient_details as an array) and missing ones are
  // treated alike: as empty.
  refetchWith({{"status", "OK"}, {"message", "partial"}, {"Lab_test", "CBC"}, {"Patient_details", {1, 2}}});
  layout();
  EXPECT_EQ(detail.lblName->text(), "");
  EXPECT_EQ(detail.lblOrderDetail->text(), "");
  EXPECT_EQ(selectedOrderCode, "");
  EXPECT_EQ(detail.tblOrderList->numberOfRowsInSection(0), 0);
  EXPECT_EQ(detail.tblAssignmentList->numberOfRowsInSection(0), 0);
  // A reply without a status keeps the previous buttons.
  EXPECT_EQ(buttons(detail), (std::vector<std::string>{"Reject", "Message", "Collect", "Print"}))
      << "no status: the buttons stay";
}

}  // namespace

TEST(OrderDetailContent, ProgressNoteTextsThatShow) {
  struct Case {
    nlohmann::json value;
    bool shows;
  };
  // Only text counts. The empty string, "null" and "<null>" are rejected by exact match, so "NULL"
  // and a single space show.
  const Case cases[] = {{"2026-01-01", true}, {" ", true},    {"", false},      {"null", false},
                        {"<null>", false},    {"NULL", true}, {nullptr, false}, {7, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(isShowableNoteText(JsonValue(&c.value)), c.shows);
  }
}

TEST(OrderDetailContent, LabTestCodesJoinTheNamesInOrder) {
  EXPECT_EQ(labTestCodes(nlohmann::json::parse(R"([{"labtest_name":"CBC"},{"labtest_name":"BMP"}])")), "CBC,BMP");
  EXPECT_EQ(labTestCodes(nlohmann::json::parse(R"([{"labtest_name":"CBC"}])")), "CBC");
  // An entry with no name leaves an empty slot between commas; an empty array gives an empty
  // string.
  EXPECT_EQ(labTestCodes(nlohmann::json::parse(R"([{"labtest_name":"CBC"},{},{"labtest_name":"TSH"}])")), "CBC,,TSH");
  EXPECT_EQ(labTestCodes(nlohmann::json::array()), "");
}
