// The order collection pop-up opened by the real client screen and the real order detail:
// what each road hands over and sends, where the technician ends up, and single orders
// rejected from the pop-up's order buttons.

#include "client/ChangeOrderPopUpVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ClientVCFixture.h"
#include "OrderVCFixture.h"
#include "app/AppDelegate.h"
#include "client/RejectOrderPopUp.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Toolbar.h"
#include "model/NotificationNames.h"
#include "model/SharedState.h"

namespace {

// Three orders for the one patient. Each pop-up line is expected to read ordercode, a space, then
// labtestcode, as in "ORD-502 LIP". The ids are expected to join in list order as "501,502,503".
const nlohmann::json kThreeOrders = {{{"orderid", 501}, {"ordercode", "ORD-501"}, {"labtestcode", "CBC"}},
                                     {{"orderid", 502}, {"ordercode", "ORD-502"}, {"labtestcode", "LIP"}},
                                     {{"orderid", 503}, {"ordercode", "ORD-503"}, {"labtestcode", "TSH"}}};

using clienttest::kRejectReasons;

// ---- From the client screen

class CollectFromClientScreenTest : public clienttest::ClientVCTest {
 protected:
  // The client screen with one patient awaiting collection of `orders`, and its "Collect"
  // tapped.
  ChangeOrderPopUpVC& openCollection(const nlohmann::json& orders = kThreeOrders) {
    // The position set here is expected back as latitude and longitude, both in the collection
    // upload and in the rejection form.
    appDelegate().Lat = "45.0";
    appDelegate().Long = "-93.25";
    // The strip is searched for a "Collect" item under this status and order_type.
    openWith({clienttest::patientRow({{"status", "4"}, {"order_type", 1}, {"orderlist", orders}})});
    auto& strip = stripOf(0);
    // Items are found by title rather than by position, so reordering the strip does not move the
    // tap. If no item reads "Collect", nothing is tapped and the throw below reports it.
    for (int item = 0; item < strip.numberOfItemsInSection(0); ++item) {
      auto cell =
          std::dynamic_pointer_cast<ClientStatusCell>(strip.cellForItemAtIndexPath(kit::IndexPath::forItem(item, 0)));
      if (cell && cell->lbTitle->text() == "Collect") {
        app.tapItem(strip, item);
        break;
      }
    }
    // The pop-up is taken as the client screen's last child. An empty child list, or a last child
    // of another type, leaves popUp null.
    popUp =
        client->children().empty() ? nullptr : std::dynamic_pointer_cast<ChangeOrderPopUpVC>(client->children().back());
    if (!popUp) throw std::runtime_error("\"Collect\" opened no collection pop-up");
    return *popUp;
  }

  // Opening the locality wheel and tapping Done without turning it takes the wheel's first row.
  // That fills the locality that Update requires.
  void takeFirstLocality() {
    app.openWheel(*popUp->txtFieldLocality);
    app.tapWheelDone(*popUp->txtFieldLocality);
  }

  // Taps order button `index` (from 0) and confirms the rejection of that order.
  std::shared_ptr<RejectOrderPopUp> rejectOrder(size_t index) {
    // orderButtons() is indexed from 0 with no bounds check, so index must be below the button
    // count. The rejection pop-up is expected as the collection pop-up's last child.
    app.tap(*popUp->orderButtons()[index]);
    auto reject = std::dynamic_pointer_cast<RejectOrderPopUp>(popUp->children().back());
    if (!reject) throw std::runtime_error("no rejection pop-up");
    // The reasons request is answered before Submit so the rejection has reasons loaded. After the
    // OK answer to "patientorderrejected", the caller still has to answer the client screen's next
    // "patientslist" request.
    app.nextRequest("reject_reasons").reply(kRejectReasons);
    app.tap(*reject->btnSubmit);
    app.nextRequest("patientorderrejected").reply({{"status", "OK"}, {"message", "Order rejected"}});
    return reject;
  }

  // Labels and buttons are paired by index. A line counts as shown only while its button is
  // visible, so rejected or unused slots drop out. There must be at least as many buttons as
  // labels.
  std::vector<std::string> shownOrderLines() const {
    std::vector<std::string> lines;
    const auto labels = popUp->orderLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
      if (!popUp->orderButtons()[i]->isHidden()) lines.push_back(labels[i]->text());
    }
    return lines;
  }

  // The pop-up counts as on screen while its view has a superview. This turns false once the tests
  // advance past the closing delay.
  bool onScreen() const { return popUp->view()->superview() != nullptr; }

  std::shared_ptr<ChangeOrderPopUpVC> popUp;
};

TEST_F(CollectFromClientScreenTest, ThePatientsOrdersAreCollectedAndOkLeavesTheClientScreen) {
  auto& popup = openCollection();
  EXPECT_EQ(popup.lblTitelPatientName->text(), "Ana Lopez");
  EXPECT_EQ(shownOrderLines(), (std::vector<std::string>{"ORD-501 CBC", "ORD-502 LIP", "ORD-503 TSH"}));
  takeFirstLocality();
  app.type(*popup.txtView, "All three tubes");
  app.tap(*popup.btnUpdate);

  // Collecting from the client screen goes up as a multipart upload to "patientordercollected". It
  // carries every order id of the patient, joined by commas.
  auto upload = app.nextUpload("patientordercollected");
  EXPECT_EQ(upload.part("client_id")->data, "31");
  EXPECT_EQ(upload.part("patient_id")->data, "P-9");
  EXPECT_EQ(upload.part("orderids")->data, "501,502,503");
  EXPECT_EQ(upload.part("statusnotes")->data, "All three tubes");
  EXPECT_EQ(upload.part("latitude")->data, "45.0");
  upload.reply({{"status", "OK"}, {"message", "Orders collected"}});
  // The client screen asks for its patients again at once: the orders are collected on the server.
  app.nextRequest("patientslist").reply(clienttest::patientsReply({clienttest::patientRow()}));
  // Tapping OK on the success alert is what leaves the client screen, so only "ViewController"
  // remains on the stack.
  app.tapAlertAction("OK");
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"ViewController"})) << "the client screen is left";
}

TEST_F(CollectFromClientScreenTest, AnOrderButtonOpensTheRejectionOfThatOrderOverThePopUp) {
  auto& popup = openCollection();
  // Both shared flags start at "0" so the expectations below show that the order button itself
  // sets them to "1".
  rejectOpenedFrom = "0";
  rejectScope = "0";
  // btnOrderTwo is the second button, so it targets the second order, 502. Every id and code
  // expected on the rejection pop-up belongs to that order.
  app.tap(*popup.btnOrderTwo);

  EXPECT_EQ(rejectedOrderId, "502");
  EXPECT_EQ(rejectScope, "1");
  EXPECT_EQ(rejectOpenedFrom, "1");
  auto reject = std::dynamic_pointer_cast<RejectOrderPopUp>(popup.children().back());
  ASSERT_TRUE(reject);
  // The rejection pop-up is laid over the collection pop-up's own view, with the same frame, not
  // over the client screen.
  EXPECT_EQ(reject->view()->superview(), popup.view());
  EXPECT_EQ(reject->view()->frame(), popup.view()->frame());
  EXPECT_EQ(reject->ORderIDs, "502");
  EXPECT_EQ(reject->rejectedPatientName, "Ana Lopez");
  EXPECT_EQ(reject->singleRejectClientIDss, "31");
  EXPECT_EQ(reject->rejectSinglePatientID, "P-9");
  EXPECT_EQ(reject->rejectOrderCode, "ORD-502");
  EXPECT_EQ(reject->LabTestCode, "LIP");
  EXPECT_EQ(reject->lblName->text(), "Reject Patient's Order  \n(Ana Lopez) (ORD-502) \n(LIP)");
  app.nextRequest("reject_reasons").reply(kRejectReasons);

  app.tap(*reject->btnSubmit);
  // The form carries only the one order id, along with the technician, client, patient and the
  // position set when opening.
  EXPECT_EQ(app.nextRequest("patientorderrejected").fields(), (kit::FormFields{{"tech_id", "7"},
                                                                               {"client_id", "31"},
                                                                               {"patient_id", "P-9"},
                                                                               {"reason", "1"},
                                                                               {"status", "1"},
                                                                               {"statusnotes", ""},
                                                                               {"orderids", "502"},
                                                                               {"latitude", "45.0"},
                                                                               {"longitude", "-93.25"}}));
  // A FAILED answer leaves all three lines in place.
  app.reply({{"status", "FAILED"}, {"message", "Too late"}});
  EXPECT_EQ(shownOrderLines().size(), 3u) << "nothing changes before the server agrees";
}

TEST_F(CollectFromClientScreenTest, ARejectedOrderLeavesTheListAndTheIdsSent) {
  auto& popup = openCollection();
  // rejectOrder(1) rejects the second order. Its OK answer removes that order both from the shown
  // lines and from ordersIDS.
  auto reject = rejectOrder(1);
  app.nextRequest("patientslist")
      .reply(clienttest::patientsReply({clienttest::patientRow({{"status", "4"}, {"order_type", 1}})}));
  EXPECT_EQ(shownOrderLines(), (std::vector<std::string>{"ORD-501 CBC", "ORD-503 TSH"}));
  EXPECT_EQ(popup.ordersIDS, "501,503");
  // After 0.25 s the rejection pop-up's view is gone, while the collection pop-up stays.
  app.advance(0.25);
  EXPECT_EQ(reject->view()->superview(), nullptr);
  EXPECT_TRUE(onScreen());

  takeFirstLocality();
  app.tap(*popup.btnUpdate);
  auto upload = app.nextUpload("patientordercollected");
  EXPECT_EQ(upload.part("orderids")->data, "501,503");
  upload.reply({{"status", "FAILED"}});
}

TEST_F(CollectFromClientScreenTest, RejectingEveryOrderInTurnClosesThePopUpAfterTheLast) {
  openCollection();
  // Each pass rejects whichever order is first, so the list shrinks 3, 2, 1, 0. Only after the
  // last does the pop-up close, leaving ClientVC on top.
  for (int left = 3; left > 0; --left) {
    EXPECT_TRUE(onScreen());
    rejectOrder(0);
    app.nextRequest("patientslist").reply(clienttest::patientsReply({clienttest::patientRow()}));
    EXPECT_EQ(popUp->orderListArray.size(), static_cast<size_t>(left - 1));
  }
  app.advance(0.25);
  EXPECT_FALSE(onScreen());
  EXPECT_EQ(app.stackNames().back(), "ClientVC");
}

TEST_F(CollectFromClientScreenTest, ARejectionOfAllThePatientsOrdersClosesThePopUpAndAnUnknownOrderChangesNothing) {
  auto& popup = openCollection();
  // A rejection with scope "1" names order 999, which is not among the patient's orders. It is
  // expected to leave ordersIDS and the pop-up as they were.
  rejectScope = "1";
  rejectedOrderId = "999";
  kit::NotificationCenter::defaultCenter().post(NotificationName::patientOrderRejected);
  app.nextRequest("patientslist").reply(clienttest::patientsReply({clienttest::patientRow()}));
  EXPECT_EQ(popup.ordersIDS, "501,502,503");
  app.advance(0.25);
  EXPECT_TRUE(onScreen());

  // With scope "0" the same notification closes the pop-up whatever order id is set, after the
  // 0.25 s delay.
  rejectScope = "0";
  kit::NotificationCenter::defaultCenter().post(NotificationName::patientOrderRejected);
  app.nextRequest("patientslist").reply(clienttest::patientsReply({clienttest::patientRow()}));
  app.advance(0.25);
  EXPECT_FALSE(onScreen());
}

// ---- From the order detail

class CollectFromOrderDetailTest : public ::testing::Test, protected ordertest::OrderScreens {};

TEST_F(CollectFromOrderDetailTest, TheOrderIsCollectedAndTheDetailMakesWayForTheOrderList) {
  auto& detail = openDetailWith(ordertest::details("4"));
  // TitleArray's indices match the items of AllCollectionButtonList, so the index of "Collect" in
  // the array is the item to tap.
  auto found = std::find(detail.TitleArray.begin(), detail.TitleArray.end(), "Collect");
  ASSERT_NE(found, detail.TitleArray.end());
  app.tapItem(*detail.AllCollectionButtonList, static_cast<int>(found - detail.TitleArray.begin()));
  auto popup = std::dynamic_pointer_cast<ChangeOrderPopUpVC>(detail.children().back());
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->lblTitelPatientName->text(), "Ana Lima");
  // This road hands over no order list, so every order button stays hidden.
  for (const auto& button : popup->orderButtons()) EXPECT_TRUE(button->isHidden());

  app.openWheel(*popup->txtFieldLocality);
  app.tapWheelDone(*popup->txtFieldLocality);
  app.tap(*popup->btnUpdate);
  // This road sends a plain request to "collectedstatus". It names the one order by order_id and
  // sends orderids empty.
  auto request = app.nextRequest("collectedstatus");
  EXPECT_EQ(request.field("order_id"), "55");
  EXPECT_EQ(request.field("orderids"), "");
  EXPECT_EQ(request.field("statusnotes"), "");
  request.reply({{"status", "OK"}, {"message", "Order collected"}});

  // After OK the detail is already off the stack. The order list's requests are answered, and
  // after 1.5 s still no dashboard has been pushed.
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC"}));
  app.nextRequest("patientsorderrecords").reply(ordertest::orders({ordertest::order(55, "ORD-55")}));
  app.nextRequest("order_records_details").reply(ordertest::details("5"));
  app.advance(1.5);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC"}))
      << "the detail left the navigation stack, so no dashboard is pushed";
}

}  // namespace
