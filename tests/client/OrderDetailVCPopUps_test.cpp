// The order detail with the real order pop-ups over it: collecting and rejecting the shown
// order end to end, from the button to what the detail and the navigation show afterwards.

#include <gtest/gtest.h>

#include "client/ChangeOrderPopUpVC.h"
#include "client/OrderVCFixture.h"
#include "client/RejectOrderPopUp.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Toolbar.h"
#include "model/SharedState.h"

using namespace ordertest;

namespace {

// Unlike the actions tests, the pop-ups are driven here through their own controls, and their
// replies cause the notifications.
class OrderDetailPopUpsTest : public ::testing::Test, protected OrderScreens {
 protected:
  // A reference cannot be null, so a missing pop-up is reported and then thrown to end the test.
  template <typename PopUp>
  PopUp& tapButtonForPopUp(OrderDetailVC& detail, const std::string& title) {
    for (size_t item = 0; item < detail.TitleArray.size(); ++item) {
      // The loop does not stop at a match. A title that is absent taps nothing and is caught below
      // as no pop-up.
      if (detail.TitleArray[item] == title) app.tapItem(*detail.AllCollectionButtonList, static_cast<int>(item));
    }
    auto popup = detail.children().empty() ? nullptr : std::dynamic_pointer_cast<PopUp>(detail.children().back());
    if (!popup) {
      ADD_FAILURE() << "\"" << title << "\" opened no pop-up of the expected kind";
      throw std::runtime_error("no pop-up");
    }
    return *popup;
  }
};

TEST_F(OrderDetailPopUpsTest, CollectingTheOrderTakesTheDetailBackToTheListWhichAsksAgain) {
  auto& detail = openDetailWith(details("4"));
  auto& collect = tapButtonForPopUp<ChangeOrderPopUpVC>(detail, "Collect");
  EXPECT_EQ(collect.lblTitelPatientName->text(), "Ana Lima");
  // Opening the wheel and confirming it sets the locality that the request carries as
  // draw_locality "LAM".
  app.openWheel(*collect.txtFieldLocality);
  app.tapWheelDone(*collect.txtFieldLocality);
  app.tap(*collect.btnUpdate);

  auto request = app.nextRequest("collectedstatus");
  EXPECT_EQ(request.field("order_id"), "55");
  // Collecting sends status "5", the status whose detail offers Drop Off.
  EXPECT_EQ(request.field("status"), "5");
  EXPECT_EQ(request.field("draw_locality"), "LAM");
  request.reply({{"status", "OK"}, {"message", "Order collected"}});

  // An OK reply pops the detail back to the list. The list asks for its orders, then a details
  // request for the order still follows.
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC"}));
  app.nextRequest("patientsorderrecords").reply(orders({order(55, "ORD-55", {{"statusname", "Collected"}})}));
  EXPECT_EQ(app.nextRequest("order_records_details").body(), "tech_id=7&order_id=55");
  app.reply(details("5"));

  // The pop-up's delayed dashboard finds the detail off the stack and pushes nothing.
  app.advance(1.5);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC"}));
}

// With an unreadable id, the pop-up has no target, so Update sends nothing and the detail stays on
// top.
TEST_F(OrderDetailPopUpsTest, AnUnreadableOrderIdSendsNoCollection) {
  auto& detail = openDetailWith(details("4"));
  selectedOrderIdText = "not a number";
  statusChangeTargetId = 31;
  auto& collect = tapButtonForPopUp<ChangeOrderPopUpVC>(detail, "Collect");
  app.openWheel(*collect.txtFieldLocality);
  app.tapWheelDone(*collect.txtFieldLocality);
  app.tap(*collect.btnUpdate);
  EXPECT_TRUE(app.requests("collectedstatus").empty());
  EXPECT_TRUE(app.topIs<OrderDetailVC>());
}

TEST_F(OrderDetailPopUpsTest, RejectingTheOrderReloadsTheDetailThenADashboardComesOnTop) {
  auto& detail = openDetailWith(details("4"));
  auto& reject = tapButtonForPopUp<RejectOrderPopUp>(detail, "Reject");
  // Opened from the detail for one order, the pop-up fetches no reasons list.
  EXPECT_TRUE(app.requests("reject_reasons").empty()) << "no reasons for a single order of the detail";
  // The title joins the patient name with the lab tests that details("4") holds.
  EXPECT_EQ(reject.lblName->text(), "Reject Order \n(Ana Lima) (CBC,BMP)");
  EXPECT_EQ(reject.btnOrderStatus->text(), "Change the order status for ORD-55");

  app.tap(*reject.btnSubmit);
  auto request = app.nextRequest("orderrejected");
  // The field names and their order are fixed; statusnotes is sent even though the test typed no
  // notes.
  EXPECT_EQ(request.fieldNames(), (std::vector<std::string>{"tech_id", "order_id", "status", "statusnotes"}));
  EXPECT_EQ(request.field("order_id"), "55");
  request.reply({{"status", "OK"}, {"message", "Order rejected"}});

  // An OK rejection keeps the detail and has it reload, unlike a collection, which pops it.
  EXPECT_TRUE(app.topIs<OrderDetailVC>());
  app.nextRequest("order_records_details").reply(details("1"));
  EXPECT_EQ(detail.TitleArray, (std::vector<std::string>{"Reject", "Message"}));
  // After the pop-up's delay, a HomeVC is pushed on top of the still-present detail.
  app.advance(1.5);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC", "OrderDetailVC", "HomeVC"}));
}

}  // namespace
