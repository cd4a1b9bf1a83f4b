// What the server now holds always shows: a form's success reaches the screens that mirror the
// server whatever became of the form, and is said where the person is; only what acts on the
// form itself waits for the form to hold what it sent. Each outcome is said once, and only where
// it happened.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/ReachedScreens.h"
#include "client/ChangeOrderPopUpVC.h"
#include "client/OrderVCFixture.h"
#include "client/RejectOrderPopUp.h"
#include "collection/AddPatientPOPUpVC.h"
#include "collection/BatchPopUpVC.h"
#include "collection/DropOffVC.h"
#include "dashboard/HomeVCFixture.h"
#include "dashboard/PopUpVC.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Toast.h"
#include "model/SessionKeys.h"
#include "session/LoginVC.h"
#include "support/MapsRecorder.h"
#include "ui/DatePickerInput.h"
#include "ui/FormSend.h"

namespace {

using apptest::ClientScreen;
using apptest::kOK;
using apptest::popUpOver;
using apptest::Rows;
using apptest::sentCount;
using nlohmann::json;
using testsupport::AppHarness;

// Answers every request to `endpoint` still waiting with `reply`.
void answerWaiting(AppHarness& app, const char* endpoint, const json& reply) {
  for (auto& request : app.requests(endpoint)) {
    if (app.session().request(request.id())->state == kit::RecordingSession::State::pending) request.reply(reply);
  }
}

// ---- A pop-up cancelled on its way, then "OK"

// A form reached and filled, with what a person does to it.
struct Cancelled {
  AppHarness& app;
  std::function<void()> submit;
  std::function<void()> cancel;
  // The screen the person is on once the form has closed.
  kit::ViewController& beneath;
  // The form's own part ran after all: it pushed a screen, opened directions, filled a row.
  std::function<bool()> actedOn;
  // The screen beneath heard of the success (when it reloads nothing: what it heard shows).
  std::function<bool()> heard = {};
};
using CheckCancelled = std::function<void(const Cancelled& form)>;

struct CancelledCase {
  const char* name;
  const char* endpoint;
  bool upload;
  // What the screen beneath asks for again when it hears of the success.
  const char* reload;
  // The success's message, as said where the person is: in an alert, or (none) as a toast.
  const char* said;
  bool inAlert;
  std::function<void(const CheckCancelled& check)> reach;
};

// The dashboard's status pop-up of `open`, on stops waiting, accepted and en route.
void statusPopUp(const std::function<void(AppHarness&, HomeVC&)>& open, const CheckCancelled& check) {
  using namespace dashboardtest;
  testsupport::MapsRecorder maps;
  AppHarness app;
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  app.location().setLastKnownLocation(kit::Location{kit::Coordinate{45.07, 7.68}});
  const json stops = dashboard({stop("10", "0"), stop("11", "2"), stop("12", "3")}, "1");
  auto& home = launchDashboard(app, stops);
  open(app, home);
  auto popUp = popUpOver<PopUpVC>(home);
  ASSERT_TRUE(popUp) << "no status pop-up";
  answerWaiting(app, "reject_reasons", apptest::kReasons);
  const size_t geocodings = app.geocoder().history().size();
  check({app, [&] { app.tap(*popUp->btnSubmit); }, [&] { app.tap(*popUp->btnCancel); }, home,
         [&] { return !maps.opened.empty() || app.geocoder().history().size() != geocodings; }});
  answerWaiting(app, "dashboardorders", stops);
}

// The client screen's pop-up of the strip action `title` on `row`, filled by `fill`; it sends
// with the button `submitOf` names.
template <typename PopUp>
void clientPopUp(const json& row, const char* title, const std::function<void(ClientScreen&, PopUp&)>& fill,
                 kit::Control& (*submitOf)(PopUp&), const CheckCancelled& check) {
  ClientScreen c;
  auto popUp = c.openFromStrip<PopUp>(row, title);
  fill(c, *popUp);
  check({c.app, [&] { c.app.tap(submitOf(*popUp)); }, [&] { c.app.tap(*popUp->btnCancel); }, *c.client,
         [&] { return !c.client->navigationController(); }});
  answerWaiting(c.app, "patientslist", clienttest::patientsReply({row}));
}

// The order detail of order 55, arrived, with its action `title` tapped; the pop-up it opened.
template <typename T>
std::shared_ptr<T> fromOrderDetail(ordertest::OrderScreens& screens, const std::string& title) {
  screens.app.advance(collectiontest::kPopUpMoment - kit::Date::now().timeIntervalSince1970());
  auto& detail = screens.openDetailWith(ordertest::details("4"));
  auto found = std::find(detail.TitleArray.begin(), detail.TitleArray.end(), title);
  if (found == detail.TitleArray.end()) return nullptr;
  screens.app.tapItem(*detail.AllCollectionButtonList, static_cast<int>(found - detail.TitleArray.begin()));
  return popUpOver<T>(detail);
}

template <typename PopUp>
void orderDetailPopUp(const char* title, const std::function<void(AppHarness&, PopUp&)>& fill,
                      kit::Control& (*submitOf)(PopUp&), const CheckCancelled& check) {
  ordertest::OrderScreens screens;
  auto popUp = fromOrderDetail<PopUp>(screens, title);
  ASSERT_TRUE(popUp) << "no pop-up for " << title;
  auto& detail = screens.app.top<OrderDetailVC>();
  fill(screens.app, *popUp);
  check({screens.app, [&] { screens.app.tap(submitOf(*popUp)); }, [&] { screens.app.tap(*popUp->btnCancel); }, detail,
         [&] { return !screens.app.topIs<OrderDetailVC>(); }});
  answerWaiting(screens.app, "order_records_details", ordertest::details("5"));
}

kit::Control& updateOf(BatchPopUpVC& p) { return *p.btnUpdate; }
kit::Control& updateOf(ChangeOrderPopUpVC& p) { return *p.btnUpdate; }
kit::Control& submitOf(RejectOrderPopUp& p) { return *p.btnSubmit; }

void takeFirst(AppHarness& app, kit::TextField& field) {
  app.openWheel(field);
  app.tapWheelDone(field);
}

// The first row's add-patient pop-up, filled in: names, a date of birth, the gender wheel's
// entry `gender` chosen.
std::shared_ptr<AddPatientPOPUpVC> newPatientFilled(Rows& r, const char* first, const char* last, int gender) {
  r.app.tap(*r.cell(0)->btnPlus);
  auto form = r.popUp<AddPatientPOPUpVC>();
  if (!form) return nullptr;
  r.app.type(*form->txtfieldFirstName, first);
  r.app.type(*form->txtFieldLastName, last);
  r.pickDateOfBirth(*form, kit::Date(321062400));
  r.app.tap(*form->btnGender);
  r.turnAndTapDone(gender);
  return form;
}

const CancelledCase kCancelled[] = {
    {"reject the route", "dashboardrejectedallroute", false, "dashboardorders", "Done", false,
     [](const CheckCancelled& check) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*home.btnRejectRoute); }, check);
     }},
    {"accept the route", "dashboardacceptedallroute", false, "dashboardorders", "Done", false,
     [](const CheckCancelled& check) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*home.btnAcceptRoute); }, check);
     }},
    {"accept a client", "dashboardclientorderstatus", false, "dashboardorders", "Done", false,
     [](const CheckCancelled& check) {
       statusPopUp(
           [](AppHarness& app, HomeVC& home) {
             app.swipe(*home.tblListOrders, 0, kit::SwipeEdge::leading);
             app.tapSwipeAction(*home.tblListOrders, "Accept");
           },
           check);
     }},
    {"reject a client", "dashboardclientrejected", false, "dashboardorders", "Done", false,
     [](const CheckCancelled& check) {
       statusPopUp(
           [](AppHarness& app, HomeVC& home) {
             app.swipe(*home.tblListOrders, 0, kit::SwipeEdge::trailing);
             app.tapSwipeAction(*home.tblListOrders, "Reject");
           },
           check);
     }},
    {"en route", "dashboardclientorderstatus", false, "dashboardorders", "Done", false,
     [](const CheckCancelled& check) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*dashboardtest::cellAt(home, 1).btnStatusChanged); },
                   check);
     }},
    {"arrived", "dashboardclientorderstatus", false, "dashboardorders", "Done", false,
     [](const CheckCancelled& check) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*dashboardtest::cellAt(home, 2).btnStatusChanged); },
                   check);
     }},
    {"end the shift", "Endshift", false, "dashboardorders", "Done", false,
     [](const CheckCancelled& check) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*home.btnEndShift); }, check);
     }},
    {"batch collection", "batchcollectdata", false, "patientslist",
     "Please Remember to check the refrigerator in this facility for any specimens", true,
     [](const CheckCancelled& check) {
       clientPopUp<BatchPopUpVC>(
           clienttest::patientRow(), "Batch Collect",
           [](ClientScreen& c, BatchPopUpVC& p) { takeFirst(c.app, *p.txtFieldPatient); }, updateOf, check);
     }},
    {"drop-off", "delivertolab", false, "patientslist", nullptr, false,
     [](const CheckCancelled& check) {
       ClientScreen c;
       auto popUp = apptest::openDropOffWithLaboratory(c);
       ASSERT_TRUE(popUp);
       check({c.app, [&] { c.app.tap(*popUp->viewChangeOrderStatus); }, [&] { c.app.tap(*popUp->viewCancel); },
              *c.client, [] { return false; }});
       answerWaiting(c.app, "patientslist", clienttest::patientsReply({clienttest::patientRow()}));
     }},
    {"a patient's orders rejected at the visit", "patientorderrejected", false, "patientslist", "Done", false,
     [](const CheckCancelled& check) {
       clientPopUp<RejectOrderPopUp>(
           clienttest::patientRow({{"status", "2"}}), "Reject",
           [](ClientScreen& c, RejectOrderPopUp&) { c.app.nextRequest("reject_reasons").reply(apptest::kReasons); },
           submitOf, check);
     }},
    {"one order rejected from its detail", "orderrejected", false, "order_records_details", "Done", false,
     [](const CheckCancelled& check) {
       orderDetailPopUp<RejectOrderPopUp>(
           "Reject", [](AppHarness&, RejectOrderPopUp&) {}, submitOf, check);
     }},
    {"one order collected from its detail", "collectedstatus", false, "order_records_details", "Done", false,
     [](const CheckCancelled& check) {
       orderDetailPopUp<ChangeOrderPopUpVC>(
           "Collect", [](AppHarness& app, ChangeOrderPopUpVC& p) { takeFirst(app, *p.txtFieldLocality); }, updateOf,
           check);
     }},
    {"a patient's orders collected at the visit", "patientordercollected", true, "patientslist", "Done", true,
     [](const CheckCancelled& check) {
       clientPopUp<ChangeOrderPopUpVC>(
           clienttest::patientRow({{"status", "4"}, {"order_type", 1}}), "Collect",
           [](ClientScreen& c, ChangeOrderPopUpVC& p) { takeFirst(c.app, *p.txtFieldLocality); }, updateOf, check);
     }},
    {"a new patient", "addpatientdata", false, nullptr, "Patient Added Successfully", false,
     [](const CheckCancelled& check) {
       Rows r;
       r.open();
       auto form = newPatientFilled(r, "Nadia", "Farrow", 1);
       ASSERT_TRUE(form);
       const size_t offered = r.screen->patientList_Array.size();
       check({r.app, [&] { r.app.tap(*form->btnSumbit); }, [&] { r.app.tap(*form->btnCancel); }, *r.screen,
              [&] { return r.screen->ten_patient_Array[0]->patientId.value_or("") != ""; },
              [&] { return r.screen->patientList_Array.size() == offered + 1; }});
     }},
};

json replyFor(const CancelledCase& c) {
  if (std::string(c.endpoint) != "addpatientdata") return kOK;
  return {{"status", "OK"},
          {"patientdatadetails",
           {{{"patient_id", 3103}, {"patient_name", "Nadia Farrow"}, {"patient_dob", "1980-03-05"}}}}};
}

}  // namespace

// Submit, then Cancel while the request is on its way, then the server's "OK": the screen beneath
// asks again for what the server now holds (or, for a new patient, offers her), the success is
// said where the person now is, the closed form is not acted on, and nothing is sent again.
TEST(ASuccessReachesTheScreensBeneath, APopUpCancelledOnItsWayStillTellsTheScreenBeneathAndSaysItThere) {
  for (const CancelledCase& c : kCancelled) {
    SCOPED_TRACE(c.name);
    bool checked = false;
    c.reach([&](const Cancelled& form) {
      checked = true;
      AppHarness& app = form.app;
      form.submit();
      ASSERT_EQ(sentCount(app, c.endpoint, c.upload), 1u);
      form.cancel();
      app.advance(0.3);
      // A cancel that reloads by itself (rejecting a client, arriving) is answered first.
      answerWaiting(app, "dashboardorders", dashboardtest::dashboard(json::array()));
      const size_t reloadsBefore = c.reload ? app.requests(c.reload).size() : 0;
      const size_t toastsBefore = app.toasts().size();
      c.upload ? app.nextUpload(c.endpoint).reply(replyFor(c)) : app.nextRequest(c.endpoint).reply(replyFor(c));
      if (c.reload) {
        EXPECT_GT(app.requests(c.reload).size(), reloadsBefore) << "the screen beneath was not told";
      } else {
        EXPECT_TRUE(form.heard()) << "the screen beneath was not told";
      }
      if (c.said && c.inAlert) {
        auto alert = app.alertSeen();
        EXPECT_EQ(alert ? alert->message.value_or("") : "(no alert)", c.said) << "the success was said nowhere";
      } else if (c.said) {
        ASSERT_GT(app.toasts().size(), toastsBefore) << "the success was said nowhere";
        EXPECT_EQ(app.toasts().back().message, c.said);
        ASSERT_TRUE(kit::Toast::current());
        EXPECT_EQ(kit::Toast::current()->hostView(), form.beneath.view()) << "said elsewhere than where the person is";
      } else {
        EXPECT_EQ(app.toasts().size(), toastsBefore);
      }
      // The success is said once: a message-first shape says it once on a success.
      size_t times = 0;
      for (size_t i = toastsBefore; i < app.toasts().size(); ++i) times += c.said && app.toasts()[i].message == c.said;
      EXPECT_LE(times, 1u) << "the success was said more than once";
      app.advance(2.0);
      if (app.alert()) app.tapAlertAction(app.alert()->actions().front()->title());
      app.advance(1.0);
      EXPECT_FALSE(form.actedOn()) << "the closed form was acted on";
      EXPECT_EQ(sentCount(app, c.endpoint, c.upload), 1u) << "the change was sent again";
    });
    EXPECT_TRUE(checked) << "the form was not reached";
  }
}

// ---- Answered after the form changed

// A sign-in whose password gained a character on its way, and an en route whose note was typed
// on its way: the success is said nowhere (the form stays with the change, the person's next
// Submit), the form is not acted on, and what mirrors the server hears of it.
TEST(ASuccessReachesTheScreensBeneath, ASuccessAnsweredAfterTheFormChangedIsNotSaidOverIt) {
  {
    SCOPED_TRACE("sign-in");
    AppHarness app;
    app.usePlaceholderFor("HomeVC");
    app.launchSignedOut();
    auto& login = app.top<LoginVC>();
    app.type(*login.txtFieldEmail, "dana@lab.example");
    app.type(*login.txtFieldPwsd, "secret");
    app.tap(*login.btnLogin);
    app.type(*login.txtFieldPwsd, "!");
    const size_t toasts = app.toasts().size();
    app.nextRequest("checklogin")
        .reply({{"status", "OK"},
                {"message", "Login successfully"},
                {"device_id", "dev-42"},
                {"tech_details", {{"id", "17"}, {"tech_first_name", "Dana"}, {"tech_last_name", "Reyes"}}}});
    app.advance(2.0);
    EXPECT_EQ(app.toasts().size(), toasts) << "a sign-in said over a screen that stays signed out";
    EXPECT_TRUE(app.topIs<LoginVC>());
    EXPECT_NE(app.defaults().stringForKey(SessionKey::loggedin), "YES");
    EXPECT_EQ(login.txtFieldPwsd->text(), "secret!");
    app.tap(*login.btnLogin);
    EXPECT_EQ(app.nextRequest("checklogin").field("password"), "secret!") << "the change goes as the next sign-in";
    app.allowUnansweredRequests();
  }
  {
    SCOPED_TRACE("en route with a note typed on its way");
    using namespace dashboardtest;
    testsupport::MapsRecorder maps;
    AppHarness app;
    const json stops = dashboard({stop("11", "2")}, "1");
    auto& home = launchDashboard(app, stops);
    app.tap(*cellAt(home, 0).btnStatusChanged);
    auto popUp = popUpOver<PopUpVC>(home);
    ASSERT_TRUE(popUp);
    app.tap(*popUp->btnSubmit);
    app.type(*popUp->txtView, "Traffic on 5th");
    const size_t toasts = app.toasts().size();
    const size_t reloads = app.requests("dashboardorders").size();
    app.nextRequest("dashboardclientorderstatus").reply({{"status", "OK"}, {"message", "Status updated"}});
    app.advance(1.0);
    EXPECT_EQ(app.toasts().size(), toasts) << "\"Status updated\" said over a pop-up that stays";
    EXPECT_EQ(popUpOver<PopUpVC>(home), popUp) << "the pop-up closed away from its note";
    EXPECT_TRUE(popUp->parent());
    EXPECT_TRUE(maps.opened.empty());
    EXPECT_EQ(app.geocoder().pendingCount(), 0u) << "directions looked for";
    EXPECT_GT(app.requests("dashboardorders").size(), reloads) << "the dashboard did not ask again";
    answerWaiting(app, "dashboardorders", stops);
  }
}

// A time wheel turned to another value and not yet chosen is a change on its way: the reply
// does not close the form under it, and what mirrors the server hears of it all the same.
TEST(ASuccessReachesTheScreensBeneath, AReplyDoesNotCloseAFormUnderAWheelTurnedAway) {
  ClientScreen c;
  auto popUp = c.openFromStrip<BatchPopUpVC>(clienttest::patientRow(), "Batch Collect");
  takeFirst(c.app, *popUp->txtFieldPatient);
  c.app.tap(*popUp->btnUpdate);
  c.app.openWheel(*popUp->txtFieldDrawTime);
  c.app.turnTimeWheels(*datePickerOf(*popUp->txtFieldDrawTime), 11, 0);
  const size_t reloads = c.app.requests("patientslist").size();
  c.app.nextRequest("batchcollectdata").reply(kOK);
  c.app.advance(1.0);
  EXPECT_TRUE(popUp->parent()) << "the reply closed the form under its open wheel";
  EXPECT_FALSE(c.app.alert()) << "the reminder said over a form being changed";
  EXPECT_GT(c.app.requests("patientslist").size(), reloads);
  c.app.tapWheelDone(*popUp->txtFieldDrawTime);
  c.app.tap(*popUp->btnUpdate);
  EXPECT_NE(c.app.nextRequest("batchcollectdata").field("drawdate").value_or("").find("11:00:00"), std::string::npos);
  c.app.reply(kOK);
  c.app.advance(1.0);
  EXPECT_FALSE(popUp->parent()) << "the chosen time's own reply did not close it";
  answerWaiting(c.app, "patientslist", clienttest::patientsReply({clienttest::patientRow()}));
}

namespace {

// A form that chooses an entry on a choice wheel (an alert with a wheel), submitted: what a
// person does to it next, and what shows the wheel's choice.
struct ChoiceForm {
  AppHarness& app;
  std::shared_ptr<kit::ViewController> form;
  const char* endpoint;
  json reply;
  std::function<void()> openWheel;
  std::function<std::string()> chosen;
  // The wheel's second entry.
  const char* second;
};

std::shared_ptr<kit::PickerView> choiceWheel(AppHarness& app) {
  auto alert = app.alert();
  if (!alert || !alert->contentViewController()) return nullptr;
  const auto& parts = alert->contentViewController()->view()->subviews();
  return parts.empty() ? nullptr : std::dynamic_pointer_cast<kit::PickerView>(parts.front());
}

}  // namespace

// As for a time wheel, so for a choice wheel (a new patient's gender, a drop-off's laboratory)
// turned to another entry and not yet chosen: the reply leaves the form open under it, the wheel
// still offers the form's entries, and its Done still fills the form in.
TEST(ASuccessReachesTheScreensBeneath, AReplyDoesNotCloseAFormUnderAChoiceWheelTurnedAway) {
  auto check = [](const ChoiceForm& c) {
    ASSERT_EQ(c.app.requests(c.endpoint).size(), 1u);
    c.openWheel();
    auto wheel = choiceWheel(c.app);
    ASSERT_TRUE(wheel) << "no choice wheel";
    c.app.turnPicker(*wheel, 1);
    c.app.nextRequest(c.endpoint).reply(c.reply);
    c.app.advance(1.0);
    EXPECT_TRUE(c.form->parent()) << "the reply closed the form under its open choice wheel";
    EXPECT_EQ(wheel->titleForRow(1, 0), c.second) << "the open wheel lost the form's entries";
    ASSERT_TRUE(c.app.alert()) << "the choice wheel went";
    c.app.tapAlertAction("Done");
    EXPECT_EQ(c.chosen(), c.second) << "the wheel's Done did not fill the form in";
  };
  {
    SCOPED_TRACE("a new patient's gender");
    Rows r;
    r.open();
    auto form = newPatientFilled(r, "Omar", "Pike", 0);
    ASSERT_TRUE(form);
    r.app.tap(*form->btnSumbit);
    check({r.app, form, "addpatientdata",
           json{{"status", "OK"},
                {"patientdatadetails",
                 {{{"patient_id", 3104}, {"patient_name", "Omar Pike"}, {"patient_dob", "1980-03-05"}}}}},
           [&] { r.app.tap(*form->btnGender); }, [&] { return form->txtFieldGender->text(); }, "Female"});
  }
  {
    SCOPED_TRACE("a drop-off's laboratory");
    ClientScreen c;
    auto form = c.openFromStrip<DropOffVC>(clienttest::patientRow({{"status", "5"}}), "Drop Off");
    ASSERT_TRUE(form);
    c.app.nextRequest("laboratorieslist")
        .reply({{"status", "OK"},
                {"laboratorieslist",
                 {{{"laboratory_id", 4}, {"laboratory_name", "North Lab"}},
                  {{"laboratory_id", 5}, {"laboratory_name", "South Lab"}}}}});
    c.app.tap(*form->btnSelectLaboratory);
    c.app.tapAlertAction("Done");
    c.app.tap(*form->viewChangeOrderStatus);
    check({c.app, form, "delivertolab", kOK, [&] { c.app.tap(*form->btnSelectLaboratory); },
           [&] { return form->txtFieldSelectLaboratory->text(); }, "South Lab"});
    answerWaiting(c.app, "patientslist", clienttest::patientsReply({clienttest::patientRow()}));
  }
}

// A screen's success that ends in an alert, answered while one of its choice wheels is open
// and untouched: it is said all the same, over the wheel or once the wheel is put away.
TEST(ASuccessReachesTheScreensBeneath, ASuccessIsSaidPastAnOpenChoiceWheel) {
  auto check = [](AppHarness& app, const char* said) {
    app.advance(1.0);
    auto seen = app.alertSeen();
    if (seen && seen->message.value_or("").starts_with("Choose ")) {
      app.tapAlertAction("Cancel");
      app.advance(0.5);
      seen = app.alertSeen();
    }
    EXPECT_EQ(seen ? seen->message.value_or("") : "(no alert)", said) << "the success was said nowhere";
  };
  {
    SCOPED_TRACE("a collection");
    Rows r;
    r.open();
    r.choosePatient(0, 0);
    r.chooseLocality(0, 0);
    r.chooseTubes(0, {{0, "1"}});
    r.app.tap(*r.screen->btnUpdate);
    auto upload = r.app.nextUpload("collectnewpatientsdata");
    r.app.tap(*r.cell(0)->btnDrawLocality);
    ASSERT_TRUE(choiceWheel(r.app)) << "no choice wheel";
    upload.reply({{"status", "OK"}, {"message", "Collection saved successfully"}});
    check(r.app, "Collection saved successfully");
  }
  {
    SCOPED_TRACE("a missed draw");
    apptest::PatientRows<NewCollectedViewVC> r;
    r.open();
    r.choosePatient(0, 0);
    r.app.tap(*r.screen->btnUpdate);
    r.app.settle();
    auto report = r.app.nextRequest("misseddraworders");
    r.app.tap(*r.cell(0)->btnPatient);
    ASSERT_TRUE(choiceWheel(r.app)) << "no choice wheel";
    report.reply({{"status", "OK"}, {"message", "Missed draw reported"}});
    check(r.app, "Missed draw reported");
  }
}

// ---- A form opened again with another time, while the first is on its way

// Batch A submitted, the pop-up cancelled, opened again, its time set an hour back and submitted
// as B while A is on its way: B waits its turn and goes when A lands; A's success reaches the
// client screen but is said nowhere (B follows it); B's own reply closes B's pop-up, says its
// message and reminds of the refrigerator. One of each reaches the server.
TEST(ASuccessReachesTheScreensBeneath, ASecondPopUpsSubmitWaitsForTheFirstAndEndsOnItsOwnReply) {
  ClientScreen c;
  auto first = c.openFromStrip<BatchPopUpVC>(clienttest::patientRow(), "Batch Collect");
  takeFirst(c.app, *first->txtFieldPatient);
  c.app.tap(*first->btnUpdate);
  c.app.tap(*first->btnCancel);
  c.app.advance(5.0);
  auto second = c.openAgain<BatchPopUpVC>("Batch Collect");
  ASSERT_TRUE(second && second != first);
  takeFirst(c.app, *second->txtFieldPatient);
  c.app.openWheel(*second->txtFieldDrawTime);
  c.app.turnTimeWheels(*datePickerOf(*second->txtFieldDrawTime), 13, 30);
  c.app.tapWheelDone(*second->txtFieldDrawTime);
  c.app.tap(*second->btnUpdate);
  EXPECT_EQ(c.app.requests("batchcollectdata").size(), 1u) << "B raced A to the server";
  EXPECT_EQ(c.app.lastToast() ? c.app.lastToast()->message : "(none)", kWaitsItsTurnText);

  const size_t reloads = c.app.requests("patientslist").size();
  c.app.nextRequest("batchcollectdata").reply({{"status", "OK"}, {"message", "Batch collection saved"}});
  EXPECT_GT(c.app.requests("patientslist").size(), reloads) << "A's success did not reach the client screen";
  EXPECT_FALSE(c.app.alert()) << "A's success was said while B is on its way";
  ASSERT_EQ(c.app.requests("batchcollectdata").size(), 2u) << "B did not go once A landed";
  EXPECT_NE(c.app.requests("batchcollectdata")[1].field("drawdate").value_or("").find("13:30:00"), std::string::npos);
  EXPECT_TRUE(second->parent());

  const size_t toasts = c.app.toasts().size();
  c.app.nextRequest("batchcollectdata").reply({{"status", "OK"}, {"message", "Batch collection saved"}});
  ASSERT_GT(c.app.toasts().size(), toasts);
  EXPECT_EQ(c.app.toasts().back().message, "Batch collection saved");
  auto reminder = c.app.alertSeen();
  EXPECT_EQ(reminder ? reminder->message.value_or("") : "(no reminder)",
            "Please Remember to check the refrigerator in this facility for any specimens");
  c.app.tapAlertAction("OK");
  c.app.advance(0.3);
  EXPECT_FALSE(second->parent()) << "B's own reply did not close B's pop-up";
  EXPECT_EQ(c.app.requests("batchcollectdata").size(), 2u);
  answerWaiting(c.app, "patientslist", clienttest::patientsReply({clienttest::patientRow()}));
}

// ---- Failures said once

// A request with no answer, joined by the same form opened again, is said once, over the form
// that is open; the closed one says nothing.
TEST(ASuccessReachesTheScreensBeneath, NoAnswerToAJoinedRequestIsSaidOnce) {
  ClientScreen c;
  auto first = c.openFromStrip<BatchPopUpVC>(clienttest::patientRow(), "Batch Collect");
  takeFirst(c.app, *first->txtFieldPatient);
  c.app.tap(*first->btnUpdate);
  c.app.tap(*first->btnCancel);
  c.app.advance(1.0);
  auto again = c.openAgain<BatchPopUpVC>("Batch Collect");
  ASSERT_TRUE(again && again != first);
  takeFirst(c.app, *again->txtFieldPatient);
  c.app.tap(*again->btnUpdate);
  EXPECT_EQ(c.app.lastToast() ? c.app.lastToast()->message : "(none)", kStillBeingSentText);
  const size_t toasts = c.app.toasts().size();
  c.app.nextRequest("batchcollectdata").failTransport();
  c.app.advance(1.0);
  ASSERT_EQ(c.app.toasts().size(), toasts + 1);
  EXPECT_EQ(c.app.toasts().back().message, kNoAnswerText);
  EXPECT_EQ(kit::Toast::current() ? kit::Toast::current()->hostView() : nullptr, again->view());
  EXPECT_TRUE(again->parent()) << "the form opened again stays, to send again";
}
