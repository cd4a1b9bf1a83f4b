// The order detail's actions: what Collect, Reject, Message, Print and Drop Off open and hand
// over, and what the screen does when an order pop-up reports a change.

#include <gtest/gtest.h>

#include "client/ChangeOrderPopUpVC.h"
#include "client/OrderVCFixture.h"
#include "client/RejectOrderPopUp.h"
#include "kit/foundation/NotificationCenter.h"
#include "model/NotificationNames.h"
#include "model/SharedState.h"

using namespace ordertest;

namespace {

const AlertSeen kNotConnectedAlert{"Alert! Printer Not Connected",
                                   "It seems that your iPhone is not connected to the label printer. Please go to "
                                   "your iPhone's settings, then Bluetooth menu , and make sure that the ZebraZQ610 "
                                   "printer is discovered AND connected. then you can go back and try printing "
                                   "again from Corvane. Thank you!",
                                   {"Ok"}};

// Each test opens the detail through the OrderScreens helpers and drives it through `app`. Shared
// globals such as collectOpenedFrom and statusChangeTargetId are seeded before a tap, so the
// expectations prove the tap overwrote them.
class OrderDetailActionsTest : public ::testing::Test, protected OrderScreens {
 protected:
  // Taps the button titled `title`; fails when the order offers none.
  void tapButton(OrderDetailVC& detail, const std::string& title) {
    // Searches TitleArray by title instead of tapping a fixed item, because which buttons show and
    // in what order depends on the order's status. Status "4", for example, gives Reject, Message,
    // Collect, Print.
    for (size_t item = 0; item < detail.TitleArray.size(); ++item) {
      if (detail.TitleArray[item] == title) {
        // The tap assumes item `item` of TitleArray is the same item in the collection view.
        app.tapItem(*detail.AllCollectionButtonList, static_cast<int>(item));
        return;
      }
    }
    // ADD_FAILURE lets the test go on, so a missing button is reported both here and by the later
    // expectations it breaks.
    ADD_FAILURE() << "no button \"" << title << "\"";
  }

  // The pop-up laid over the detail, checked to lie over the whole screen.
  std::shared_ptr<kit::ViewController> popUpOver(OrderDetailVC& detail) {
    // Returns null when nothing is laid over the detail, so callers assert on the result before
    // casting it.
    if (detail.children().empty()) return nullptr;
    auto popup = detail.children().back();
    // The pop-up is expected to be a child view filling the detail's view, not a presented or
    // pushed screen.
    EXPECT_EQ(popup->view()->superview(), detail.view());
    EXPECT_EQ(popup->view()->frame(), detail.view()->frame());
    return popup;
  }
};

TEST_F(OrderDetailActionsTest, CollectOpensTheCollectionPopUpForTheOrderOfTheList) {
  auto& detail = openDetailWith(details("4"));
  // The seeded "1" and 31 prove the tap wrote "0" and the order id 55 that details("4") carries.
  collectOpenedFrom = "1";
  statusChangeTargetId = 31;  // left by the client screen's collection
  tapButton(detail, "Collect");

  EXPECT_EQ(collectOpenedFrom, "0");
  EXPECT_EQ(statusChangeTargetId, 55);
  // The tap logs its action name to the console.
  EXPECT_TRUE(app.consoleContains("Collect"));
  auto popup = popUpOver(detail);
  ASSERT_TRUE(popup);
  EXPECT_STREQ(popup->className(), "ChangeOrderPopUpVC");
  EXPECT_TRUE(app.topIs<OrderDetailVC>()) << "a pop-up is a child, not a pushed screen";
  auto collect = std::dynamic_pointer_cast<ChangeOrderPopUpVC>(popup);
  ASSERT_TRUE(collect);
  // The pop-up gets the patient name as the reply showed it, not the lowercased copy the detail
  // keeps.
  EXPECT_EQ(collect->patientName, "Ana Lima");
}

// An order id that cannot be read names no order: the id is cleared rather than left to an
// earlier screen's order or client.
TEST_F(OrderDetailActionsTest, CollectWithAnUnreadableOrderIdClearsTheTarget) {
  auto& detail = openDetailWith(details("4"));
  // Each text fails integer parsing in its own way: empty, no digits, trailing letters, or a
  // decimal point. None may yield a partial number such as 55 or 5.
  for (const char* text : {"", "abc", "55x", "5.5"}) {
    SCOPED_TRACE(std::string("order id text \"") + text + "\"");
    selectedOrderIdText = text;
    // Reseeded on every pass, so a value cleared by an earlier pass cannot make this pass succeed.
    statusChangeTargetId = 31;
    tapButton(detail, "Collect");
    EXPECT_EQ(statusChangeTargetId, std::nullopt);
    // The person closes the pop-up before the next try.
    if (auto collect = std::dynamic_pointer_cast<ChangeOrderPopUpVC>(detail.children().back())) {
      app.tap(*collect->btnCancel);
      app.advance(0.25);
    }
  }
}

TEST_F(OrderDetailActionsTest, RejectOpensTheRejectionPopUpWithTheOrdersTests) {
  auto reply = details("4");
  // With two tests, the pop-up's code list can be checked as the names joined by commas in their
  // order.
  reply["Lab_test"] = {{{"labtest_name", "CBC"}}, {{"labtest_name", "BMP"}}};
  auto& detail = openDetailWith(reply);
  rejectOpenedFrom = "1";
  tapButton(detail, "Reject");

  EXPECT_EQ(rejectOpenedFrom, "0");
  EXPECT_EQ(rejectedOrderId, "55");
  // Reject sets the shared status target from the same order id as Collect does.
  EXPECT_EQ(statusChangeTargetId, 55) << "the order the list opened is the one rejected";
  EXPECT_TRUE(app.consoleContains("Reject"));
  auto popup = popUpOver(detail);
  ASSERT_TRUE(popup);
  EXPECT_STREQ(popup->className(), "RejectOrderPopUp");
  auto reject = std::dynamic_pointer_cast<RejectOrderPopUp>(popup);
  ASSERT_TRUE(reject);
  EXPECT_EQ(reject->rejectedPatientName, "Ana Lima");
  EXPECT_EQ(reject->LabTestCode, "CBC,BMP");
  EXPECT_EQ(reject->rejectOrderCode, "ORD-55");
}

TEST_F(OrderDetailActionsTest, RejectWithoutAnOrderIdOpensNothing) {
  auto reply = details("4");
  // Without Order_id in Order_Details, Reject adds no child and leaves rejectedOrderId at its
  // seeded "9".
  reply["Order_Details"].erase("Order_id");
  auto& detail = openDetailWith(reply);
  rejectedOrderId = "9";
  tapButton(detail, "Reject");
  EXPECT_TRUE(detail.children().empty());
  EXPECT_EQ(rejectedOrderId, "9");
}

TEST_F(OrderDetailActionsTest, MessageOpensTheOrdersConversation) {
  auto& detail = openDetailWith(details("2"));
  messageOpenedFrom = "1";
  tapButton(detail, "Message");
  // Message pushes a screen rather than adding a child pop-up, and hands it the order id and order
  // code.
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC", "OrderDetailVC", "MessageVC"}));
  EXPECT_EQ(conversationOf(app.topController()), (ConversationSeen{"order", "55", "ORD-55"}));
  EXPECT_EQ(messageOpenedFrom, "0");
  // MessageVC sends requests this test never answers; they are marked as expected here.
  app.allowUnansweredRequests();  // the message screen's own loads
}

TEST_F(OrderDetailActionsTest, DropOffDoesNothingHere) {
  // Status "5" is the one that offers Drop Off.
  auto& detail = openDetailWith(details("5"));
  tapButton(detail, "Drop Off");
  EXPECT_TRUE(detail.children().empty());
  EXPECT_TRUE(app.topIs<OrderDetailVC>());
  // Tapping Drop Off adds no child, pushes nothing and sends no request.
  EXPECT_EQ(app.unansweredRequestCount(), 0u);
  EXPECT_EQ(detail.TitleArray, (std::vector<std::string>{"Message", "Drop Off", "Print"}));
}

TEST_F(OrderDetailActionsTest, PrintWithoutAPrinterSaysSoAndAsksForNothing) {
  auto& detail = openDetailWith(details("4"));
  // With no printer attached, no zplfile request is sent; only the alert shows, and Ok dismisses
  // it.
  tapButton(detail, "Print");
  EXPECT_TRUE(app.consoleContains("Print"));
  EXPECT_EQ(app.alertSeen(), kNotConnectedAlert);
  EXPECT_TRUE(app.requests("zplfile").empty());
  app.tapAlertAction("Ok");
  EXPECT_FALSE(app.alertSeen().has_value());
}

TEST_F(OrderDetailActionsTest, PrintSendsTheOrdersLabelToThePrinter) {
  auto& detail = openDetailWith(details("5"));
  // Printing takes two requests. zplfile, sent with the order id, returns a link; a GET of that
  // link returns the raw label. The label goes to the printer only after the user taps Print on
  // the download alert.
  attachPrinter();
  tapButton(detail, "Print");
  auto request = app.nextRequest("zplfile");
  EXPECT_EQ(request.body(), "order_id=55");
  request.reply({{"status", "OK"}, {"message", "Label ready"}, {"link", "https://files.lab.example.test/55.zpl"}});
  auto download = app.nextRequest("https://files.lab.example.test/55.zpl");
  EXPECT_EQ(download.method(), "GET");
  download.replyRaw("^XA^FDORD-55^FS^XZ");
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"File Download", "File download successfully!", {"Print"}}));
  app.tapAlertAction("Print");
  // The printer receives the downloaded body byte for byte.
  EXPECT_EQ(app.printer().received(), kit::Data("^XA^FDORD-55^FS^XZ"));
}

TEST_F(OrderDetailActionsTest, AnOrderCollectedTakesTheDetailBackToTheListAndAsksAgain) {
  // The detail is opened from a list, so there is a list beneath it to return to.
  auto& list = openOrdersWith(orders({order(55, "ORD-55")}));
  selectOrder(list, 0);
  app.nextRequest("order_records_details").reply(details("4"));

  // Posting orderCollected directly plays the part of the collection pop-up reporting a change.
  kit::NotificationCenter::defaultCenter().post(NotificationName::orderCollected);
  app.settle();
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC"}));
  app.nextRequest("patientsorderrecords").reply(orders({order(55, "ORD-55", {{"statusname", "Collected"}})}));
  EXPECT_EQ(orderCellAt(list, 0).lblStatus->text(), "Collected");
  // After the pop, another details request for the same order still goes out. The observer check
  // below shows the detail stops listening only once that reply is handled.
  EXPECT_EQ(app.nextRequest("order_records_details").body(), "tech_id=7&order_id=55");
  app.reply(details("5"));
  EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(NotificationName::orderCollected), 0u)
      << "the detail is gone once its last reply is handled";
}

TEST_F(OrderDetailActionsTest, ARejectedOrderIsAskedForAgainAndTheDetailStays) {
  auto& detail = openDetailWith(details("4"));
  // rejectOrder reloads the detail in place instead of leaving it. The new status "1" replaces
  // Collect and Print with Reject and Message only.
  kit::NotificationCenter::defaultCenter().post(NotificationName::rejectOrder);
  app.settle();
  EXPECT_TRUE(app.topIs<OrderDetailVC>());
  app.nextRequest("order_records_details").reply(details("1"));
  EXPECT_EQ(detail.TitleArray, (std::vector<std::string>{"Reject", "Message"}));
  EXPECT_EQ(detail.statusCollected, "1");
}

TEST_F(OrderDetailActionsTest, TheBackButtonReturnsToTheListAndTheConnectionFlagIsCopied) {
  auto& detail = openDetailWith(details("4"));
  attachPrinter();
  // Attaching a printer alone does not set isConnected; only connectionStatusChanged() reads the
  // connection.
  EXPECT_FALSE(detail.isConnected);
  detail.connectionStatusChanged();
  EXPECT_TRUE(detail.isConnected);
  app.tap(*detail.btnBack);
  EXPECT_TRUE(app.topIs<OrderVC>());
  // Back makes the list ask for its orders again; the request is answered so none is left open.
  app.nextRequest("patientsorderrecords").reply(orders({order(55, "ORD-55")}));
}

}  // namespace
