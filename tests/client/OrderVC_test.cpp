// The order list: its request and reply, the rows, pull to refresh, and what the row buttons
// and a row selection open.

#include <gtest/gtest.h>

#include <functional>

#include "client/ClientVC.h"
#include "client/OrderVCFixture.h"
#include "kit/ui/Application.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"

using namespace ordertest;

namespace {

// Each test builds its own OrderScreens, so state from one test does not carry into the next.
class OrderVCTest : public ::testing::Test, protected OrderScreens {};

// The order list takes client_id "32" and patient_id "P-7" from the selected "patientslist" row,
// not the client screen's selected_patient "31". The contact comes from the client screen's
// contactsPerson.
TEST_F(OrderVCTest, TheClientScreenOpensTheOrdersOfTheTappedPatient) {
  auto client = kit::Storyboard::named("Main").instantiate<ClientVC>("ClientVC");
  ASSERT_TRUE(client);
  client->selected_patient = "31";
  client->contactsPerson = "555-0142";
  app.navigation()->pushViewController(client, false);
  app.settle();
  app.nextRequest("patientslist")
      .reply({{"status", "OK"},
              {"message", "Patients"},
              {"client_name", "Sunrise Care"},
              {"Order_Details",
               {{{"patient_name", "Ana Lima"},
                 {"status", "4"},
                 {"order_type", 1},
                 {"client_id", "32"},
                 {"patient_id", "P-7"},
                 {"order_id", 55}}}}});
  app.selectRow(*client->tblClientList, 0);

  auto& list = app.top<OrderVC>();
  EXPECT_EQ(list.selected_client, "32");
  EXPECT_EQ(list.patient_ID, "P-7");
  EXPECT_EQ(list.contactss, "555-0142");
  // Every list request, however many were sent, carries the row's ids after tech_id "7" from
  // sign-in.
  for (const auto& request : app.requests("patientsorderrecords")) {
    EXPECT_EQ(request.body(), "tech_id=7&client_id=32&patient_id=P-7");
  }
  app.nextRequest("patientsorderrecords").reply(orders({order(55, "ORD-55")}));
  app.nextRequest("patientsorderrecords").reply(orders({order(55, "ORD-55")}));
  EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"ORD-55"}));
}

// Loading and appearing each send a request. The overlay keeps running until both are answered,
// and the table's refresh control is the screen's own, titled "Pull to refresh".
TEST_F(OrderVCTest, AsksTwiceOnFirstDisplayWithTheFieldsInOrder) {
  auto& list = openOrders("31", "501");
  auto requests = app.requests("patientsorderrecords");
  ASSERT_EQ(requests.size(), 2u) << "once on loading, once on appearing";
  for (const auto& request : requests) {
    EXPECT_EQ(request.fieldNames(), (std::vector<std::string>{"tech_id", "client_id", "patient_id"}));
    EXPECT_EQ(request.body(), "tech_id=7&client_id=31&patient_id=501");
  }
  EXPECT_TRUE(app.overlayRunning());
  ASSERT_EQ(list.tblOrderList->refreshControl(), list.refreshControl);
  EXPECT_EQ(list.refreshControl->attributedTitle()->text, "Pull to refresh");

  app.nextRequest("patientsorderrecords").reply(orders({order(55, "ORD-55")}));
  app.nextRequest("patientsorderrecords").reply(orders({order(55, "ORD-55")}));
  EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"ORD-55"}));
  EXPECT_FALSE(app.overlayRunning());
}

// Each case builds its own OrderScreens so the changed default stays in that case. Either an empty
// client id or a technician id stored as a number stops every request, the pull included, and the
// spinner still stops.
TEST(OrderVC, WithoutAClientOrATechnicianNothingIsEverSent) {
  struct Case {
    const char* name;
    std::string client;
    bool techStored;
  };
  const Case cases[] = {{"no client", "", true}, {"no technician id", "31", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrderScreens screens;
    // Overwrites the "7" stored at sign-in with the integer 7.
    if (!c.techStored) screens.app.defaults().setObject(SessionKey::techUserId, 7);  // not text
    auto& list = screens.openOrders(c.client);
    screens.app.pullToRefresh(*list.tblOrderList);
    EXPECT_TRUE(screens.app.requests().empty());
    EXPECT_FALSE(list.refreshControl->isRefreshing()) << "a pull that asks nothing stops spinning";
  }
}

// The title comes from the reply's top-level patient_name and the toast from its message, shown
// for 0.8 s in the centre. The second row's three buttons carry tag 1, its row index, and its cell
// gets the rounded, shadowed views checked below.
TEST_F(OrderVCTest, AnOkReplyShowsTheRowsTheTitleAndTheMessage) {
  auto& list = openOrdersWith(orders({order(55, "ORD-55"), order(56, "ORD-56",
                                                                 {{"statusname", "Collected"},
                                                                  {"patient_name", "Ana L."},
                                                                  {"service_date", "2026-01-02"},
                                                                  {"labtestcode", "TSH"}})},
                                     "Ana Lima"));
  EXPECT_EQ(list.lblTitleName->text(), "Ana Lima");
  EXPECT_EQ(list.lblNoDataFound->text(), "");
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Orders found", 0.8, kit::ToastPosition::centre}));
  auto& second = orderCellAt(list, 1);
  EXPECT_EQ(second.lblOrderName->text(), "ORD-56");
  EXPECT_EQ(second.lblStatus->text(), "Collected");
  EXPECT_EQ(second.lblName->text(), "Ana L.");
  EXPECT_EQ(second.lblDate->text(), "2026-01-02");
  EXPECT_EQ(second.lblLabTestCode->text(), "TSH");
  for (const auto* button : {second.btnMsg.get(), second.btnPhone.get(), second.btnShowDetail.get()}) {
    EXPECT_EQ(button->tag(), 1);
  }
  EXPECT_EQ(second.selectionStyle(), kit::TableViewCellSelectionStyle::none);
  EXPECT_EQ(second.viewFirst->layer().cornerRadius, 5);
  EXPECT_EQ(second.viewFirst->layer().shadowColor, kit::Color::gray());
  EXPECT_EQ(second.viewFirst->layer().shadowRadius, 1);
  EXPECT_EQ(second.viewSecond->layer().shadowColor, kit::Color::darkGray());
  EXPECT_EQ(second.viewSecond->layer().shadowRadius, 2);
  EXPECT_EQ(second.viewSecond->layer().shadowOpacity, 1.0);
}

// The room label shows only for a text room, prefixed " Room: ". The time shows only when
// drawtimepicture is the integer 1, and a null drawtime gives "". The warning shows only for the
// integer 1. The first row turns on all three, so each case checks that a reused cell turns them
// off again.
TEST_F(OrderVCTest, RoomTimeAndWarningFollowEachRow) {
  struct Case {
    const char* name;
    nlohmann::json extra;
    std::optional<std::string> room;  // the room label's text when shown
    std::optional<std::string> time;  // the time label's text when shown
    bool warning;
  };
  const Case cases[] = {
      {"plain", {}, std::nullopt, std::nullopt, false},
      {"room 12B", {{"room", "12B"}}, " Room: 12B", std::nullopt, false},
      {"room not text", {{"room", 12}}, std::nullopt, std::nullopt, false},
      {"draw time", {{"drawtimepicture", 1}}, std::nullopt, "09:30", false},
      {"draw time missing", {{"drawtimepicture", 1}, {"drawtime", nullptr}}, std::nullopt, "", false},
      {"draw time flag as text", {{"drawtimepicture", "1"}}, std::nullopt, std::nullopt, false},
      {"warning", {{"warningstatus", 1}}, std::nullopt, std::nullopt, true},
      {"warning 2", {{"warningstatus", 2}}, std::nullopt, std::nullopt, false},
  };
  // One list, so the cells of the earlier rows are the reused ones of the later reloads.
  auto& list = openOrdersWith(orders({order(1, "A", {{"room", "9"}, {"drawtimepicture", 1}, {"warningstatus", 1}})}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the single row through a refresh, so row 0 reuses the cell of the case
    // before.
    app.pullToRefresh(*list.tblOrderList);
    app.nextRequest("patientsorderrecords").reply(orders({order(2, "B", c.extra)}));
    auto& cell = orderCellAt(list, 0);
    EXPECT_EQ(cell.lblRoom->isHidden(), !c.room.has_value());
    if (c.room) {
      EXPECT_EQ(cell.lblRoom->text(), *c.room);
    }
    EXPECT_EQ(cell.lblTime->isHidden(), !c.time.has_value());
    EXPECT_EQ(cell.imgTime->isHidden(), !c.time.has_value());
    if (c.time) {
      EXPECT_EQ(cell.lblTime->text(), *c.time);
    }
    EXPECT_EQ(cell.imgWarningStatus->isHidden(), !c.warning);
    EXPECT_TRUE(cell.btnPrint->isHidden()) << "the row's print button has no action";
  }
}

// The last row's separator inset equals the cell width, which hides it; other rows use 16. After
// the refresh the old last cell comes back at row 1 and must be reset to 16.
TEST_F(OrderVCTest, OnlyTheLastRowHidesItsSeparatorAlsoAfterReuse) {
  auto& list = openOrdersWith(orders({order(1, "A"), order(2, "B")}));
  EXPECT_EQ(orderCellAt(list, 0).separatorInset().left, 16);
  EXPECT_EQ(orderCellAt(list, 1).separatorInset().left, orderCellAt(list, 1).bounds().width());

  app.pullToRefresh(*list.tblOrderList);
  app.nextRequest("patientsorderrecords").reply(orders({order(2, "B"), order(1, "A"), order(3, "C")}));
  EXPECT_EQ(orderCellAt(list, 0).separatorInset().left, 16);
  EXPECT_EQ(orderCellAt(list, 1).separatorInset().left, 16) << "the reused last cell gets its separator back";
  EXPECT_EQ(orderCellAt(list, 2).separatorInset().left, orderCellAt(list, 2).bounds().width());
}

// A non-OK reply leaves the earlier rows in place and sets the empty label, with the server's
// message toasted twice.
TEST_F(OrderVCTest, AFailureAfterASuccessKeepsTheRowsUnderNoRecordsFound) {
  auto& list = openOrdersWith(orders({order(1, "A"), order(2, "B")}));
  app.pullToRefresh(*list.tblOrderList);
  app.nextRequest("patientsorderrecords").reply({{"status", "FAIL"}, {"message", "No orders"}});

  EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(list.lblNoDataFound->text(), "No Records found");
  const ToastSeen failure{"No orders", 0.8, kit::ToastPosition::centre};
  ASSERT_GE(app.toasts().size(), 2u);
  EXPECT_EQ(app.toasts()[app.toasts().size() - 2], failure);
  EXPECT_EQ(app.toasts().back(), failure) << "the failure message shows twice";
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_FALSE(list.refreshControl->isRefreshing());
}

// An OK reply without "Order_Details" empties the rows, and without "patient_name" it blanks the
// title. Entries that are not objects (1 and "C") are dropped.
TEST_F(OrderVCTest, AnOkReplyWithoutAListEmptiesItAndKeepsOnlyObjectRows) {
  auto& list = openOrdersWith(orders({order(1, "A")}));
  app.pullToRefresh(*list.tblOrderList);
  app.nextRequest("patientsorderrecords").reply({{"status", "OK"}, {"message", "x"}});
  EXPECT_EQ(list.tblOrderList->numberOfRowsInSection(0), 0);
  EXPECT_EQ(list.lblTitleName->text(), "");

  app.pullToRefresh(*list.tblOrderList);
  app.nextRequest("patientsorderrecords").reply(orders({1, order(2, "B"), "C"}));
  EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"B"}));
}

// Every way a request can end stops the pull-to-refresh spinner.
TEST(OrderVC, EveryFinishedRequestEndsPullToRefresh) {
  // Each case starts a fresh list holding "A", then pulls and ends the request one way. The
  // spinner and overlay must always stop, and "A" must always remain. Only a non-OK status or a
  // body that is not JSON sets "No Records found"; a reply with no status leaves the label empty.
  struct Case {
    const char* name;
    std::function<void(AppHarness&)> answer;
    std::string emptyText;
    bool offline = false;
  };
  const Case cases[] = {
      {"ok", [](AppHarness& a) { a.nextRequest("patientsorderrecords").reply(orders({order(1, "A")})); }, ""},
      {"failure",
       [](AppHarness& a) {
         a.nextRequest("patientsorderrecords").reply({{"status", "NO"}});
       },
       "No Records found"},
      {"no status",
       [](AppHarness& a) {
         a.nextRequest("patientsorderrecords").reply({{"message", "?"}});
       },
       ""},
      {"html page", [](AppHarness& a) { a.nextRequest("patientsorderrecords").replyRaw("<html>502</html>"); },
       "No Records found"},
      {"transport failure", [](AppHarness& a) { a.nextRequest("patientsorderrecords").failTransport(); }, ""},
      {"offline",
       [](AppHarness& a) {
         // Offline, the pull sends nothing and shows only this alert, so the check sits in the
         // answer step.
         EXPECT_EQ(a.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
       },
       "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrderScreens screens;
    auto& list = screens.openOrdersWith(orders({order(1, "A")}));
    // Applied after the first load, so only the pull runs offline.
    screens.app.setOnline(!c.offline);
    screens.app.pullToRefresh(*list.tblOrderList);
    c.answer(screens.app);
    EXPECT_FALSE(list.refreshControl->isRefreshing());
    EXPECT_FALSE(screens.app.overlayRunning());
    EXPECT_EQ(list.lblNoDataFound->text(), c.emptyText);
    EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"A"}));
  }
}

// The phone is percent-encoded into the tel URL. The raw number is kept in contactss and the row
// index in selectedClicked.
TEST_F(OrderVCTest, ThePhoneButtonCallsThePatientOfThatRow) {
  auto& list = openOrdersWith(orders({order(1, "A", {{"patient_phone", "555 0100&x=1"}})}));
  app.tap(*orderCellAt(list, 0).btnPhone);
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://555%200100%26x%3D1"}))
      << "the server's text cannot change what the link is";
  EXPECT_EQ(list.contactss, "555 0100&x=1");
  EXPECT_EQ(list.selectedClicked, 0);
}

// A null phone raises the alert and clears contactss. A number the opener refuses is only logged,
// with no alert.
TEST_F(OrderVCTest, AMissingPhoneSaysSoAndAPhoneThatCannotBeCalledOnlyLogs) {
  auto& list = openOrdersWith(orders({order(1, "A", {{"patient_phone", nullptr}}), order(2, "B")}));
  app.tap(*orderCellAt(list, 0).btnPhone);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Message", "Dont have Contact Number", {"ok"}}));
  EXPECT_EQ(list.contactss, "");
  app.tapAlertAction("ok");
  EXPECT_TRUE(app.openedURLs().empty());

  // An opener that returns false makes every URL fail to open.
  kit::Application::shared().setOpener({[](const std::string&) { return false; }, {}});
  app.tap(*orderCellAt(list, 1).btnPhone);
  EXPECT_TRUE(app.consoleContains("contact pad Not Open"));
  EXPECT_FALSE(app.alertSeen().has_value());
}

// messageOpenedFrom starts at "1" so the test shows the button resets it to "0". MessageVC gets
// the type "order", the id as text and the code.
TEST_F(OrderVCTest, TheMessageButtonOpensTheOrdersConversation) {
  auto& list = openOrdersWith(orders({order(1, "A"), order(56, "ORD-56")}));
  messageOpenedFrom = "1";
  app.tap(*orderCellAt(list, 1).btnMsg);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC", "MessageVC"}));
  EXPECT_EQ(conversationOf(app.topController()), (ConversationSeen{"order", "56", "ORD-56"}));
  EXPECT_EQ(messageOpenedFrom, "0");
  EXPECT_EQ(list.selectedClicked, 1);
  app.allowUnansweredRequests();  // the message screen's own loads
}

// A null or text order_id makes all three actions do nothing. statusChangeTargetId is preset to 9
// so any write to it would show.
TEST_F(OrderVCTest, ARowWithoutAnOrderIdOpensNothing) {
  auto& list = openOrdersWith(orders({order(1, "A", {{"order_id", nullptr}}), order(2, "B", {{"order_id", "2"}})}));
  statusChangeTargetId = 9;
  for (int row : {0, 1}) {
    app.tap(*orderCellAt(list, row).btnMsg);
    app.selectRow(*list.tblOrderList, row);
    app.tap(*orderCellAt(list, row).btnShowDetail);
  }
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC"}));
  EXPECT_EQ(statusChangeTargetId, 9);
}

// Selecting a row hands the detail the id as text and the code, sets both shared ids, and sends
// tech_id and order_id.
TEST_F(OrderVCTest, SelectingARowOpensItsDetailAndHandsOverTheOrder) {
  auto& list = openOrdersWith(orders({order(1, "A"), order(55, "ORD-55")}));
  auto& detail = selectOrder(list, 1);
  EXPECT_EQ(detail.selected_order, "55");
  EXPECT_EQ(detail.orderRef, "ORD-55");
  EXPECT_EQ(selectedOrderIdText, "55");
  EXPECT_EQ(statusChangeTargetId, 55);
  EXPECT_EQ(app.nextRequest("order_records_details").body(), "tech_id=7&order_id=55");
  app.reply(details("4"));
}

// A null order code reaches the detail as an empty orderRef.
TEST_F(OrderVCTest, TheDetailButtonOpensTheDetailOfItsRow) {
  auto& list = openOrdersWith(orders({order(1, "A"), order(2, "B", {{"order_code", nullptr}})}));
  app.tap(*orderCellAt(list, 1).btnShowDetail);
  auto& detail = app.top<OrderDetailVC>();
  EXPECT_EQ(list.selectedClicked, 1);
  EXPECT_EQ(detail.selected_order, "2");
  EXPECT_EQ(detail.orderRef, "");
  app.nextRequest("order_records_details").reply(details("4"));
}

// Returning from the detail sends one new list request, whose reply updates the row, and leaves
// nothing unanswered.
TEST_F(OrderVCTest, ComingBackFromTheDetailAsksForTheListAgain) {
  auto& list = openOrdersWith(orders({order(55, "ORD-55")}));
  auto& detail = selectOrder(list, 0);
  app.nextRequest("order_records_details").reply(details("4"));
  app.tap(*detail.btnBack);
  EXPECT_TRUE(app.topIs<OrderVC>());
  app.nextRequest("patientsorderrecords").reply(orders({order(55, "ORD-55", {{"statusname", "Collected"}})}));
  EXPECT_EQ(orderCellAt(list, 0).lblStatus->text(), "Collected");
  EXPECT_EQ(app.unansweredRequestCount(), 0u);
}

// The search button leaves the stack unchanged, while back pops the list and leaves only the
// dashboard.
TEST_F(OrderVCTest, TheBackButtonLeavesAndTheSearchButtonDoesNothing) {
  auto& list = openOrdersWith(orders({order(1, "A")}));
  app.tap(*list.btnSearch);
  EXPECT_TRUE(app.topIs<OrderVC>());
  app.tap(*list.btnBack);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC"}));
}

// Attaching a printer alone leaves isConnected false; it is copied only when
// connectionStatusChanged runs.
TEST_F(OrderVCTest, TheConnectionFlagIsCopiedFromThePrinterManager) {
  auto& list = openOrdersWith(orders({order(1, "A")}));
  attachPrinter();
  EXPECT_FALSE(list.isConnected);
  list.connectionStatusChanged();
  EXPECT_TRUE(list.isConnected);
}

}  // namespace
