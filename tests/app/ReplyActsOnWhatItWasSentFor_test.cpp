// A reply acts on what its request was sent for: on its form only while the form still holds
// what it sent, on its row and its stop by identity. A time the person sets is part of what is
// sent: a corrected time is a request of its own, sent, and never closed away by the first
// reply. A form the person has moved on from (cancelled, edited, another row chosen) is left as
// they left it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/ReachedScreens.h"
#include "client/ChangeOrderPopUpVC.h"
#include "client/OrderVCFixture.h"
#include "collection/BatchPopUpVC.h"
#include "collection/DropOffVC.h"
#include "dashboard/HomeVCFixture.h"
#include "dashboard/PopUpVC.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/DatePicker.h"
#include "ui/CustomDetailsView.h"

namespace {

using apptest::acknowledge;
using apptest::ClientScreen;
using apptest::kOK;
using apptest::PatientRows;
using apptest::popUpOver;
using apptest::Rows;
using apptest::sentCount;
using nlohmann::json;
using testsupport::AppHarness;

// ---- A correction

struct Corrected {
  AppHarness& app;
  // The form's time field; its wheel is turned to 11:00.
  kit::TextField& time;
  std::function<void()> send;
  // The form (or its screen) is still there, for the person to go on with.
  std::function<bool()> open;
};
using CheckCorrection = std::function<void(const Corrected& form)>;

struct Correction {
  const char* name;
  const char* endpoint;
  const char* timeField;
  bool upload;
  std::function<void(const CheckCorrection& check)> reach;
};

// The order detail of order 55, arrived, at 14:30, with its action `title` tapped.
std::shared_ptr<ChangeOrderPopUpVC> collectFromOrderDetail(ordertest::OrderScreens& screens) {
  screens.app.advance(collectiontest::kPopUpMoment - kit::Date::now().timeIntervalSince1970());
  auto& detail = screens.openDetailWith(ordertest::details("4"));
  for (size_t i = 0; i < detail.TitleArray.size(); ++i) {
    if (detail.TitleArray[i] == "Collect") screens.app.tapItem(*detail.AllCollectionButtonList, static_cast<int>(i));
  }
  return popUpOver<ChangeOrderPopUpVC>(detail);
}

const Correction kCorrections[] = {
    {"the batch pop-up", "batchcollectdata", "drawdate", false,
     [](const CheckCorrection& check) {
       ClientScreen c;
       auto popUp = c.openFromStrip<BatchPopUpVC>(clienttest::patientRow(), "Batch Collect");
       c.app.openWheel(*popUp->txtFieldPatient);
       c.app.tapWheelDone(*popUp->txtFieldPatient);
       check({c.app, *popUp->txtFieldDrawTime, [&] { c.app.tap(*popUp->btnUpdate); },
              [&] { return popUpOver<BatchPopUpVC>(*c.client) == popUp && popUp->parent(); }});
       c.app.allowUnansweredRequests();  // the client screen's reload
     }},
    {"the drop-off pop-up", "delivertolab", "drop_date", false,
     [](const CheckCorrection& check) {
       ClientScreen c;
       auto popUp = apptest::openDropOffWithLaboratory(c);
       ASSERT_TRUE(popUp);
       check({c.app, *popUp->txtFieldTime, [&] { c.app.tap(*popUp->viewChangeOrderStatus); },
              [&] { return popUpOver<DropOffVC>(*c.client) == popUp && popUp->parent(); }});
       c.app.allowUnansweredRequests();  // the client screen's reload
     }},
    {"one order collected from its detail", "collectedstatus", "drawdate", false,
     [](const CheckCorrection& check) {
       ordertest::OrderScreens screens;
       auto popUp = collectFromOrderDetail(screens);
       ASSERT_TRUE(popUp) << "no collection pop-up";
       screens.app.openWheel(*popUp->txtFieldLocality);
       screens.app.tapWheelDone(*popUp->txtFieldLocality);
       check({screens.app, *popUp->txtFieldDrawTime, [&] { screens.app.tap(*popUp->btnUpdate); },
              [&] { return popUp->parent() && screens.app.topIs<OrderDetailVC>(); }});
       screens.app.allowUnansweredRequests();  // the order list's and detail's reloads
       screens.app.allowPendingTasks();
     }},
    {"a patient's orders collected at the visit", "patientordercollected", "drawdate", true,
     [](const CheckCorrection& check) {
       ClientScreen c;
       auto popUp =
           c.openFromStrip<ChangeOrderPopUpVC>(clienttest::patientRow({{"status", "4"}, {"order_type", 1}}), "Collect");
       c.app.openWheel(*popUp->txtFieldLocality);
       c.app.tapWheelDone(*popUp->txtFieldLocality);
       check({c.app, *popUp->txtFieldDrawTime, [&] { c.app.tap(*popUp->btnUpdate); },
              [&] { return popUp->parent() && c.client->navigationController(); }});
       c.app.allowUnansweredRequests();  // the client screen's reloads
     }},
    {"the collection screen", "collectnewpatientsdata", "draw_date", true,
     [](const CheckCorrection& check) {
       Rows r;
       r.open();
       r.choosePatient(0, 0);
       check({r.app, *r.screen->txtFieldTime, [&] { r.app.tap(*r.screen->btnUpdate); },
              [&] { return r.app.topController() == r.screen; }});
     }},
    {"the missed-draw screen", "misseddraworders", "draw_date", false,
     [](const CheckCorrection& check) {
       PatientRows<NewCollectedViewVC> r;
       r.open();
       r.choosePatient(0, 0);
       check({r.app, *r.screen->txtFieldTime, [&] { r.app.tap(*r.screen->btnUpdate); },
              [&] { return r.app.topController() == r.screen; }});
     }},
};

std::string sentTime(AppHarness& app, const Correction& c, size_t index) {
  if (!c.upload) return app.requests(c.endpoint).at(index).field(c.timeField).value_or("(none)");
  size_t seen = 0;
  for (const auto& upload : app.uploads()) {
    if (upload.endpoint() != c.endpoint) continue;
    if (seen++ == index) {
      auto part = upload.part(c.timeField);
      return part ? part->data : "(none)";
    }
  }
  return "(not sent)";
}

void answerOldest(AppHarness& app, const Correction& c) {
  c.upload ? app.nextUpload(c.endpoint).reply(kOK) : app.nextRequest(c.endpoint).reply(kOK);
}

}  // namespace

void setTime(const Corrected& form, int hour) {
  form.app.openWheel(form.time);
  form.app.turnTimeWheels(*std::dynamic_pointer_cast<kit::DatePicker>(form.time.inputView()), hour, 0);
  form.app.tapWheelDone(form.time);
}

// Submit at 10:00, then the time corrected to 11:00 and Submit again while the first is on its
// way: the correction waits its turn (the person is told), and goes once the first has landed,
// so the server gets the two in the order they were made and keeps 11:00. The first reply is
// said nowhere and leaves the form; the correction's own reply ends it.
TEST(ReplyActsOnWhatItWasSentFor, ACorrectionWaitsItsTurnAndTheFormEndsOnItsOwnReply) {
  for (const Correction& c : kCorrections) {
    SCOPED_TRACE(c.name);
    bool checked = false;
    c.reach([&](const Corrected& form) {
      checked = true;
      AppHarness& app = form.app;
      setTime(form, 10);
      form.send();
      ASSERT_EQ(sentCount(app, c.endpoint, c.upload), 1u);
      setTime(form, 11);
      const std::string shown = form.time.text();
      form.send();
      EXPECT_EQ(sentCount(app, c.endpoint, c.upload), 1u) << "the correction raced the first to the server";
      EXPECT_EQ(app.lastToast() ? app.lastToast()->message : "(none)", kWaitsItsTurnText);

      answerOldest(app, c);
      EXPECT_FALSE(app.alert()) << "the first reply was said over a form that holds the correction";
      EXPECT_NE(app.lastToast() ? app.lastToast()->message : "", "Done");
      ASSERT_EQ(sentCount(app, c.endpoint, c.upload), 2u) << "the correction did not go once the first landed";
      EXPECT_NE(sentTime(app, c, 0).find("10:00:00"), std::string::npos) << sentTime(app, c, 0);
      EXPECT_NE(sentTime(app, c, 1).find("11:00:00"), std::string::npos) << sentTime(app, c, 1);
      acknowledge(app, 2.0);
      EXPECT_TRUE(form.open()) << "the first reply closed the form away from its correction";
      EXPECT_EQ(form.time.text(), shown);

      answerOldest(app, c);
      acknowledge(app, 2.0);
      EXPECT_FALSE(form.open()) << "the correction's own reply did not end the form";
      EXPECT_EQ(sentCount(app, c.endpoint, c.upload), 2u);
    });
    EXPECT_TRUE(checked) << "the form was not reached";
  }
}

// Submit at 10:00, 11:00 submitted while it is on its way, then 10:00 again: the person last
// chose 10:00, which is on its way, so 11:00 never goes; the first reply ends the form.
TEST(ReplyActsOnWhatItWasSentFor, ACorrectionTurnedBackIsNeverSent) {
  for (const Correction& c : kCorrections) {
    SCOPED_TRACE(c.name);
    bool checked = false;
    c.reach([&](const Corrected& form) {
      checked = true;
      AppHarness& app = form.app;
      setTime(form, 10);
      form.send();
      setTime(form, 11);
      form.send();
      setTime(form, 10);
      form.send();
      EXPECT_EQ(app.lastToast() ? app.lastToast()->message : "(none)", kStillBeingSentText);
      answerOldest(app, c);
      acknowledge(app, 2.0);
      EXPECT_FALSE(form.open()) << "the reply to what the form holds again did not end it";
      ASSERT_EQ(sentCount(app, c.endpoint, c.upload), 1u) << "a correction turned back went to the server";
      EXPECT_NE(sentTime(app, c, 0).find("10:00:00"), std::string::npos) << sentTime(app, c, 0);
    });
    EXPECT_TRUE(checked) << "the form was not reached";
  }
}

// ---- A reply after the person moved on

// Row 0's "+": a new patient "Eve" submitted; while it is on its way the pop-up is cancelled and
// "Ben Okafor" chosen in row 1. The add's reply puts Eve nowhere: the pop-up that asked is gone,
// and Ben stays in his row, to be sent for it.
TEST(ReplyActsOnWhatItWasSentFor, ANewPatientCancelledOnItsWayLandsInNoOtherRow) {
  Rows r;
  r.open();
  r.app.tap(*r.screen->btnAddRow);
  r.app.tap(*r.cell(0)->btnPlus);
  auto form = r.popUp<AddPatientPOPUpVC>();
  ASSERT_TRUE(form);
  r.app.type(*form->txtfieldFirstName, "Eve");
  r.pickDateOfBirth(*form, kit::Date(321062400));
  r.app.tap(*form->btnGender);
  r.turnAndTapDone(1);
  r.app.tap(*form->btnSumbit);
  r.app.tap(*form->btnCancel);
  r.app.advance(0.25);
  r.choosePatient(1, 1);
  r.app.nextRequest("addpatientdata")
      .reply({{"status", "OK"},
              {"patientdatadetails", {{{"patient_id", 40}, {"patient_name", "Eve"}, {"patient_dob", "1980-03-05"}}}}});
  r.app.advance(1.0);
  EXPECT_EQ(r.screen->ten_patient_Array[1]->patientId, "14") << "Ben was replaced";
  EXPECT_EQ(r.cell(1)->txtFieldPatientName->text(), "Ben Okafor");
  EXPECT_EQ(r.screen->ten_patient_Array[0]->patientId, "");
  r.app.allowUnansweredRequests();
}

// En route for client 11, then the person moves on before the reply: directions go to client
// 11's stop or nowhere, never to the stop of the row touched since or now in 11's place.
TEST(ReplyActsOnWhatItWasSentFor, EnRouteOpensDirectionsOnlyToTheStopItWasSentFor) {
  using namespace dashboardtest;
  struct Case {
    const char* name;
    std::function<void(AppHarness&, HomeVC&, PopUpVC& sent)> meanwhile;
    const char* geocoded;  // nullptr: no directions
  };
  const json stops = dashboard({stop("11", "2"), stop("12", "2")}, "1");
  const json reordered = dashboard({stop("12", "2"), stop("11", "2")}, "1");
  const Case cases[] = {
      {"the list reloaded with client 12 first",
       [&](AppHarness& app, HomeVC&, PopUpVC&) {
         kit::NotificationCenter::defaultCenter().post(kit::Application::willEnterForegroundNotification);
         app.nextRequest("dashboardorders").reply(reordered);
       },
       "11 Main Street, Springfield"},
      {"cancelled, and client 12's pop-up open",
       [](AppHarness& app, HomeVC& home, PopUpVC& sent) {
         app.tap(*sent.btnCancel);
         app.advance(0.25);
         app.tap(*cellAt(home, 1).btnStatusChanged);
         auto other = popUpOver<PopUpVC>(home);
         ASSERT_TRUE(other && other.get() != &sent);
         app.type(*other->txtView, "Heading over");
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    auto& home = launchDashboard(app, stops);
    app.tap(*cellAt(home, 0).btnStatusChanged);
    auto sent = popUpOver<PopUpVC>(home);
    ASSERT_TRUE(sent);
    app.tap(*sent->btnSubmit);
    ASSERT_EQ(app.nextRequest("dashboardclientorderstatus").field("client_id"), "11");
    c.meanwhile(app, home, *sent);
    const size_t geocodings = app.geocoder().history().size();
    app.nextRequest("dashboardclientorderstatus").reply(kOK);
    app.advance(1.5);
    auto history = app.geocoder().history();
    if (c.geocoded) {
      ASSERT_EQ(history.size(), geocodings + 1);
      EXPECT_EQ(history.back().address, c.geocoded);
    } else {
      EXPECT_EQ(history.size(), geocodings) << "directions were opened to " << history.back().address;
      auto other = popUpOver<PopUpVC>(home);
      ASSERT_TRUE(other) << "client 12's pop-up was closed by client 11's reply";
      EXPECT_EQ(other->txtView->text(), "Heading over");
    }
    app.allowUnansweredRequests();
    app.allowPendingTasks();
  }
}

// Notes edited after Submit stay: the first reply empties nothing, and its "Ok" leaves the
// picker open with them, to be sent.
TEST(ReplyActsOnWhatItWasSentFor, TransferNotesEditedAfterSubmitStayOnThePicker) {
  AppHarness app;
  auto& picker = apptest::openDashboardPicker(
      app, [](AppHarness& a, HomeVC& home) { apptest::tapTransfer(a, home, 1); }, "availabletechnicianlist",
      apptest::kTechnicians);
  app.type(*picker.txtNotes, "Keys at the desk");
  app.tap(*picker.btnSubmit);
  EXPECT_EQ(app.nextRequest("transferclients").field("notes"), "Keys at the desk");
  app.type(*picker.txtNotes, ", gate 4");
  app.nextRequest("transferclients").reply(kOK);
  EXPECT_EQ(picker.txtNotes->text(), "Keys at the desk, gate 4");
  acknowledge(app, 2.0);
  EXPECT_TRUE(picker.isShown());
  EXPECT_EQ(picker.txtNotes->text(), "Keys at the desk, gate 4");
  app.tap(*picker.btnSubmit);
  EXPECT_EQ(app.nextRequest("transferclients").field("notes"), "Keys at the desk, gate 4");
  app.allowUnansweredRequests();
}

// A photo or a patient chosen on the collection screen after Update stays: the first reply is
// said nowhere (the screen no longer holds what it answers) and leaves the screen with the
// change, to be sent; the change's own reply says so and leaves.
TEST(ReplyActsOnWhatItWasSentFor, ACollectionRowChangedAfterUpdateStaysOnTheScreen) {
  const std::pair<const char*, std::function<void(Rows&)>> changes[] = {
      {"a photo", [](Rows& r) { r.pickPhoto(0, collectiontest::photo(4, 4)); }},
      {"another patient", [](Rows& r) { r.choosePatient(0, 2); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    Rows r;
    r.open();
    r.choosePatient(0, 0);
    r.app.tap(*r.screen->btnUpdate);
    change(r);
    r.app.nextUpload("collectnewpatientsdata").reply(kOK);
    EXPECT_FALSE(r.app.alert()) << "a success said over a screen that no longer holds what it answers";
    acknowledge(r.app, 2.0);
    EXPECT_EQ(r.app.topController(), r.screen) << "the screen left with the change";
    r.app.tap(*r.screen->btnUpdate);
    auto again = r.app.nextUpload("collectnewpatientsdata");
    again.reply(kOK);
    EXPECT_TRUE(r.app.alert()) << "its own reply says what happened";
    acknowledge(r.app, 2.0);
    EXPECT_NE(r.app.topController(), r.screen) << "its own reply's OK leaves the screen";
  }
}
