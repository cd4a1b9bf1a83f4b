#pragma once

// Screens reached across the application the way their own tests reach them, for the tests
// here that drive one behaviour through many screens.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "client/ClientCell.h"
#include "client/ClientVCFixture.h"
#include "collection/ClientPopUpFixture.h"
#include "collection/CollectionFixture.h"
#include "collection/DropOffVC.h"
#include "collection/NewCollectedViewVC.h"
#include "dashboard/HomeVCFixture.h"
#include "kit/ui/ViewController.h"
#include "map/MapFixture.h"
#include "messaging/ThreadFixture.h"
#include "support/AppHarness.h"
#include "ui/CustomDetailsView.h"

namespace apptest {

// A test fixture used as a plain object, set up and torn down as around a test, to reach a
// screen the way its own tests do.
template <typename Fixture>
struct Reach : Fixture {
  Reach() { this->SetUp(); }
  ~Reach() override { this->TearDown(); }
  void TestBody() override {}
  using Fixture::app;
};

struct Messages : Reach<messagetest::ThreadTest> {
  using ThreadTest::attachButton;
  using ThreadTest::composeShown;
  using ThreadTest::fill;
  using ThreadTest::openLoaded;
  using ThreadTest::openThread;
  using ThreadTest::pickFromList;
  using ThreadTest::pickPhoto;
  using ThreadTest::sendButton;
  using ThreadTest::typeReply;
};

template <typename Screen>
struct PatientRows : Reach<collectiontest::RowsTest<Screen>> {
  using collectiontest::RowsTest<Screen>::cell;
  using collectiontest::RowsTest<Screen>::chooseLocality;
  using collectiontest::RowsTest<Screen>::choosePatient;
  using collectiontest::RowsTest<Screen>::chooseTubes;
  using collectiontest::RowsTest<Screen>::pickDateOfBirth;
  using collectiontest::RowsTest<Screen>::pickPhoto;
  using collectiontest::RowsTest<Screen>::popUp;
  using collectiontest::RowsTest<Screen>::screen;
  using collectiontest::RowsTest<Screen>::turnAndTapDone;

  // The screen, opened as its own tests open it; the missed-draw screen's list of technicians to
  // hand the draw to comes back empty.
  Screen& open() {
    Screen& opened = collectiontest::RowsTest<Screen>::open();
    if constexpr (std::is_same_v<Screen, NewCollectedViewVC>) {
      this->app.nextRequest("availabletechnicianlist")
          .reply({{"status", "OK"}, {"technicianlist", nlohmann::json::array()}});
    }
    return opened;
  }
};
using Rows = PatientRows<NewCollectedScreenVC>;

struct ClientScreen : Reach<collectiontest::ClientPopUpTest> {
  using ClientPopUpTest::client;
  using ClientPopUpTest::openFromStrip;
  using ClientPopUpTest::stripOf;

  // The pop-up the first row's strip action `title` lays over the screen, opened once more on the
  // screen already shown; none when it opened none.
  template <typename PopUp>
  std::shared_ptr<PopUp> openAgain(const std::string& title) {
    auto& strip = stripOf(0);
    for (int i = 0; i < strip.numberOfItemsInSection(0); ++i) {
      auto cell =
          std::dynamic_pointer_cast<ClientStatusCell>(strip.cellForItemAtIndexPath(kit::IndexPath::forItem(i, 0)));
      if (cell && cell->lbTitle->text() == title) app.tapItem(strip, i);
    }
    return client->children().empty() ? nullptr : std::dynamic_pointer_cast<PopUp>(client->children().back());
  }
};

struct Map : Reach<maptest::MapFixture> {
  using MapFixture::givePosition;
  using MapFixture::openMap;
};

// The success a form's request is answered with.
inline const nlohmann::json kOK = {{"status", "OK"}, {"message", "Done"}};

// How many requests (uploads when `upload`) to `endpoint` have gone out.
inline size_t sentCount(testsupport::AppHarness& app, const std::string& endpoint, bool upload) {
  if (!upload) return app.requests(endpoint).size();
  size_t n = 0;
  for (const auto& seen : app.uploads()) n += seen.endpoint() == endpoint;
  return n;
}

// Lets what follows a reply happen, taps the one action of the alert it leaves (a reminder, the
// result's "Ok"), if any, and lets `settle` seconds more pass.
inline void acknowledge(testsupport::AppHarness& app, double settle = 1.0) {
  app.advance(1.0);
  if (auto alert = app.alert(); alert && !alert->actions().empty())
    app.tapAlertAction(alert->actions().front()->title());
  app.advance(settle);
}

// A reply of reasons to reject with, one reason.
inline const nlohmann::json kReasons = {{"status", "OK"}, {"reasonlist", {{{"id", 9}, {"reason", "Sick"}}}}};

// What the dashboard's picker offers: one technician to transfer to, one service hub.
inline const nlohmann::json kTechnicians = {
    {"status", "OK"}, {"total_records", 1}, {"technicianlist", {{{"tech_id", 8}, {"tech_name", "Ari Cole"}}}}};
inline const nlohmann::json kServiceHubs = {
    {"status", "OK"},
    {"total_records", 1},
    {"servicehublist", {{{"servicehub_id", 31}, {"servicehub_name", "North Hub"}}}}};

// The dashboard's row `row` asks for the picker: its transfer button, or its leading swipe's
// "Service Hub".
inline void tapTransfer(testsupport::AppHarness& app, HomeVC& home, int row) {
  app.tap(*dashboardtest::cellAt(home, row).btnClientTransfer);
}
inline void swipeToServiceHub(testsupport::AppHarness& app, HomeVC& home, int row) {
  app.swipe(*home.tblListOrders, row, kit::SwipeEdge::leading);
  app.tapSwipeAction(*home.tblListOrders, "Service Hub");
}

// The pop-up `opener` laid over itself last, as a `T`.
template <typename T>
std::shared_ptr<T> popUpOver(kit::ViewController& opener) {
  return opener.children().empty() ? nullptr : std::dynamic_pointer_cast<T>(opener.children().back());
}

// The dashboard's shared picker of a transfer or a service hub, opened by `open` on two
// collected stops around a transferable one, with the first entry of `list`'s reply chosen on the
// untouched wheel.
inline CustomDetailsView& openDashboardPicker(testsupport::AppHarness& app,
                                              const std::function<void(testsupport::AppHarness&, HomeVC&)>& open,
                                              const char* list, const nlohmann::json& entries) {
  using namespace dashboardtest;
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  app.location().setLastKnownLocation(kit::Location{kit::Coordinate{45.07, 7.68}});
  auto& home =
      launchDashboard(app, dashboard({stop("20", "5"), stop("21", "2", {{"clienttransfer", 1}}), stop("22", "5")}));
  open(app, home);
  auto& picker = *CustomDetailsView::shared();
  app.nextRequest(list).reply(entries);
  app.tap(*picker.btnSelection);
  app.tapAlertAction("Done");
  return picker;
}

// The client screen's drop-off pop-up of a collected patient, with the one laboratory chosen.
inline std::shared_ptr<DropOffVC> openDropOffWithLaboratory(ClientScreen& c) {
  auto popUp = c.openFromStrip<DropOffVC>(clienttest::patientRow({{"status", "5"}}), "Drop Off");
  if (!popUp) return nullptr;
  c.app.nextRequest("laboratorieslist")
      .reply({{"status", "OK"}, {"laboratorieslist", {{{"laboratory_id", 4}, {"laboratory_name", "North Lab"}}}}});
  c.app.tap(*popUp->btnSelectLaboratory);
  c.app.tapAlertAction("Done");
  return popUp;
}

}  // namespace apptest
