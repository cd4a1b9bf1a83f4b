// Every button that confirms what was typed, reached as a person reaches it with a field of its
// screen still being typed into: it is the one button of its screen that ends the editing before
// its action, and a tap on it does. Any other button leaves the editing alone (the client
// screen's filter, the thread's Send: tests/client and tests/messaging).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ReachedScreens.h"
#include "client/ChangeOrderPopUpVC.h"
#include "client/ClientVCFixture.h"
#include "client/RejectOrderPopUp.h"
#include "collection/AddPatientPOPUpVC.h"
#include "collection/BatchPopUpVC.h"
#include "collection/ClientPopUpFixture.h"
#include "collection/CollectionFixture.h"
#include "collection/DropOffVC.h"
#include "collection/SelectTubeCell.h"
#include "collection/TubeDrawnPopupVC.h"
#include "dashboard/HomeVCFixture.h"
#include "dashboard/PopUpVC.h"
#include "dashboard/StartShiftMapPopUPVC.h"
#include "kit/ui/Responder.h"
#include "map/MapFixture.h"
#include "messaging/MessageFixture.h"
#include "ui/CustomDetailsView.h"

// A namespace of its own: the files of this folder compile as one source, and others name their
// helpers alike.
namespace confirmingbuttons_test {

namespace {

using apptest::ClientScreen;
using apptest::kReasons;
using apptest::Map;
using apptest::Messages;
using apptest::PatientRows;
using apptest::popUpOver;
using apptest::Reach;
using apptest::Rows;
using testsupport::AppHarness;

// Taps `button` while `edited` is being typed into; `screen` is the view of the screen it lies on.
using Check = std::function<void(AppHarness& app, kit::Control& button, kit::View& edited, kit::View& screen)>;

struct Confirming {
  const char* name;
  std::function<void(const Check& check)> reach;
};

// A pop-up of the client screen's strip, with `typeInto` typed into and Submit's `button`.
template <typename T>
void fromStrip(const nlohmann::json& row, const char* title, const std::function<void(AppHarness&)>& answer,
               kit::TextView& (*typeInto)(T&), kit::Control& (*button)(T&), const Check& check) {
  ClientScreen c;
  auto popUp = c.openFromStrip<T>(row, title);
  if (answer) answer(c.app);
  auto& notes = typeInto(*popUp);
  c.app.type(notes, "cooler 2");
  check(c.app, button(*popUp), notes, *popUp->view());
  c.app.allowUnansweredRequests();
}

void statusPopUp(const Check& check) {
  using namespace dashboardtest;
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("10", "0"), stop("11", "2"), stop("12", "3")}, "1"));
  app.tap(*home.btnAcceptRoute);
  auto popUp = popUpOver<PopUpVC>(home);
  ASSERT_TRUE(popUp) << "no status pop-up";
  app.type(*popUp->txtView, "All stops today");
  check(app, *popUp->btnSubmit, *popUp->txtView, *popUp->view());
  app.allowUnansweredRequests();
}

// The dashboard's shared picker as a transfer opens it, the one kind with notes to type (the
// service hub's kind confirms a choice alone, with the same Submit).
void dashboardPicker(const std::function<void(AppHarness&, HomeVC&)>& open, const char* list,
                     const nlohmann::json& entries, const Check& check) {
  AppHarness app;
  auto& picker = apptest::openDashboardPicker(app, open, list, entries);
  app.type(*picker.txtNotes, "Van broke down");
  check(app, *picker.btnSubmit, *picker.txtNotes, *picker.parentView);
  app.allowUnansweredRequests();
}

template <typename Screen>
void patientRowsUpdate(const Check& check) {
  PatientRows<Screen> r;
  r.open();
  r.choosePatient(0, 0);
  r.app.openWheel(*r.screen->txtFieldTime);  // the draw time's wheel, still open
  check(r.app, *r.screen->btnUpdate, *r.screen->txtFieldTime, *r.screen->view());
  r.app.allowUnansweredRequests();
}

void compose(const messagetest::Opening& opening, const Check& check) {
  Messages m;
  auto& screen = m.openLoaded(opening);
  m.app.tap(*screen.btnAddMessage);
  m.app.type(*screen.subjectTextField, "Supplies");
  m.pickFromList(screen, *screen.selectRecButton, 0);
  m.app.type(*screen.messageTextView, "Need tubes");
  check(m.app, *screen.addMessagePopupButton, *screen.messageTextView, *screen.view());
  m.app.advance(1.0);
  m.app.allowUnansweredRequests();
}

const Confirming kConfirming[] = {
    {"add-patient Submit",
     [](const Check& check) {
       Rows r;
       r.open();
       r.app.tap(*r.cell(0)->btnPlus);
       auto form = r.popUp<AddPatientPOPUpVC>();
       ASSERT_TRUE(form);
       r.app.type(*form->txtfieldFirstName, "Ana");
       check(r.app, *form->btnSumbit, *form->txtfieldFirstName, *form->view());
       r.app.advance(1.0);
     }},
    {"tube picker Submit",
     [](const Check& check) {
       Rows r;
       r.open();
       r.choosePatient(0, 0);
       r.app.tap(*r.cell(0)->btnTubeDrawn);
       auto picker = r.popUp<TubeDrawnPopupVC>();
       ASSERT_TRUE(picker);
       r.app.nextRequest("getpatientsdata").reply(collectiontest::patientsData());
       auto row = std::dynamic_pointer_cast<SelectTubeCell>(
           picker->TBLSelectLabourList->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 1)));
       ASSERT_TRUE(row);
       r.app.tap(*row->btnCheck);
       row->txtCount->becomeFirstResponder();
       r.app.type(*row->txtCount, "4");
       check(r.app, *picker->btnSubmit, *row->txtCount, *picker->view());
       r.app.advance(0.25);
     }},
    {"batch collection Update",
     [](const Check& check) {
       fromStrip<BatchPopUpVC>(
           clienttest::patientRow(), "Batch Collect", {},
           [](BatchPopUpVC& p) -> kit::TextView& { return *p.txtViewNotes; },
           [](BatchPopUpVC& p) -> kit::Control& { return *p.btnUpdate; }, check);
     }},
    {"drop-off Submit",
     [](const Check& check) {
       fromStrip<DropOffVC>(
           clienttest::patientRow({{"status", "5"}}), "Drop Off",
           [](AppHarness& app) {
             app.nextRequest("laboratorieslist")
                 .reply({{"status", "OK"},
                         {"laboratorieslist", {{{"laboratory_id", 4}, {"laboratory_name", "North Lab"}}}}});
           },
           [](DropOffVC& p) -> kit::TextView& { return *p.txtView; },
           [](DropOffVC& p) -> kit::Control& { return *p.viewChangeOrderStatus; }, check);
     }},
    {"collection Update",
     [](const Check& check) {
       fromStrip<ChangeOrderPopUpVC>(
           clienttest::patientRow({{"status", "4"}, {"order_type", 1}}), "Collect", {},
           [](ChangeOrderPopUpVC& p) -> kit::TextView& { return *p.txtView; },
           [](ChangeOrderPopUpVC& p) -> kit::Control& { return *p.btnUpdate; }, check);
     }},
    {"rejection Submit",
     [](const Check& check) {
       fromStrip<RejectOrderPopUp>(
           clienttest::patientRow({{"status", "2"}}), "Reject",
           [](AppHarness& app) { app.nextRequest("reject_reasons").reply(kReasons); },
           [](RejectOrderPopUp& p) -> kit::TextView& { return *p.txtView; },
           [](RejectOrderPopUp& p) -> kit::Control& { return *p.btnSubmit; }, check);
     }},
    {"dashboard status Submit", statusPopUp},
    {"start-shift Submit over the map",
     [](const Check& check) {
       Map m;
       auto& map = m.openMap();
       m.givePosition(45.5, -73.6);
       m.app.nextRequest("maproute").reply(maptest::routeReply({}, 0));
       m.app.tap(*map.btnStartShift);
       auto popUp = popUpOver<StartShiftMapPopUPVC>(map);
       ASSERT_TRUE(popUp) << "no route pop-up over the map";
       m.app.type(*popUp->txtView, "Starting late");
       check(m.app, *popUp->btnSumbit, *popUp->txtView, *popUp->view());
       m.app.advance(1.0);
       m.app.allowUnansweredRequests();
     }},
    {"collection screen Update", patientRowsUpdate<NewCollectedScreenVC>},
    {"missed draw Update", patientRowsUpdate<NewCollectedViewVC>},
    {"transfer Submit",
     [](const Check& check) {
       dashboardPicker(
           [](AppHarness& app, HomeVC& home) { app.tap(*dashboardtest::cellAt(home, 1).btnClientTransfer); },
           "availabletechnicianlist",
           {{"status", "OK"}, {"total_records", 1}, {"technicianlist", {{{"tech_id", 8}, {"tech_name", "Ari Cole"}}}}},
           check);
     }},
    {"Add Message to the office", [](const Check& check) { compose(messagetest::kSideMenu, check); }},
    {"Add Message about an order", [](const Check& check) { compose(messagetest::kFromOrderList, check); }},
};

// The controls under `view` that end the editing before their action.
void collectConfirming(const kit::View& view, std::vector<const kit::Control*>& found) {
  if (auto* control = dynamic_cast<const kit::Control*>(&view); control && control->confirmsEditing()) {
    found.push_back(control);
  }
  for (const auto& child : view.subviews()) collectConfirming(*child, found);
}

}  // namespace

TEST(ConfirmingButtons, EachEndsTheEditingOfItsScreenBeforeItsActionAndIsTheOnlyOneThere) {
  for (const Confirming& confirming : kConfirming) {
    SCOPED_TRACE(confirming.name);
    bool checked = false;
    confirming.reach([&](AppHarness& app, kit::Control& button, kit::View& edited, kit::View& screen) {
      checked = true;
      std::vector<const kit::Control*> found;
      collectConfirming(screen, found);
      EXPECT_EQ(found, std::vector<const kit::Control*>{&button});
      ASSERT_TRUE(edited.isFirstResponder()) << "nothing is being typed into";
      app.tap(button);
      EXPECT_FALSE(edited.isFirstResponder());
      EXPECT_EQ(kit::Responder::current(), nullptr) << "the keyboard is still up";
    });
    EXPECT_TRUE(checked) << "the button was not reached";
  }
}

}  // namespace confirmingbuttons_test
