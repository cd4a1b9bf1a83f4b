// Client transfer and service-hub marking, end to end on the shared picker: the list request,
// the wheel, the update request and its result alert.

#include <gtest/gtest.h>

#include "dashboard/HomeVCFixture.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextView.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "ui/CustomDetailsView.h"

using namespace dashboardtest;
using testsupport::AlertSeen;
using testsupport::ToastSeen;

namespace {

// Every road uses the one shared CustomDetailsView. State left on it by one step or test is what
// the next step reads, which is why later tests can check that lists and choices are emptied.
CustomDetailsView& picker() { return *CustomDetailsView::shared(); }

// The two hubs, ids 31 and 32, are listed in wheel order. Turning the wheel to row 1 therefore
// sends servicehub_id=32 in the update.
nlohmann::json hubs() {
  return {{"status", "OK"},
          {"total_records", 2},
          {"servicehublist",
           {{{"servicehub_id", 31}, {"servicehub_name", "North Hub"}},
            {{"servicehub_id", 32}, {"servicehub_name", "South Hub"}}}}};
}

// tech_id values here are numbers. A text tech_id makes the list fail to decode (see
// TheListIsNotAvailableUntilItArrivesOrWhenItDoesNotDecode), so these replies are the decodable
// form.
nlohmann::json technicians() {
  return {
      {"status", "OK"},
      {"total_records", 2},
      {"technicianlist", {{{"tech_id", 8}, {"tech_name", "Ari Cole"}}, {{"tech_id", 9}, {"tech_name", "Bo Lind"}}}}};
}

// Two collected stops, "20" and "22", and a transferable stop "21".
nlohmann::json threeStops() {
  // Row 0 is client "20" and row 2 is client "22". Row 1, client "21", is the one the transfer
  // tests reach through its btnClientTransfer.
  return dashboard({stop("20", "5", {{"client_name", "Hilltop Care"}}),
                    stop("21", "2", {{"client_name", "Lakeside"}, {"clienttransfer", 1}}),
                    stop("22", "5", {{"client_name", "Riverside"}})});
}

// Signed in with a known position, showing threeStops().
HomeVC& launchWithStops(AppHarness& app) {
  // The authorization and this last known position are what put latitude=45.07 and longitude=7.68
  // into the update and transfer bodies checked below.
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  app.location().setLastKnownLocation(kit::Location{kit::Coordinate{45.07, 7.68}});
  return launchDashboard(app, threeStops());
}

// The swipe must come first because the "Service Hub" action exists only on an open row. Row 0
// makes client "20" the subject of the road.
void startServiceHub(AppHarness& app, HomeVC& home, int row = 0) {
  app.swipe(*home.tblListOrders, row, kit::SwipeEdge::leading);
  app.tapSwipeAction(*home.tblListOrders, "Service Hub");
}

// Opens the wheel, turns it to `row` (or leaves it) and taps "Done".
void choose(AppHarness& app, std::optional<int> row) {
  app.tap(*picker().btnSelection);
  // The wheel is the first subview of the alert's content controller. The cast fails the test
  // outright if that layout changes, instead of turning a null pointer.
  auto alert = app.alert();
  ASSERT_TRUE(alert);
  ASSERT_TRUE(alert->contentViewController());
  auto wheel = std::dynamic_pointer_cast<kit::PickerView>(alert->contentViewController()->view()->subviews().at(0));
  ASSERT_TRUE(wheel);
  // With nullopt the wheel keeps its first row, so "Done" takes entry 0.
  if (row) app.turnPicker(*wheel, *row);
  app.tapAlertAction("Done");
}

}  // namespace

TEST(HomeVCTransfer, MarkingAtAServiceHubEndToEnd) {
  AppHarness app;
  auto& home = launchWithStops(app);
  startServiceHub(app, home);
  // Starting the road sets the picker to service-hub mode, titles it with the client of the swiped
  // row, and records that client both on the controller and in the defaults.
  EXPECT_TRUE(app.consoleContains("Service hub Action"));
  EXPECT_TRUE(picker().isShown());
  EXPECT_TRUE(picker().isServiceHub);
  EXPECT_EQ(picker().titleHeader->text(),
            "Please confirm that you would like to mark all collected orders for Hilltop Care as At Hub");
  EXPECT_EQ(home.selectedClientId, "20");
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::clientId), "20");

  // The hub list goes out with an empty body and without the overlay, so the picker stays usable
  // while it loads.
  auto list = app.nextRequest("servicehub");
  EXPECT_EQ(list.body(), "");
  EXPECT_FALSE(app.overlayRunning()) << "the lists load without the overlay";
  list.reply(hubs());
  // Names and ids are parallel vectors: index i of one belongs to index i of the other, which is
  // how the chosen row becomes an id.
  EXPECT_EQ(picker().dataSource, (std::vector<std::string>{"North Hub", "South Hub"}));
  EXPECT_EQ(picker().dataSourceID, (std::vector<int64_t>{31, 32}));
  ASSERT_TRUE(home.dataSourceServiceHub);

  choose(app, 1);
  EXPECT_TRUE(app.consoleContains("Selected Value is South Hub"));
  EXPECT_EQ(picker().btnSelection->title(kit::ControlState::normal), "South Hub");
  EXPECT_EQ(picker().titleButton, "South Hub");

  app.tap(*picker().btnSubmit);
  auto update = app.nextRequest("atservicehubupdate?");
  EXPECT_EQ(update.url(), std::string(AppHarness::kBaseURL) + "atservicehubupdate?");
  // The body order is fixed: tech_id, client_id, servicehub_id, then the position. 32 is the id of
  // the South Hub row chosen above.
  EXPECT_EQ(update.body(), "tech_id=7&client_id=20&servicehub_id=32&latitude=45.07&longitude=7.68");
  EXPECT_TRUE(picker().isShown()) << "the picker stays while the request runs";

  // A reply carrying a message empties both lists at once but leaves the picker up. The picker
  // closes only when "Ok" is tapped, and that also starts a dashboard reload, answered at the end.
  update.reply({{"status", "OK"}, {"message", "Marked at South Hub"}});
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "Marked at South Hub", {"Ok"}}));
  EXPECT_TRUE(picker().dataSource.empty());
  EXPECT_TRUE(picker().dataSourceID.empty());
  EXPECT_TRUE(picker().isShown());
  app.tapAlertAction("Ok");
  EXPECT_FALSE(picker().isShown());
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
}

TEST(HomeVCTransfer, TransferringAClientEndToEnd) {
  AppHarness app;
  auto& home = launchWithStops(app);
  // techUserId is changed after launch but before the tap. The road reads it on the tap, as techID
  // "70" shows, and that is the value sent as tech_id.
  app.defaults().setString(SessionKey::techUserId, "70");
  app.tap(*cellAt(home, 1).btnClientTransfer);
  EXPECT_EQ(home.techID, "70");
  EXPECT_EQ(home.selectedClientId, "21");
  EXPECT_TRUE(picker().isShown());
  EXPECT_FALSE(picker().isServiceHub);
  EXPECT_EQ(picker().titleHeader->text(), "Please select the technician you would like to transfer Lakeside To");
  app.nextRequest("availabletechnicianlist").reply(technicians());

  // The selection is stored in technicianName and techIdSelected: entry 0 of technicians() gives
  // id 8.
  choose(app, std::nullopt);  // "Done" on an untouched wheel takes the first entry
  EXPECT_EQ(home.technicianName, "Ari Cole");
  EXPECT_EQ(home.techIdSelected, 8);
  // The notes contain '&' and '=', so comparing decoded fields below checks that they reach the
  // server as one value and do not split the body.
  app.type(*picker().txtNotes, "Bring ice & labels=2");
  app.tap(*picker().btnSubmit);
  // Submit clears home.dataSource before any reply comes back.
  EXPECT_FALSE(home.dataSource.has_value());

  auto transfer = app.nextRequest("transferclients?");
  EXPECT_EQ(transfer.fieldNames(),
            (std::vector<std::string>{"tech_id", "newtechnicianid", "client_id", "notes", "latitude", "longitude"}));
  EXPECT_EQ(transfer.field("tech_id"), "70");
  EXPECT_EQ(transfer.field("newtechnicianid"), "8");
  EXPECT_EQ(transfer.field("client_id"), "21");
  EXPECT_EQ(transfer.field("notes"), "Bring ice & labels=2");
  EXPECT_EQ(transfer.field("latitude"), "45.07");
  EXPECT_EQ(transfer.field("longitude"), "7.68");

  // A refusal with a message is shown the same way and ends the road the same way.
  transfer.reply({{"status", "FAIL"}, {"message", "Technician is off shift"}});
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "Technician is off shift", {"Ok"}}));
  // The notes field is emptied when the result arrives, on FAIL as on OK.
  EXPECT_EQ(picker().txtNotes->text(), "");
  app.tapAlertAction("Ok");
  EXPECT_FALSE(picker().isShown());
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
}

TEST(HomeVCTransfer, NothingChosenAsksForAChoiceAndSendsNothing) {
  AppHarness app;
  auto& home = launchWithStops(app);
  app.tap(*cellAt(home, 1).btnClientTransfer);
  app.nextRequest("availabletechnicianlist").reply(technicians());
  // Submitting with nothing chosen only shows a bottom toast, whose wording names the road, and
  // sends no request.
  app.tap(*picker().btnSubmit);
  EXPECT_EQ(app.lastToast(), (ToastSeen{"please select technician", 0.8, kit::ToastPosition::bottom}));

  // After a chosen technician, the service-hub road starts with nothing chosen again.
  choose(app, 1);
  // Cancel closes the picker and reloads the dashboard. The reply restores the three rows, so row
  // 0 can be swiped again.
  app.tap(*picker().btnCancel);
  app.nextRequest("dashboardorders").reply(threeStops());
  startServiceHub(app, home);
  app.nextRequest("servicehub").reply(hubs());
  // A technician chosen on the earlier road does not carry over: the button shows its placeholder
  // again, and Submit refuses.
  EXPECT_EQ(picker().btnSelection->title(kit::ControlState::normal), "Select Service Hub");
  app.tap(*picker().btnSubmit);
  EXPECT_EQ(app.lastToast(), (ToastSeen{"please select service hub", 0.8, kit::ToastPosition::bottom}));
  EXPECT_TRUE(app.requests("atservicehubupdate?").empty());
  EXPECT_TRUE(app.requests("transferclients?").empty());
}

TEST(HomeVCTransfer, CancelOnTheWheelKeepsTheEarlierChoice) {
  AppHarness app;
  auto& home = launchWithStops(app);
  startServiceHub(app, home);
  app.nextRequest("servicehub").reply(hubs());
  choose(app, 1);
  // Reopening the wheel after a choice offers Cancel and Done again.
  app.tap(*picker().btnSelection);
  // Cancel on the left, Done on the right, as on every other wheel.
  EXPECT_EQ(app.alertActionsAsDrawn(), (std::vector<std::string>{"Cancel", "Done"}));
  auto wheel = std::dynamic_pointer_cast<kit::PickerView>(app.alert()->contentViewController()->view()->subviews()[0]);
  app.turnPicker(*wheel, 0);
  app.tapAlertAction("Cancel");
  // The service-hub road stores its choice in the same technicianName and techIdSelected fields as
  // the transfer road. Cancel keeps South Hub and 32 even though the wheel was turned to row 0.
  EXPECT_EQ(home.technicianName, "South Hub");
  EXPECT_EQ(home.techIdSelected, 32);
}

TEST(HomeVCTransfer, TheListIsNotAvailableUntilItArrivesOrWhenItDoesNotDecode) {
  AppHarness app;
  auto& home = launchWithStops(app);
  app.tap(*cellAt(home, 1).btnClientTransfer);
  // Before the list arrives, tapping the selection shows a centred toast and opens no wheel.
  app.tap(*picker().btnSelection);
  EXPECT_EQ(app.lastToast(), (ToastSeen{"List not available", 0.8, kit::ToastPosition::centre}));
  EXPECT_FALSE(app.alert());

  // tech_id as text does not decode: the lists stay empty.
  app.nextRequest("availabletechnicianlist")
      .reply({{"status", "OK"}, {"total_records", 1}, {"technicianlist", {{{"tech_id", "8"}, {"tech_name", "Ari"}}}}});
  // A decode failure is logged and leaves the lists empty, so the wheel still refuses to open. The
  // tap has still set currentPickerType to laboratory.
  EXPECT_TRUE(app.consoleContains("Json parser error: "));
  EXPECT_TRUE(picker().dataSource.empty());
  app.tap(*picker().btnSelection);
  EXPECT_FALSE(app.alert());
  EXPECT_EQ(home.currentPickerType, PickerType::laboratory);
}

TEST(HomeVCTransfer, TheWheelHasNoRowsBeforeItWasFirstOpened) {
  AppHarness app;
  auto& home = launchWithStops(app);
  // The rows are filled by hand. currentPickerType, not the data, decides whether the wheel
  // reports any rows: 0 rows until it is laboratory, then 1.
  kit::PickerView wheel;
  picker().dataSource = {"A"};
  picker().dataSourceID = {1};
  EXPECT_EQ(home.pickerViewNumberOfRowsInComponent(wheel, 0), 0);
  EXPECT_EQ(home.pickerViewTitleForRow(wheel, 0, 0), "");
  home.currentPickerType = PickerType::laboratory;
  EXPECT_EQ(home.pickerViewNumberOfRowsInComponent(wheel, 0), 1);
  EXPECT_EQ(home.pickerViewTitleForRow(wheel, 0, 0), "A");
}

TEST(HomeVCTransfer, AResultWithoutMessageLeavesThePickerAsItWas) {
  AppHarness app;
  auto& home = launchWithStops(app);
  startServiceHub(app, home);
  app.nextRequest("servicehub").reply(hubs());
  choose(app, 0);
  app.tap(*picker().btnSubmit);
  // A status with no message shows no alert, keeps the picker and its two entries, and still asks
  // for a dashboard reload.
  app.nextRequest("atservicehubupdate?").reply({{"status", "OK"}});
  EXPECT_FALSE(app.alert());
  EXPECT_TRUE(picker().isShown());
  EXPECT_EQ(picker().dataSource.size(), 2u);
  // The dashboard asks for what the server now holds all the same.
  app.nextRequest("dashboardorders").reply(threeStops());
  EXPECT_FALSE(app.overlayRunning());

  // ... and it can be submitted again.
  app.tap(*picker().btnSubmit);
  // A transport failure leaves the picker open and no overlay running, so the user can retry.
  app.nextRequest("atservicehubupdate?").failTransport();
  EXPECT_TRUE(picker().isShown());
  EXPECT_FALSE(app.overlayRunning());
}

TEST(HomeVCTransfer, OfflineAtSubmitShowsTheAlertAndKeepsThePicker) {
  AppHarness app;
  auto& home = launchWithStops(app);
  startServiceHub(app, home);
  app.nextRequest("servicehub").reply(hubs());
  choose(app, 0);
  // Connectivity is checked before sending: offline, Submit shows the alert, keeps the picker and
  // sends no update.
  app.setOnline(false);
  app.tap(*picker().btnSubmit);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  EXPECT_TRUE(app.requests("atservicehubupdate?").empty());
  EXPECT_TRUE(picker().isShown());
}

TEST(HomeVCTransfer, ADoubleTapOnSubmitSendsOneUpdateOnEitherRoadAndAFailureFreesIt) {
  // Each case names the list request that opens the road, its reply, and the update that Submit
  // sends. The same sequence runs on both roads.
  struct Case {
    const char* name;
    const char* list;
    nlohmann::json listReply;
    const char* update;
  };
  for (const Case& c : {Case{"service hub", "servicehub", hubs(), "atservicehubupdate?"},
                        Case{"transfer", "availabletechnicianlist", technicians(), "transferclients?"}}) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    auto& home = launchWithStops(app);
    // The service-hub road starts with a swipe on row 0, and the transfer road with row 1's
    // transfer button.
    c.list == std::string("servicehub") ? startServiceHub(app, home) : app.tap(*cellAt(home, 1).btnClientTransfer);
    app.nextRequest(c.list).reply(c.listReply);
    choose(app, 0);

    // The offline refusal must not leave Submit locked: the tap that follows, back online, still
    // sends.
    app.setOnline(false);
    app.tap(*picker().btnSubmit);
    app.tapAlertAction("OK");
    app.setOnline(true);
    app.tap(*picker().btnSubmit);
    // The second tap comes while the first update is still unanswered and must send nothing, so
    // exactly one request exists.
    app.tap(*picker().btnSubmit);
    ASSERT_EQ(app.requests(c.update).size(), 1u);
    app.nextRequest(c.update).failTransport();
    // Once the update fails in transport, Submit is enabled again and a second request goes out.
    app.tap(*picker().btnSubmit);
    ASSERT_EQ(app.requests(c.update).size(), 2u) << "after a failure Submit works again";
    app.nextRequest(c.update).reply({{"status", "OK"}, {"message", "Done"}});
    app.tapAlertAction("Ok");
    app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  }
}

TEST(HomeVCTransfer, OfflineTheListsStillGoOutAndFailQuietly) {
  AppHarness app;
  auto& home = launchWithStops(app);
  // Offline, the list request is still sent. Its failure is silent: no alert, the picker stays,
  // and the wheel later reports the list as not available.
  app.setOnline(false);
  startServiceHub(app, home);
  app.nextRequest("servicehub").failTransport();
  EXPECT_FALSE(app.alert());
  EXPECT_TRUE(picker().isShown());
  app.tap(*picker().btnSelection);
  EXPECT_EQ(app.lastToast(), (ToastSeen{"List not available", 0.8, kit::ToastPosition::centre}));
}

// The road's client is the row whose action was tapped: swiping another collected row open
// while the picker is up must not change whom the marking is about.
TEST(HomeVCTransfer, SwipingAnotherRowDoesNotChangeTheClientOfARoadUnderWay) {
  AppHarness app;
  auto& home = launchWithStops(app);
  startServiceHub(app, home, 0);
  app.nextRequest("servicehub").reply(hubs());
  // The table builds another row's actions ("Riverside") under the open picker, never tapped.
  home.tblListOrders->leadingSwipeActions(kit::IndexPath::forRow(2, 0));
  choose(app, 0);
  app.tap(*picker().btnSubmit);
  EXPECT_EQ(app.nextRequest("atservicehubupdate?").field("client_id"), "20");
  // This answers the update just taken above.
  app.reply({{"status", "OK"}, {"message", "Done"}});
  app.tapAlertAction("Ok");
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
}

// A list that arrives after its road ended is dropped instead of filling the picker.
TEST(HomeVCTransfer, ALateListReplyForAnEndedRoadIsDropped) {
  AppHarness app;
  auto& home = launchWithStops(app);
  app.tap(*cellAt(home, 1).btnClientTransfer);
  auto late = app.nextRequest("availabletechnicianlist");
  // The road ends before its list arrives. The late reply must leave the shared picker empty.
  app.tap(*picker().btnCancel);  // the road ends; the dashboard reloads
  app.nextRequest("dashboardorders").reply(threeStops());
  late.reply(technicians());
  EXPECT_TRUE(picker().dataSource.empty());

  // A newer road: the older road's list cannot fill it either.
  app.tap(*cellAt(home, 1).btnClientTransfer);
  auto older = app.nextRequest("availabletechnicianlist");
  app.tap(*picker().btnCancel);
  app.nextRequest("dashboardorders").reply(threeStops());
  startServiceHub(app, home);
  auto newer = app.nextRequest("servicehub");
  // The older transfer list arrives while a newer service-hub road is open. Only the newer road's
  // own reply fills the picker.
  older.reply(technicians());
  EXPECT_TRUE(picker().dataSource.empty());
  newer.reply(hubs());
  EXPECT_EQ(picker().dataSource, (std::vector<std::string>{"North Hub", "South Hub"}));
}

TEST(HomeVCTransfer, ATransferButtonOfARowThatIsNotADictionaryStillAsksForTheList) {
  AppHarness app;
  // The only row is a bare string. The road logs "INVALID operation" and shows no picker, yet the
  // technician list request still goes out, and it is answered so that none is left pending.
  auto& home = launchDashboard(app, dashboard({"x"}));
  home.startTransferRoad(0);
  app.settle();
  EXPECT_TRUE(app.consoleContains("INVALID operation"));
  EXPECT_FALSE(picker().isShown());
  app.nextRequest("availabletechnicianlist").reply(technicians());
}
