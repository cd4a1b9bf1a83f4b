// A double tap on a control that changes what the server holds sends one request: the second
// tap, while the first is unanswered, sends nothing (the person is told the first is still being
// sent, and the form hears the first one's outcome once); after a failure a tap sends again. Each send is reached as a
// person reaches it, and tapped with the harness's touch verbs. OneRequestAtATimeByContent_test.cpp holds what happens
// when the second request differs, or comes from a screen opened again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/ReachedScreens.h"
#include "client/ChangeOrderPopUpVC.h"
#include "client/OrderVCFixture.h"
#include "client/RejectOrderPopUp.h"
#include "collection/BatchPopUpVC.h"
#include "collection/DropOffVC.h"
#include "dashboard/HomeVCFixture.h"
#include "dashboard/PopUpVC.h"
#include "dashboard/StartShiftMapPopUPVC.h"
#include "kit/media/ImagePickerController.h"
#include "session/LoginVC.h"
#include "ui/CustomDetailsView.h"
#include "ui/FormSend.h"

// A namespace of its own: the files of this folder compile as one source, and others name their
// helpers alike.
namespace onerequest_test {

namespace {

using apptest::ClientScreen;
using apptest::kReasons;
using apptest::Map;
using apptest::Messages;
using apptest::PatientRows;
using apptest::popUpOver;
using apptest::Rows;
using testsupport::AppHarness;

// Taps `control` twice while the first request is unanswered, fails that one, taps again, and
// answers the second with "OK".
using DoubleTap = std::function<void(AppHarness& app, kit::Control& control)>;

struct Send {
  const char* name;
  const char* endpoint;
  bool upload;
  // Reaches the control that sends and hands it to `check`.
  std::function<void(const DoubleTap& check)> reach;
};

// The dashboard's status pop-up, opened by `open` on a dashboard of three stops (waiting,
// accepted, en route) with the shift on.
void statusPopUp(const std::function<void(AppHarness&, HomeVC&)>& open, bool reasons, const DoubleTap& check) {
  using namespace dashboardtest;
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("10", "0"), stop("11", "2"), stop("12", "3")}, "1"));
  open(app, home);
  auto popUp = popUpOver<PopUpVC>(home);
  ASSERT_TRUE(popUp) << "no status pop-up";
  if (reasons) app.nextRequest("reject_reasons").reply(kReasons);
  check(app, *popUp->btnSubmit);
  app.advance(1.0);
  app.allowUnansweredRequests();  // the dashboard's reload
}

// The dashboard's shared picker of a transfer or a service hub, opened by `open` on two
// collected stops around a transferable one, with the first entry of its list chosen.
void dashboardPicker(const std::function<void(AppHarness&, HomeVC&)>& open, const char* list,
                     const nlohmann::json& entries, const DoubleTap& check) {
  AppHarness app;
  auto& picker = apptest::openDashboardPicker(app, open, list, entries);
  check(app, *picker.btnSubmit);
  app.allowUnansweredRequests();  // the dashboard's reload after the success
}

// The collection pop-up from the client screen's "Collect" of a patient awaiting collection,
// with the first locality and, when asked, a photo.
void collectFromClientScreen(bool photo, const DoubleTap& check) {
  ClientScreen c;
  auto popUp =
      c.openFromStrip<ChangeOrderPopUpVC>(clienttest::patientRow({{"status", "4"}, {"order_type", 1}}), "Collect");
  c.app.openWheel(*popUp->txtFieldLocality);
  c.app.tapWheelDone(*popUp->txtFieldLocality);
  if (photo) {
    c.app.tap(*popUp->btnSelectImage);
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(c.app.presented());
    ASSERT_TRUE(picker) << "no photo picker";
    picker->pick(collectiontest::photo(4, 4));
    c.app.settle();
  }
  check(c.app, *popUp->btnUpdate);
  c.app.allowUnansweredRequests();  // the client screen's reload after the success
}

// The order detail of order 55, arrived, with its action `title` tapped; the pop-up it opened.
template <typename T>
std::shared_ptr<T> fromOrderDetail(ordertest::OrderScreens& screens, const std::string& title) {
  auto& detail = screens.openDetailWith(ordertest::details("4"));
  auto found = std::find(detail.TitleArray.begin(), detail.TitleArray.end(), title);
  if (found == detail.TitleArray.end()) return nullptr;
  screens.app.tapItem(*detail.AllCollectionButtonList, static_cast<int>(found - detail.TitleArray.begin()));
  return popUpOver<T>(detail);
}

void compose(const messagetest::Opening& opening, bool photo, const DoubleTap& check) {
  Messages m;
  auto& screen = m.openLoaded(opening);
  m.fill(screen, "Supplies", "Need tubes");
  if (photo) m.pickPhoto(*screen.selectFileButton);
  check(m.app, *screen.addMessagePopupButton);
  m.app.advance(1.0);
  m.app.allowUnansweredRequests();  // the list's reload after the message
}

void reply(const messagetest::Opening& opening, const nlohmann::json& first, bool photo, const DoubleTap& check) {
  Messages m;
  auto& thread = m.openThread(opening, nlohmann::json::array({nlohmann::json::array({first})}));
  m.typeReply(thread, "On my way");
  if (photo) m.pickPhoto(Messages::attachButton(thread));
  check(m.app, Messages::sendButton(thread));
  m.app.advance(1.0);
  m.app.allowUnansweredRequests();  // the thread's reload after the reply
}

// Every request that changes what the server holds, as a person sends it. Left out: the
// position report, which a timer repeats and which is never held back, and the dashboard's
// Start Shift, whose strip no dashboard reply shows, so no tap reaches it. The status pop-up's
// accept-client and arrived kinds send through the same request as en route.
const Send kSends[] = {
    {"sign-in", "checklogin", false,
     [](const DoubleTap& check) {
       AppHarness app;
       auto& login = app.launchSignedOut().top<LoginVC>();
       app.type(*login.txtFieldEmail, "dana@lab.example");
       app.type(*login.txtFieldPwsd, "secret");
       check(app, *login.btnLogin);
       app.allowUnansweredRequests();  // the dashboard's lists
       app.allowPendingTasks();
     }},
    {"a message to the office", "storemessage", false,
     [](const DoubleTap& check) { compose(messagetest::kSideMenu, false, check); }},
    {"a message to the office with a photo", "storemessage", true,
     [](const DoubleTap& check) { compose(messagetest::kSideMenu, true, check); }},
    {"a message about an order", "storeorderconversation", false,
     [](const DoubleTap& check) { compose(messagetest::kFromOrderList, false, check); }},
    {"a message about an order with a photo", "storeorderconversation", true,
     [](const DoubleTap& check) { compose(messagetest::kFromOrderList, true, check); }},
    {"a reply in a thread", "storemessage", false,
     [](const DoubleTap& check) {
       reply(messagetest::kSideMenu, messagetest::generalRecord("12", "Supplies"), false, check);
     }},
    {"a reply in a thread with a photo", "storemessage", true,
     [](const DoubleTap& check) {
       reply(messagetest::kSideMenu, messagetest::generalRecord("12", "Supplies"), true, check);
     }},
    {"a reply in an order's thread", "storeorderconversation", false,
     [](const DoubleTap& check) {
       reply(messagetest::kFromOrderList, messagetest::orderRecord("12", "Tubes"), false, check);
     }},
    {"a reply in an order's thread with a photo", "storeorderconversation", true,
     [](const DoubleTap& check) {
       reply(messagetest::kFromOrderList, messagetest::orderRecord("12", "Tubes"), true, check);
     }},
    {"a new patient", "addpatientdata", false,
     [](const DoubleTap& check) {
       Rows r;
       r.open();
       r.app.tap(*r.cell(0)->btnPlus);
       auto form = r.popUp<AddPatientPOPUpVC>();
       ASSERT_TRUE(form);
       r.app.type(*form->txtfieldFirstName, "Ana");
       r.pickDateOfBirth(*form, kit::Date(321062400));  // 1980-03-05
       r.app.tap(*form->btnGender);
       r.turnAndTapDone(0);
       check(r.app, *form->btnSumbit);
       r.app.advance(1.0);
     }},
    {"accept the route from the dashboard", "dashboardacceptedallroute", false,
     [](const DoubleTap& check) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*home.btnAcceptRoute); }, false, check);
     }},
    {"reject the route from the dashboard", "dashboardrejectedallroute", false,
     [](const DoubleTap& check) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*home.btnRejectRoute); }, false, check);
     }},
    {"a client's status from its row (en route)", "dashboardclientorderstatus", false,
     [](const DoubleTap& check) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*dashboardtest::cellAt(home, 1).btnStatusChanged); },
                   false, check);
     }},
    {"reject a client from its row", "dashboardclientrejected", false,
     [](const DoubleTap& check) {
       statusPopUp(
           [](AppHarness& app, HomeVC& home) {
             app.swipe(*home.tblListOrders, 2, kit::SwipeEdge::trailing);
             app.tapSwipeAction(*home.tblListOrders, "Reject");
           },
           true, check);
     }},
    {"end the shift", "Endshift", false,
     [](const DoubleTap& check) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*home.btnEndShift); }, true, check);
     }},
    {"accept the route from the map", "dashboardacceptedallroute", false,
     [](const DoubleTap& check) {
       Map m;
       auto& map = m.openMap();
       m.givePosition(45.5, -73.6);
       m.app.nextRequest("maproute").reply(maptest::routeReply({}, 0));
       m.app.tap(*map.btnStartShift);
       auto popUp = popUpOver<StartShiftMapPopUPVC>(map);
       ASSERT_TRUE(popUp) << "no route pop-up over the map";
       check(m.app, *popUp->btnSumbit);
       m.app.advance(1.0);
     }},
    {"transfer a client", "transferclients", false,
     [](const DoubleTap& check) {
       dashboardPicker([](AppHarness& app, HomeVC& home) { apptest::tapTransfer(app, home, 1); },
                       "availabletechnicianlist", apptest::kTechnicians, check);
     }},
    {"mark a client at a service hub", "atservicehubupdate", false,
     [](const DoubleTap& check) {
       dashboardPicker([](AppHarness& app, HomeVC& home) { apptest::swipeToServiceHub(app, home, 0); }, "servicehub",
                       apptest::kServiceHubs, check);
     }},
    {"a visit's collection", "collectnewpatientsdata", true,
     [](const DoubleTap& check) {
       Rows r;
       r.open();
       r.choosePatient(0, 0);
       check(r.app, *r.screen->btnUpdate);
       r.app.advance(1.0);
     }},
    {"a visit's collection with photos", "collectnewpatientsdata", true,
     [](const DoubleTap& check) {
       Rows r;
       r.open();
       r.app.tap(*r.screen->btnAddRow);
       r.choosePatient(0, 0);
       r.choosePatient(1, 1);
       r.pickPhoto(0, collectiontest::photo(4, 4));
       r.pickPhoto(1, collectiontest::photo(6, 4));
       check(r.app, *r.screen->btnUpdate);
       r.app.advance(1.0);
     }},
    {"a missed draw", "misseddraworders", false,
     [](const DoubleTap& check) {
       PatientRows<NewCollectedViewVC> r;
       r.open();
       r.choosePatient(0, 0);
       check(r.app, *r.screen->btnUpdate);
       r.app.advance(1.0);
     }},
    {"a batch collection", "batchcollectdata", false,
     [](const DoubleTap& check) {
       ClientScreen c;
       auto popUp = c.openFromStrip<BatchPopUpVC>(clienttest::patientRow(), "Batch Collect");
       c.app.openWheel(*popUp->txtFieldPatient);
       c.app.tapWheelDone(*popUp->txtFieldPatient);
       check(c.app, *popUp->btnUpdate);
       c.app.allowUnansweredRequests();  // the client screen's reload
     }},
    {"a drop-off at a laboratory", "delivertolab", false,
     [](const DoubleTap& check) {
       ClientScreen c;
       auto popUp = apptest::openDropOffWithLaboratory(c);
       ASSERT_TRUE(popUp);
       check(c.app, *popUp->viewChangeOrderStatus);
       c.app.advance(1.0);
       c.app.allowUnansweredRequests();  // the client screen's reload
     }},
    {"one order collected from its detail", "collectedstatus", false,
     [](const DoubleTap& check) {
       ordertest::OrderScreens screens;
       auto popUp = fromOrderDetail<ChangeOrderPopUpVC>(screens, "Collect");
       ASSERT_TRUE(popUp) << "no collection pop-up";
       screens.app.openWheel(*popUp->txtFieldLocality);
       screens.app.tapWheelDone(*popUp->txtFieldLocality);
       check(screens.app, *popUp->btnUpdate);
       screens.app.advance(2.0);
       screens.app.allowUnansweredRequests();  // the order list's and detail's reloads
     }},
    {"a patient's orders collected at the visit", "patientordercollected", true,
     [](const DoubleTap& check) { collectFromClientScreen(false, check); }},
    {"a patient's orders collected at the visit with a photo", "patientordercollected", true,
     [](const DoubleTap& check) { collectFromClientScreen(true, check); }},
    {"one order rejected from its detail", "orderrejected", false,
     [](const DoubleTap& check) {
       ordertest::OrderScreens screens;
       auto popUp = fromOrderDetail<RejectOrderPopUp>(screens, "Reject");
       ASSERT_TRUE(popUp) << "no rejection pop-up";
       check(screens.app, *popUp->btnSubmit);
       screens.app.advance(2.0);
       screens.app.allowUnansweredRequests();  // the detail's reload
     }},
    {"a patient's orders rejected at the visit", "patientorderrejected", false,
     [](const DoubleTap& check) {
       ClientScreen c;
       auto popUp = c.openFromStrip<RejectOrderPopUp>(clienttest::patientRow({{"status", "2"}}), "Reject");
       c.app.nextRequest("reject_reasons").reply(kReasons);
       check(c.app, *popUp->btnSubmit);
       c.app.advance(1.0);
       c.app.allowUnansweredRequests();  // the client screen's reload
     }},
};

}  // namespace

TEST(OneRequestAtATime, EverySendThatChangesTheServerGoesOnceOnADoubleTapAndAgainAfterAFailure) {
  for (const Send& send : kSends) {
    SCOPED_TRACE(send.name);
    bool checked = false;
    send.reach([&](AppHarness& app, kit::Control& control) {
      checked = true;
      auto count = [&] {
        size_t n = 0;
        if (send.upload) {
          for (const auto& upload : app.uploads()) n += upload.endpoint() == send.endpoint;
        } else {
          n = app.requests(send.endpoint).size();
        }
        return n;
      };
      const size_t before = count();
      app.tap(control);
      app.tap(control);
      ASSERT_EQ(count(), before + 1) << "the second tap sent it again";
      EXPECT_EQ(app.lastToast() ? app.lastToast()->message : "(no toast)", kStillBeingSentText);
      send.upload ? app.nextUpload(send.endpoint).failTransport() : app.nextRequest(send.endpoint).failTransport();
      app.tap(control);
      ASSERT_EQ(count(), before + 2) << "after a failure a tap sends again";
      send.upload ? app.nextUpload(send.endpoint).reply({{"status", "OK"}, {"message", "Done"}})
                  : app.nextRequest(send.endpoint).reply({{"status", "OK"}, {"message", "Done"}});
    });
    EXPECT_TRUE(checked) << "the send was not reached";
  }
}

// A reply with a photo clears what it sent as its success arrives, not a second later: a tap in
// between sends nothing again.
TEST(OneRequestAtATime, AThreadReplyWithAPhotoTappedAgainJustAfterItsSuccessSendsNothing) {
  Messages m;
  auto& thread =
      m.openThread(messagetest::kSideMenu,
                   nlohmann::json::array({nlohmann::json::array({messagetest::generalRecord("12", "Supplies")})}));
  m.typeReply(thread, "On my way");
  m.pickPhoto(Messages::attachButton(thread));
  m.app.tap(Messages::sendButton(thread));
  m.app.nextUpload("storemessage").reply({{"status", "OK"}, {"message", "Sent"}});
  m.app.advance(0.3);
  m.app.tap(Messages::sendButton(thread));
  EXPECT_EQ(m.app.uploads().size(), 1u);
  EXPECT_TRUE(m.app.requests("storemessage").empty());
  m.app.advance(1.0);
  m.app.allowUnansweredRequests();
}

// A sign-in's success pushes the dashboard a second later; a tap in between signs in nobody
// again and says nothing (the password has left the screen, but nothing is missing).
TEST(OneRequestAtATime, LoginTappedAgainJustAfterItsSuccessSendsNothing) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  auto& login = app.launchSignedOut().top<LoginVC>();
  app.type(*login.txtFieldEmail, "dana@lab.example");
  app.type(*login.txtFieldPwsd, "secret");
  app.tap(*login.btnLogin);
  app.nextRequest("checklogin").reply({{"status", "OK"}, {"tech_details", {{"id", "5"}, {"tech_name", "Dana"}}}});
  app.advance(0.3);
  app.tap(*login.btnLogin);
  EXPECT_EQ(app.requests("checklogin").size(), 1u) << "signed in twice";
  EXPECT_FALSE(app.lastToast());
  EXPECT_EQ(login.txtFieldPwsd->text(), "");
  app.advance(1.0);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"LoginVC", "HomeVC"}));
}

}  // namespace onerequest_test
