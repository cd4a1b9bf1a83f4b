// Every pop-up built on the pop-up base, opened as a person opens it: each grows in over the dim
// with its card rounded, whatever the pop-up itself sets up, because the base's set-up cannot be
// left out. With CORVANE_VIEW_TREES naming a folder, each pop-up's whole view tree is written there
// as opened and once its animation in has ended, so a change meant to leave what they show
// alone can be compared before and after.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "app/ReachedScreens.h"
#include "client/ChangeOrderPopUpVC.h"
#include "client/ClientVCFixture.h"
#include "client/OrderVCFixture.h"
#include "client/RejectOrderPopUp.h"
#include "collection/AddPatientPOPUpVC.h"
#include "collection/BatchPopUpVC.h"
#include "collection/ClientPopUpFixture.h"
#include "collection/CollectionFixture.h"
#include "collection/DropOffVC.h"
#include "collection/TubeDrawnPopupVC.h"
#include "dashboard/HomeVCFixture.h"
#include "dashboard/PopUpVC.h"
#include "dashboard/StartShiftMapPopUPVC.h"
#include "map/MapFixture.h"
#include "support/ViewTree.h"
#include "ui/PopUpAppearance.h"
#include "ui/PopUpLayout.h"

// A namespace of its own: the files of this folder compile as one source, and others name their
// helpers alike.
namespace popupscreens_test {

namespace {

using apptest::ClientScreen;
using apptest::kReasons;
using apptest::Map;
using apptest::popUpOver;
using apptest::Rows;
using testsupport::AppHarness;

// Looks at a pop-up that has just been opened, with the harness that opened it.
using Look = std::function<void(AppHarness& app, kit::ViewController& popUp)>;

// One entry of the table: `name` labels failures and prefixes the tree file names, and `open`
// reaches the pop-up on a harness of its own, then hands it to the look it is given. An `open`
// that stops before calling the look leaves the test's `looked` false.
struct Opening {
  const char* name;
  std::function<void(const Look& look)> open;
};

// Opens pop-up `T` from the client screen's strip action `title` on `row`. `answer`, when given,
// runs on the harness before the look, for requests the pop-up sends as it opens. Requests still
// unanswered afterwards are then allowed to stay so.
template <typename T>
void fromStrip(const nlohmann::json& row, const char* title, const Look& look,
               const std::function<void(AppHarness&)>& answer = {}) {
  ClientScreen c;
  auto popUp = c.openFromStrip<T>(row, title);
  if (answer) answer(c.app);
  look(c.app, *popUp);
  c.app.allowUnansweredRequests();
}

template <typename T>
void fromOrderDetail(const char* title, const Look& look, const std::function<void(AppHarness&)>& answer = {}) {
  ordertest::OrderScreens screens;
  auto& detail = screens.openDetailWith(ordertest::details("4"));
  auto found = std::find(detail.TitleArray.begin(), detail.TitleArray.end(), title);
  ASSERT_NE(found, detail.TitleArray.end()) << "no \"" << title << "\" on the order detail";
  // The title's position in `TitleArray` is used as the item index in the action button list. For
  // example, "Collect" at position 2 taps item 2.
  screens.app.tapItem(*detail.AllCollectionButtonList, static_cast<int>(found - detail.TitleArray.begin()));
  // Null when the detail has no child, or when its last child is not a `T`.
  auto popUp = popUpOver<T>(detail);
  ASSERT_TRUE(popUp) << "\"" << title << "\" opened no pop-up";
  if (answer) answer(screens.app);
  look(screens.app, *popUp);
  screens.app.allowUnansweredRequests();
}

// Reaches the dashboard's status pop-up from a dashboard of three stops, using `open`. When
// `reasons` is set, the pop-up's "reject_reasons" request is answered with `kReasons` once the
// pop-up is found and before the look.
void statusPopUp(const std::function<void(AppHarness&, HomeVC&)>& open, bool reasons, const Look& look) {
  using namespace dashboardtest;
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("10", "0"), stop("11", "2"), stop("12", "3")}, "1"));
  open(app, home);
  auto popUp = popUpOver<PopUpVC>(home);
  ASSERT_TRUE(popUp) << "no status pop-up";
  if (reasons) app.nextRequest("reject_reasons").reply(kReasons);
  look(app, *popUp);
  app.allowUnansweredRequests();
}

// The answer passed to pop-ups that ask for reasons to reject as they open.
void answerReasons(AppHarness& app) { app.nextRequest("reject_reasons").reply(kReasons); }

// Each entry builds its own fixture, and with it its own harness, so no opening depends on state
// left by the one before it.
const Opening kOpenings[] = {
    {"add-patient",
     [](const Look& look) {
       Rows r;
       r.open();
       r.app.tap(*r.cell(0)->btnPlus);
       auto form = r.popUp<AddPatientPOPUpVC>();
       ASSERT_TRUE(form);
       look(r.app, *form);
     }},
    {"tube-picker",
     [](const Look& look) {
       Rows r;
       r.open();
       // The tube picker is opened on a row that already has a patient chosen.
       r.choosePatient(0, 0);
       r.app.tap(*r.cell(0)->btnTubeDrawn);
       auto picker = r.popUp<TubeDrawnPopupVC>();
       ASSERT_TRUE(picker);
       // The picker's "getpatientsdata" request is answered after the picker has been found and
       // before it is looked at.
       r.app.nextRequest("getpatientsdata").reply(collectiontest::patientsData());
       look(r.app, *picker);
     }},
    {"batch-collection",
     [](const Look& look) { fromStrip<BatchPopUpVC>(clienttest::patientRow(), "Batch Collect", look); }},
    {"drop-off",
     [](const Look& look) {
       // A patient row with status "5". The drop-off pop-up's laboratory list is answered with one
       // laboratory before the look.
       fromStrip<DropOffVC>(clienttest::patientRow({{"status", "5"}}), "Drop Off", look, [](AppHarness& app) {
         app.nextRequest("laboratorieslist")
             .reply(
                 {{"status", "OK"}, {"laboratorieslist", {{{"laboratory_id", 4}, {"laboratory_name", "North Lab"}}}}});
       });
     }},
    {"collection-from-client-screen",
     [](const Look& look) {
       fromStrip<ChangeOrderPopUpVC>(clienttest::patientRow({{"status", "4"}, {"order_type", 1}}), "Collect", look);
     }},
    {"collection-from-order-detail", [](const Look& look) { fromOrderDetail<ChangeOrderPopUpVC>("Collect", look); }},
    {"rejection-from-client-screen",
     [](const Look& look) {
       fromStrip<RejectOrderPopUp>(clienttest::patientRow({{"status", "2"}}), "Reject", look, answerReasons);
     }},
    {"rejection-from-order-detail", [](const Look& look) { fromOrderDetail<RejectOrderPopUp>("Reject", look); }},
    {"status-accept-route",
     [](const Look& look) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*home.btnAcceptRoute); }, false, look);
     }},
    {"status-reject-route",
     [](const Look& look) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*home.btnRejectRoute); }, false, look);
     }},
    {"status-en-route",
     [](const Look& look) {
       // The status button of the dashboard's second row, row 1.
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*dashboardtest::cellAt(home, 1).btnStatusChanged); },
                   false, look);
     }},
    {"status-reject-client",
     [](const Look& look) {
       statusPopUp(
           [](AppHarness& app, HomeVC& home) {
             // Row 2's trailing swipe offers "Reject". This pop-up asks for reasons, so `reasons`
             // is true.
             app.swipe(*home.tblListOrders, 2, kit::SwipeEdge::trailing);
             app.tapSwipeAction(*home.tblListOrders, "Reject");
           },
           true, look);
     }},
    {"status-end-shift",
     [](const Look& look) {
       statusPopUp([](AppHarness& app, HomeVC& home) { app.tap(*home.btnEndShift); }, true, look);
     }},
    {"start-shift-on-map",
     [](const Look& look) {
       Map m;
       auto& map = m.openMap();
       // A position is given before the route reply. The route reply is empty, with a count of 0,
       // and the start-shift button is tapped after that reply.
       m.givePosition(45.5, -73.6);
       m.app.nextRequest("maproute").reply(maptest::routeReply({}, 0));
       m.app.tap(*map.btnStartShift);
       auto popUp = popUpOver<StartShiftMapPopUPVC>(map);
       ASSERT_TRUE(popUp) << "no route pop-up over the map";
       look(m.app, *popUp);
     }},
};

// Writes the tree as text to `folder/name.txt`. If the file cannot be opened, the stream fails and
// nothing is written, but the test goes on.
void writeTree(const char* folder, const std::string& name, const kit::View& root) {
  std::ofstream out(std::string(folder) + "/" + name + ".txt");
  out << testsupport::viewTreeText(root);
}

}  // namespace

TEST(PopUpScreens, EveryPopUpGrowsInOverTheDimWithItsCardRounded) {
  // Null when the variable is unset; no trees are written then.
  const char* treeFolder = std::getenv("CORVANE_VIEW_TREES");
  for (const Opening& opening : kOpenings) {
    SCOPED_TRACE(opening.name);
    bool looked = false;
    // An ASSERT inside this look returns from the look only, so the checks that follow it in the
    // same look are skipped.
    opening.open([&](AppHarness& app, kit::ViewController& popUp) {
      looked = true;
      ASSERT_TRUE(popUp.isViewLoaded());
      auto root = popUp.view();
      // The "-opened" tree is captured before any time passes, and the "-shown" tree after exactly
      // one animation duration.
      if (treeFolder) writeTree(treeFolder, std::string(opening.name) + "-opened", *root);
      app.advance(kPopUpAnimationDuration);
      if (treeFolder) writeTree(treeFolder, std::string(opening.name) + "-shown", *root);
      // The dim is the root view itself: black at 0.6 alpha.
      EXPECT_EQ(root->backgroundColor(), kit::Color::black().withAlpha(0.6));
      // It grew in from transparent.
      ASSERT_TRUE(root->lastAnimation());
      // The root's last animation must start from alpha 0 and run for the shared pop-up duration.
      EXPECT_EQ(root->lastAnimation()->fromAlpha, 0);
      EXPECT_EQ(root->lastAnimation()->duration, kPopUpAnimationDuration);
      EXPECT_EQ(root->alpha(), 1);
      // Once the animation has ended, the root is fully opaque and no transform is left on it.
      EXPECT_TRUE(root->transform().isIdentity());
      // The card is the first thing on the dim, rounded.
      ASSERT_FALSE(root->subviews().empty());
      EXPECT_GT(root->subviews().front()->layer().cornerRadius, 0);
    });
    // Fails when `open` returned early, for example through a helper's failed ASSERT, so a pop-up
    // that was never reached is not passed over silently.
    EXPECT_TRUE(looked) << "the pop-up was not reached";
  }
}

}  // namespace popupscreens_test
