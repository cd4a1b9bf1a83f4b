// The order rejection pop-up opened by the real order detail and the real client screen: what
// reaches the server and how each screen hears of the rejection.

#include "client/RejectOrderPopUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ClientVCFixture.h"
#include "OrderVCFixture.h"
#include "app/AppDelegate.h"
#include "model/SharedState.h"

namespace {

using clienttest::kRejectReasons;

// Fixture from ordertest::OrderScreens, which supplies app, openDetailWith and the detail replies;
// this class adds nothing of its own.
class RejectFromOrderDetailTest : public ::testing::Test, protected ordertest::OrderScreens {};

TEST_F(RejectFromOrderDetailTest, TheOrderIsRejectedTheDetailAsksAgainAndADashboardComesOnTop) {
  auto& detail = openDetailWith(ordertest::details("4"));
  // The collection's buttons follow TitleArray, so the index of "Reject" among the titles is the
  // button tapped below.
  auto found = std::find(detail.TitleArray.begin(), detail.TitleArray.end(), "Reject");
  ASSERT_NE(found, detail.TitleArray.end());
  app.tapItem(*detail.AllCollectionButtonList, static_cast<int>(found - detail.TitleArray.begin()));
  // The pop-up is laid over the detail as its newest child, so it is the last of the detail's
  // children.
  auto popup = std::dynamic_pointer_cast<RejectOrderPopUp>(detail.children().back());
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->lblName->text(), "Reject Order \n(Ana Lima) (CBC,BMP)");
  EXPECT_EQ(popup->btnOrderStatus->text(), "Change the order status for ORD-55");
  // Opened from the order detail, the reason field stays hidden and no reasons are asked for.
  EXPECT_TRUE(popup->txtFieldReason->isHidden());
  EXPECT_TRUE(app.requests("reject_reasons").empty());

  app.type(*popup->txtView, "Duplicate order");
  app.tap(*popup->btnSubmit);
  // The body is form-encoded, so the blank in "Duplicate order" goes out as '+', and only order_id
  // names what is rejected.
  EXPECT_EQ(app.nextRequest("orderrejected").body(), "tech_id=7&order_id=55&status=1&statusnotes=Duplicate+order");
  app.reply({{"status", "OK"}, {"message", "Order rejected"}});

  // After an OK reply the detail asks for its record again, and the reloaded reply's "1" becomes
  // its statusCollected.
  EXPECT_EQ(app.nextRequest("order_records_details").body(), "tech_id=7&order_id=55");
  app.reply(ordertest::details("1"));
  EXPECT_EQ(detail.statusCollected, "1");
  // The dashboard is pushed 1.5 s after the reply. At 1.49 s the stack is unchanged and the closed
  // pop-up is still the detail's child, and the last 0.01 s brings the push.
  app.advance(1.49);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC", "OrderDetailVC"}));
  EXPECT_EQ(popup->parent().get(), &detail);
  app.advance(0.01);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "OrderVC", "OrderDetailVC", "HomeVC"}));
  EXPECT_TRUE(detail.children().empty()) << "once its push has run, the closed pop-up leaves its opener";
}

// Client-screen fixture from clienttest; openWith, stripOf, client and appDelegate come from it.
class RejectFromClientScreenTest : public clienttest::ClientVCTest {};

TEST_F(RejectFromClientScreenTest, AllThePatientsOrdersAreRejectedAndTheListIsAskedForAgain) {
  // This position is what goes out below as latitude and longitude.
  appDelegate().Lat = "45.0";
  appDelegate().Long = "-93.25";
  openWith({clienttest::patientRow({{"status", "2"}, {"order_id", 502}})});
  auto& strip = stripOf(0);
  app.tapItem(strip, 0);  // "Reject" leads every strip that offers it
  auto popup = std::dynamic_pointer_cast<RejectOrderPopUp>(client->children().back());
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->lblName->text(), "Reject Patient's Order  \n(Ana Lopez) (ORD-502) \n(CBC,Lipid)")
      << "the code of the row's order, found among the patient's orders";
  // From the client screen the reasons are asked for on opening, and kRejectReasons answers with
  // two of them.
  app.nextRequest("reject_reasons").reply(kRejectReasons);
  // Focusing the field opens the wheel, and row 1 is the second reason, whose id 5 is sent as
  // reason.
  popup->txtFieldReason->becomeFirstResponder();
  app.turnPicker(*popup->pickerReason, 1);
  popup->PickerDonePicker();

  app.tap(*popup->btnSubmit);
  // The patient rejection names client and patient but no order id. The notes prompt was never
  // touched, so statusnotes goes out empty.
  EXPECT_EQ(app.nextRequest("patientorderrejected").fields(), (kit::FormFields{{"tech_id", "7"},
                                                                               {"client_id", "31"},
                                                                               {"patient_id", "P-9"},
                                                                               {"reason", "5"},
                                                                               {"status", "1"},
                                                                               {"statusnotes", ""},
                                                                               {"latitude", "45.0"},
                                                                               {"longitude", "-93.25"}}));
  app.reply({{"status", "OK"}, {"message", "Orders rejected"}});
  // An OK reply makes the client screen reload its patient list for the same technician and
  // client.
  EXPECT_EQ(app.nextRequest("patientslist").body(), "tech_id=7&client_id=31");
  app.reply(clienttest::patientsReply({clienttest::patientRow({{"status", "1"}})}));
  // After the 0.25 s closing animation the pop-up has left the view tree, and no screen is pushed
  // over the client screen.
  app.advance(0.25);
  EXPECT_EQ(popup->view()->superview(), nullptr);
  EXPECT_EQ(app.stackNames().back(), "ClientVC");
}

}  // namespace
