// The message screen's two families: what each loads, how the list shows a load, failed loads,
// and opening a thread.

#include <gtest/gtest.h>

#include <algorithm>

#include "messaging/MessageFixture.h"
#include "messaging/MessageListVC.h"
#include "ui/LayerProperties.h"

using namespace messagetest;

namespace {

// Drives the message screen through the shared MessageScreenTest fixture. Each test opens the
// screen from the side menu or the order list, answers its recorded requests by endpoint, and then
// reads cells, toasts, alerts and the console. A side-menu opening asks for adminlist, servicehub
// and fetchmessages, and only fetchmessages carries a field. An order opening asks for adminlist
// and fetchorderconversation only. A reply lists conversations, each a list of records, and each
// table row shows only the first record of its conversation.
class MessageVCTest : public MessageScreenTest {};

TEST_F(MessageVCTest, GeneralThreadsLoadTheirListsAndShowTheFirstRecordOfEachConversation) {
  auto& screen = open(kSideMenu);
  EXPECT_EQ(screen.headingTitleLabel->text(), "Messsage");
  ASSERT_EQ(app.requests().size(), 3u);
  EXPECT_EQ(app.requests()[0].endpoint(), "adminlist");
  EXPECT_EQ(app.requests()[1].endpoint(), "servicehub");
  EXPECT_EQ(app.requests()[2].endpoint(), "fetchmessages");
  EXPECT_EQ(app.requests()[0].body(), "");
  EXPECT_EQ(app.requests()[1].body(), "");
  EXPECT_EQ(app.requests()[2].body(), "tech_id=7");

  app.nextRequest("adminlist").reply(adminsReply());
  app.nextRequest("servicehub").reply(hubsReply());
  // Three conversations give three rows. The second record of 501 has a bad datetime that never
  // shows, because only first records are read. The null receiver_name of 502 shows as empty. 503
  // sends message_id and subject as numbers, so its cell shows the bare label prefix and an empty
  // subject. Values that are not overridden come from generalRecord's defaults, as the expected
  // rows show.
  app.nextRequest("fetchmessages")
      .reply(
          messagesReply({{generalRecord("501", "Supplies"), generalRecord("501", "Re: Supplies", {{"datetime", "x"}})},
                         {generalRecord("502", "Route", {{"datetime", "2021-03-05"}, {"receiver_name", nullptr}})},
                         {generalRecord("503", "Odd", {{"message_id", 503}, {"subject", 9}})}}));
  // A loaded list gives a 0.8-second centred toast and leaves no overlay running.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Messages found", 0.8, kit::ToastPosition::centre}));
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_TRUE(app.consoleContains(R"("message_id":"501")")) << "the reply is printed";
  ASSERT_EQ(screen.tblMessageList->numberOfRowsInSection(0), 3);

  struct Row {
    const char* id;
    const char* subject;
    const char* receiver;
    const char* date;
  };
  const Row expected[] = {{"Message Id: 501", "Supplies", "Office Admin", "2021-03-04"},
                          {"Message Id: 502", "Route", "", "2021-03-05"},
                          {"Message Id: ", "", "Office Admin", "2021-03-04"}};
  for (int row = 0; row < 3; ++row) {
    auto cell = cellAt(screen, row);
    EXPECT_EQ(cell->lblMessageDays->text(), expected[row].id) << row;
    EXPECT_EQ(cell->lblMessage->text(), expected[row].subject) << row;
    EXPECT_EQ(cell->lblReceiverMessage->text(), expected[row].receiver) << row;
    EXPECT_EQ(cell->lblDate->text(), expected[row].date) << row;
    EXPECT_EQ(cornerRadius(*cell->viewMessage), 3);
    EXPECT_EQ(shadowRadius(*cell->viewMessage), 1);
    // Only the last row goes without a separator line.
    EXPECT_EQ(cell->separatorInset().left, row == 2 ? cell->bounds().width() : 16) << row;
    EXPECT_EQ(cell->selectionStyle(), kit::TableViewCellSelectionStyle::none);
  }
}

// Loops within one fixture. The reference ORD-808 becomes the heading, and an empty reference
// falls back to Message. Both passes still send order_id=808, so the id in the body does not come
// from the reference text.
TEST_F(MessageVCTest, AnOrdersConversationsLoadWithTheOrderAndTheHeadingIsItsReference) {
  for (const auto& [ref, heading] : {std::pair{"ORD-808", "ORD-808"}, std::pair{"", "Message"}}) {
    Opening opening = kFromOrderList;
    opening.orderRef = ref;
    auto& screen = open(opening);
    EXPECT_EQ(screen.headingTitleLabel->text(), heading);
    EXPECT_TRUE(app.requests("servicehub").empty()) << "no supply alert for an order";
    app.nextRequest("adminlist").reply(adminsReply());
    auto load = app.nextRequest("fetchorderconversation");
    EXPECT_EQ(load.body(), "tech_id=7&order_id=808");
    EXPECT_TRUE(app.consoleContains("tech_id=7&order_id=808"));
    // Conversation 91 sends conversation_id as a number, so its row shows only the label prefix,
    // as message_id does on the general list.
    load.reply(messagesReply({{orderRecord("90", "Tube type"), orderRecord("90", "Re")},
                              {orderRecord("91", "Number id", {{"conversation_id", 91}})}}));
    EXPECT_EQ(cellAt(screen, 0)->lblMessageDays->text(), "Message Id: 90");
    EXPECT_EQ(cellAt(screen, 0)->lblMessage->text(), "Tube type");
    EXPECT_EQ(cellAt(screen, 0)->lblDate->text(), "2021-05-06");
    EXPECT_EQ(cellAt(screen, 1)->lblMessageDays->text(), "Message Id: ");
    // Leaving the screen before the next pass makes the second iteration open a fresh screen.
    app.navigation()->popViewController(false);
    app.settle();
  }
}

// Popping back to the screen reloads it, and that load is answered with FAIL. std::count below
// looks at every toast seen, so exactly two copies of the failure toast must appear.
TEST_F(MessageVCTest, AFailedLoadKeepsTheRowsAndShowsItsMessageTwiceAndAnOKWithoutListEmptiesIt) {
  auto& screen = openLoaded(kSideMenu, {{generalRecord("501", "Supplies")}, {generalRecord("502", "Route")}});
  app.navigation()->pushViewController(kit::ViewController::make<kit::ViewController>(), false);
  app.navigation()->popViewController(false);
  app.settle();
  app.nextRequest("fetchmessages").reply({{"status", "FAIL"}, {"message", "Try later"}});
  EXPECT_EQ(screen.tblMessageList->numberOfRowsInSection(0), 2);
  const ToastSeen failure{"Try later", 0.8, kit::ToastPosition::centre};
  EXPECT_EQ(std::count(app.toasts().begin(), app.toasts().end(), failure), 2);

  // Transport failures and unreadable replies change nothing either.
  screen.postFetchMessages("7");
  app.nextRequest("fetchmessages").failTransport();
  screen.postFetchMessages("7");
  app.nextRequest("fetchmessages").replyRaw("<html>502</html>");
  EXPECT_EQ(screen.tblMessageList->numberOfRowsInSection(0), 2);

  screen.postFetchMessages("7");
  // An OK reply with no list empties the table, while the failures above all keep both rows.
  app.nextRequest("fetchmessages").reply({{"status", "OK"}, {"message", "Nothing"}});
  EXPECT_EQ(screen.tblMessageList->numberOfRowsInSection(0), 0);
}

TEST_F(MessageVCTest, ARowOpensItsThreadAndComingBackLoadsTheListAgain) {
  // The second element is plain text, not a conversation. Selecting row 0 hands the thread the
  // order screen type, order id 808 and the full record list of the conversation, not just its
  // first record.
  auto& screen = openLoaded(kFromOrderList, {{orderRecord("90", "Tube"), orderRecord("90", "Re")}, "not a list"});
  app.selectRow(*screen.tblMessageList, 0);
  auto& thread = app.top<MessageListVC>();
  EXPECT_EQ(thread.screenType, "order");
  EXPECT_EQ(thread.orderID, "808");
  EXPECT_EQ(thread.messageDataArray, json::array({orderRecord("90", "Tube"), orderRecord("90", "Re")}));

  app.navigation()->popViewController(false);
  app.settle();
  // Two loads are counted: one from the first opening and one from coming back.
  EXPECT_EQ(app.requests("fetchorderconversation").size(), 2u);
  app.nextRequest("fetchorderconversation").reply(messagesReply({{orderRecord("90", "Tube")}, "not a list"}));

  // An element that is not a conversation opens an empty thread.
  app.selectRow(*screen.tblMessageList, 1);
  EXPECT_EQ(app.top<MessageListVC>().messageDataArray, json::array());
}

// Offline, loading stops at the alert and no request is recorded. After OK, the add and recipient
// buttons still find an empty admin list, because no adminlist reply ever arrived.
TEST_F(MessageVCTest, OfflineEveryLoadShowsTheNoConnectionAlertAndTheListsStayEmpty) {
  app.setOnline(false);
  auto& screen = open(kSideMenu);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  EXPECT_TRUE(app.requests().empty());
  EXPECT_EQ(screen.tblMessageList->numberOfRowsInSection(0), 0);
  app.tapAlertAction("OK");
  app.tap(*screen.btnAddMessage);
  app.tap(*screen.selectRecButton);
  EXPECT_EQ(screen.adminListTableView->numberOfRowsInSection(0), 0);
}

}  // namespace
