// The dashboard's set-up, its list request and reply, opening a client, the reload
// notifications, pull to refresh and the technician's picture.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "client/ClientVC.h"
#include "dashboard/HomeVC.h"
#include "dashboard/HomeVCFixture.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/net/JPEG.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"

using namespace dashboardtest;
using testsupport::ToastSeen;

TEST(HomeVC, LoadsItsLayoutThenAsksForTheDayOnAppearance) {
  AppHarness app;
  // Signs in with technician id "7" and a contact name and number. These fill the contact labels
  // and the tech_id of the dashboard request.
  app.launchSignedIn("7", "Dana Reyes", "555-0100");
  auto& home = app.top<HomeVC>();

  EXPECT_TRUE(home.viewStartShift->isHidden());
  EXPECT_EQ(home.viewCurrentLocatin->layer().cornerRadius, 5);
  EXPECT_EQ(home.btnRefresh->layer().cornerRadius, 5);
  EXPECT_EQ(home.btnLogout->layer().cornerRadius, 5);
  EXPECT_EQ(home.viewCurrentLocatin->layer().shadowColor, kit::Color::darkGray());
  EXPECT_EQ(home.viewCurrentLocatin->layer().shadowOpacity, 1.0);
  EXPECT_EQ(home.viewCurrentLocatin->layer().shadowRadius, 5);
  EXPECT_EQ(home.lblLocation->text(), "");
  ASSERT_EQ(home.tblListOrders->refreshControl(), home.refreshControl);
  EXPECT_EQ(home.refreshControl->attributedTitle()->text, "Pull to refresh");
  EXPECT_EQ(home.lblContactName->text(), "Dana Reyes");
  EXPECT_EQ(home.lblContactNumber->text(), "555-0100");
  // A corner radius of half the height draws the profile picture as a circle.
  EXPECT_EQ(home.imgProfile->layer().cornerRadius, home.imgProfile->frame().height() / 2);
  // The observers come on the turn after loading, before the reload queued by the appearance.
  EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(NotificationName::allAccepted), 1u);

  // The appearance sends tech_id alone. The overlay runs from the send until the reply, and no
  // other request is left open afterwards.
  auto request = app.nextRequest("dashboardorders");
  EXPECT_EQ(request.body(), "tech_id=7");
  EXPECT_TRUE(app.overlayRunning());
  request.reply(dashboard(nlohmann::json::array()));
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(app.unansweredRequestCount(), 0u);
}

TEST(HomeVC, WithoutATechnicianIdSendsNothingAndShowsEmptyContactLabels) {
  AppHarness app;
  app.defaults().setString(SessionKey::loggedin, "YES");
  // techUserId is stored as a number, not text. The dashboard treats it as absent: no request at
  // launch or on pull, and empty contact labels.
  app.defaults().setObject(SessionKey::techUserId, 7);  // not text
  app.launch();
  auto& home = app.top<HomeVC>();
  EXPECT_TRUE(app.requests("dashboardorders").empty());
  EXPECT_EQ(home.lblContactName->text(), "");
  EXPECT_EQ(home.lblContactNumber->text(), "");
  app.pullToRefresh(*home.tblListOrders);
  EXPECT_TRUE(app.requests("dashboardorders").empty());
}

TEST(HomeVC, AnOkReplyFillsTheRowsTotalsAndDate) {
  AppHarness app;
  // The totals 12 orders and 5 patients, and the date, come from the reply built by dashboard().
  // The rows show "Client " plus each stop's id.
  auto& home = launchDashboard(app, dashboard({stop("1", "0"), stop("2", "3")}));

  EXPECT_EQ(home.tblListOrders->numberOfRowsInSection(0), 2);
  EXPECT_EQ(cellAt(home, 0).lblName->text(), "Client 1");
  EXPECT_EQ(cellAt(home, 1).lblName->text(), "Client 2");
  EXPECT_EQ(home.lblStops->text(), "2 Stops");
  EXPECT_EQ(home.lblOrders->text(), "12 Orders");
  EXPECT_EQ(home.lblPatients->text(), "5 Patients");
  EXPECT_EQ(home.lblDate->text(), "Thursday, January 1, 2026");
  EXPECT_EQ(home.noDataFound->text(), "");
  EXPECT_FALSE(app.lastToast().has_value());
}

TEST(HomeVC, AnEmptyListIsNotNoOrdersFound) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard(nlohmann::json::array()));
  EXPECT_EQ(home.tblListOrders->numberOfRowsInSection(0), 0);
  // An OK reply with no rows is not a failure: noDataFound stays blank, and the stop count reads
  // 0.
  EXPECT_EQ(home.noDataFound->text(), "");
  EXPECT_EQ(home.lblStops->text(), "0 Stops");
}

TEST(HomeVC, AnOkReplyWithoutRowsKeepsTheRowsButUpdatesTotalsDateAndShift) {
  AppHarness app;
  // The second argument sets the reply's tech_background_location_status. "1" shows End Shift.
  auto& home = launchDashboard(app, dashboard({stop("1", "0"), stop("2", "0")}, "1"));
  EXPECT_FALSE(home.btnEndShift->isHidden());

  app.pullToRefresh(*home.tblListOrders);
  app.nextRequest("dashboardorders")
      .reply({{"status", "OK"},
              {"total_stops", 9},
              {"total_orders", "7"},  // text: not a number, label kept
              {"tech_background_location_status", "0"}});
  // With no orders in the reply, the old rows stay. total_stops as a number is applied,
  // total_orders as text keeps 12, the absent patients keep 5, the absent date empties its label,
  // and status "0" hides End Shift.
  EXPECT_EQ(home.tblListOrders->numberOfRowsInSection(0), 2);
  EXPECT_EQ(cellAt(home, 1).lblName->text(), "Client 2");
  EXPECT_EQ(home.lblStops->text(), "9 Stops");
  EXPECT_EQ(home.lblOrders->text(), "12 Orders");
  EXPECT_EQ(home.lblPatients->text(), "5 Patients");
  EXPECT_EQ(home.lblDate->text(), "");
  EXPECT_TRUE(home.btnEndShift->isHidden());
}

TEST(HomeVC, AFailedReplyEmptiesTheListAndToastsItsMessageButStillAppliesTheShift) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "0")}));

  app.pullToRefresh(*home.tblListOrders);
  app.nextRequest("dashboardorders")
      .reply({{"status", "FAIL"}, {"message", "No route today"}, {"tech_background_location_status", "2"}});
  // FAIL empties the rows, shows "No Orders Found" and toasts the server's message, centred for
  // 0.8 s. Status "2" still shows "Private" in bold 18 and stops location updates.
  EXPECT_EQ(home.tblListOrders->numberOfRowsInSection(0), 0);
  EXPECT_EQ(home.noDataFound->text(), "No Orders Found");
  EXPECT_EQ(app.lastToast(), (ToastSeen{"No route today", 0.8, kit::ToastPosition::centre}));
  EXPECT_EQ(home.lblLocation->text(), "Private");
  EXPECT_EQ(home.lblLocation->font(), kit::Font::boldSystem(18));
  EXPECT_FALSE(home.locationManager->isUpdatingLocation());
  EXPECT_FALSE(app.overlayRunning());
}

TEST(HomeVC, ARepliesWithoutTextStatusChangesNothingButTheShiftAndSpinner) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "0")}));
  app.pullToRefresh(*home.tblListOrders);
  app.nextRequest("dashboardorders")
      .reply({{"status", 1}, {"message", "odd"}, {"tech_background_location_status", "1"}});
  // A numeric status is read as neither OK nor FAIL. Rows, text and toasts stay as they were; only
  // the shift status ("1" keeps End Shift visible) and the spinner change.
  EXPECT_EQ(home.tblListOrders->numberOfRowsInSection(0), 1);
  EXPECT_EQ(home.noDataFound->text(), "");
  EXPECT_FALSE(app.lastToast().has_value());
  EXPECT_FALSE(home.btnEndShift->isHidden());
  EXPECT_FALSE(home.refreshControl->isRefreshing());
}

// Every finished request ends the pull-to-refresh spinner, whatever the outcome.
TEST(HomeVC, PullToRefreshEndsOnEveryWayARequestFinishes) {
  struct Case {
    const char* name;
    std::function<void(AppHarness&)> answer;
    const char* emptyText;  // what noDataFound shows afterwards
  };
  const Case cases[] = {
      {"ok", [](AppHarness& app) { app.reply(dashboard(nlohmann::json::array())); }, ""},
      {"failure",
       [](AppHarness& app) {
         app.reply({{"status", "FAIL"}});
       },
       "No Orders Found"},
      {"no status", [](AppHarness& app) { app.reply(nlohmann::json::object()); }, ""},
      {"unreadable", [](AppHarness& app) { app.replyRaw("<html>502</html>"); }, "No Orders Found"},
      {"nested 50,000 levels deep",
       [](AppHarness& app) {
         // Fifty thousand nested arrays must be handled like any unreadable body: the spinner
         // stops and "No Orders Found" shows.
         app.replyRaw(R"({"status":"OK","orders":)" + std::string(50'000, '[') + std::string(50'000, ']') + "}");
       },
       "No Orders Found"},
      {"transport", [](AppHarness& app) { app.failTransport(); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    auto& home = launchDashboard(app);
    app.pullToRefresh(*home.tblListOrders);
    // The pull itself starts the spinner. Each answer below must stop it and leave no overlay.
    EXPECT_TRUE(home.refreshControl->isRefreshing());
    app.nextRequest("dashboardorders");
    c.answer(app);
    EXPECT_FALSE(home.refreshControl->isRefreshing());
    EXPECT_FALSE(app.overlayRunning());
    EXPECT_EQ(home.noDataFound->text(), c.emptyText);
  }
}

TEST(HomeVC, PullToRefreshOfflineShowsTheAlertSendsNothingAndStopsTheSpinner) {
  AppHarness app;
  auto& home = launchDashboard(app);
  app.setOnline(false);
  app.pullToRefresh(*home.tblListOrders);
  // Offline, the pull shows the connection alert and the spinner is stopped at once rather than
  // waiting for a reply.
  EXPECT_EQ(app.alertSeen(), (testsupport::AlertSeen{"", "No internet connection", {"OK"}}));
  EXPECT_TRUE(app.requests("dashboardorders").size() == 1);
  EXPECT_FALSE(home.refreshControl->isRefreshing());
}

TEST(HomeVC, SelectingARowOpensTheClientWithItsIdsAndTheCurrentPosition) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "0"), stop("2", "3", {{"visit_client_id", 4242}})}));
  // The position comes from the app delegate, not the location manager. It reaches the client
  // screen as "45.0" and "-7.25".
  app.delegate().locationUpdated(kit::Coordinate{45, -7.25});

  app.selectRow(*home.tblListOrders, 1);
  ASSERT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "ClientVC"}));
  app.allowUnansweredRequests();  // the client screen's own loading is its tests' business
  auto client = std::dynamic_pointer_cast<ClientVC>(app.topController());
  ASSERT_TRUE(client);
  // The contact number and order ids "11,12,13" come from the row as stop() builds it;
  // visit_client_id comes from the extra field.
  EXPECT_EQ(client->contactsPerson, "555-012");
  EXPECT_EQ(client->selected_patient, "2");
  EXPECT_EQ(client->vistorIDs, 4242);
  EXPECT_EQ(client->orderiDss, "11,12,13");
  EXPECT_EQ(client->latt_client_Value, "45.0");
  EXPECT_EQ(client->long_client_Value, "-7.25");
  // Opening a client also stores its id in the defaults as selectedClientId.
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::selectedClientId), "2");
  EXPECT_TRUE(app.consoleContains("Current Lattitude 45.0"));
}

TEST(HomeVC, TheClientScreenItselfGetsTheRow) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("3", "4", {{"visit_client_id", 77}})}));
  app.selectRow(*home.tblListOrders, 0);
  auto& client = app.top<ClientVC>();
  EXPECT_EQ(client.selected_patient, "3");
  EXPECT_EQ(client.contactsPerson, "555-013");
  EXPECT_EQ(client.vistorIDs, 77);
  // The client screen's own requests are not this test's business.
  for (auto& request : app.requests()) {
    if (app.session().request(request.id())->state == kit::RecordingSession::State::pending) {
      request.reply({{"status", "FAIL"}});
    }
  }
}

TEST(HomeVC, ARowWithoutClientIdRemovesTheSelectedClientAndOpensWithEmptyValues) {
  AppHarness app;
  app.defaults().setString(SessionKey::selectedClientId, "earlier");
  auto& home = launchDashboard(
      app, dashboard({stop("1", "0", {{"client_id", nullptr}, {"visit_client_id", 4.5}, {"order_ids", nullptr}})}));
  app.selectRow(*home.tblListOrders, 0);
  app.allowUnansweredRequests();  // the client screen's own loading is its tests' business
  auto client = std::dynamic_pointer_cast<ClientVC>(app.topController());
  ASSERT_TRUE(client);
  EXPECT_EQ(client->selected_patient, "");
  EXPECT_EQ(client->vistorIDs, 0);
  EXPECT_EQ(client->orderiDss, "");
  EXPECT_FALSE(app.defaults().objectForKey(SessionKey::selectedClientId).has_value());
}

TEST(HomeVC, ARowThatIsNotADictionaryOpensNothing) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({"just text", stop("2", "0")}));
  // A row that is only a string pushes nothing.
  app.selectRow(*home.tblListOrders, 0);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC"}));
}

TEST(HomeVC, EveryLiveDashboardReloadsOnEachReloadNotification) {
  const char* names[] = {NotificationName::allAccepted,      NotificationName::allRejected,
                         NotificationName::individualAccept, NotificationName::individualReject,
                         NotificationName::arrived,          NotificationName::endShift,
                         NotificationName::dropOffReCall};
  AppHarness app;
  auto& first = launchDashboard(app);
  // A second dashboard, pushed on top, is also live. Its appearance request is answered before the
  // loop starts.
  auto second = kit::Storyboard::named("Main").instantiate("HomeVC");
  app.navigation()->pushViewController(second, true);
  app.settle();
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  ASSERT_NE(&first, second.get());

  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Each of the seven names makes both dashboards reload, so exactly two requests must be
    // waiting, and both are answered before the next name.
    kit::NotificationCenter::defaultCenter().post(name);
    app.settle();
    EXPECT_EQ(app.unansweredRequestCount(), 2u);  // one from each dashboard
    app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
    app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  }
}

TEST(HomeVC, ReturningToTheForegroundLogsAndReloads) {
  AppHarness app;
  launchDashboard(app);
  // The background-to-foreground round trip logs the message and reloads the dashboard.
  kit::Application::shared().enterBackground();
  kit::Application::shared().enterForeground();
  app.settle();
  EXPECT_TRUE(app.consoleContains("App moved to ForeGround!"));
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
}

TEST(HomeVC, APopUpCancelReloadsAndClearsEveryKindButArrived) {
  AppHarness app;
  launchDashboard(app);
  for (auto kind : {PopUpKind::rejectRoute, PopUpKind::acceptRoute, PopUpKind::acceptClient, PopUpKind::rejectClient,
                    PopUpKind::enRoute, PopUpKind::arrived, PopUpKind::endShift}) {
    // Every pop-up flag is first set to its own kind's value.
    popUpFlag(kind) = valueOf(kind);
  }
  // Cancelling a picker clears every flag except arrived, which keeps "6", and it reloads the
  // dashboard.
  kit::NotificationCenter::defaultCenter().post(NotificationName::pickerNotifiedCancel);
  app.settle();
  EXPECT_EQ(popUpArrived, "6");
  for (auto kind : {PopUpKind::rejectRoute, PopUpKind::acceptRoute, PopUpKind::acceptClient, PopUpKind::rejectClient,
                    PopUpKind::enRoute, PopUpKind::endShift}) {
    EXPECT_EQ(popUpFlag(kind), "");
  }
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
}

TEST(HomeVC, ADashboardThatLeftTheStackHearsNothingMore) {
  AppHarness app;
  launchDashboard(app);
  auto second = kit::Storyboard::named("Main").instantiate("HomeVC");
  app.navigation()->pushViewController(second, true);
  app.settle();
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  app.navigation()->popViewController(true);
  // After the pop, releasing the last reference removes the second dashboard. A later notification
  // must reach only the first, so one request is waiting, not two.
  second.reset();
  app.settle();
  // The first dashboard reloads as it shows again.
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  kit::NotificationCenter::defaultCenter().post(NotificationName::allAccepted);
  app.settle();
  EXPECT_EQ(app.unansweredRequestCount(), 1u);
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
}

// ---- The technician's picture

namespace {

// A 60 by 60 image view standing in for the profile picture.
std::shared_ptr<kit::ImageView> pictureView() { return kit::View::make<kit::ImageView>(kit::Rect{0, 0, 60, 60}); }

std::string jpegOf(int side) {
  // A side-by-side grey RGBA image, 4 bytes per pixel all set to 200, encoded as JPEG at quality
  // 0.9. Its width later tells which download reached a view.
  return *kit::encodeJPEG(*kit::Image::pixels(side, side, std::vector<uint8_t>(side * side * 4, 200)), 0.9);
}

}  // namespace

TEST(HomeVC, LoadImageFetchesOnlyHttpAndHttpsAddressesAndSpinsOnlyWhileItFetches) {
  struct Case {
    const char* address;
    bool fetched;
  };
  // Only http and https addresses are fetched. A file or data address, an empty string and plain
  // text send nothing and add no spinner.
  const Case cases[] = {{"https://lab.example.test/img/7.jpg", true},
                        {"http://lab.example.test/img/7.jpg", true},
                        {"file:///etc/passwd", false},
                        {"data:image/jpeg;base64,AAAA", false},
                        {"", false},
                        {"not a url", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    AppHarness app;
    auto image = pictureView();
    loadImage(*image, c.address);
    app.settle();
    EXPECT_EQ(app.session().count(), c.fetched ? 1u : 0u);
    // A spinner exists only while a download runs. After the failure below it is removed again.
    ASSERT_EQ(image->subviews().size(), c.fetched ? 1u : 0u);  // a spinner only while a download runs
    if (!c.fetched) continue;
    EXPECT_TRUE(std::static_pointer_cast<kit::ActivityIndicator>(image->subviews()[0])->isAnimating());
    app.session().fail(0, kit::URLError{kit::URLError::Kind::cannotConnect, "down"});
    app.settle();
    EXPECT_TRUE(image->subviews().empty());
  }
}

TEST(HomeVC, APictureIsDownloadedOncePerAddress) {
  AppHarness app;
  auto first = pictureView();
  loadImage(*first, "https://lab.example.test/img/7.jpg");
  auto second = pictureView();  // asks while the first download is on its way
  // The second view asks while the first download is still running. It shares that single request,
  // and both views get the 2-pixel image.
  loadImage(*second, "https://lab.example.test/img/7.jpg");
  app.settle();
  ASSERT_EQ(app.session().count(), 1u);
  app.session().respond(0, jpegOf(2));
  app.settle();
  for (const auto& view : {first, second}) {
    EXPECT_TRUE(view->subviews().empty());
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->width, 2);
  }

  auto later = pictureView();
  // A later request for the same address is served from the kept picture: no new request and no
  // spinner.
  loadImage(*later, "https://lab.example.test/img/7.jpg");
  app.settle();
  EXPECT_EQ(app.session().count(), 1u);
  EXPECT_TRUE(later->subviews().empty());
  ASSERT_TRUE(later->image());
  EXPECT_EQ(later->image()->width, 2);

  // A new address is fetched; the view keeps its picture, with no spinner, until it comes.
  loadImage(*later, "https://lab.example.test/img/7-new.jpg");
  app.settle();
  ASSERT_EQ(app.session().count(), 2u);
  EXPECT_EQ(app.session().request(1)->request.url, "https://lab.example.test/img/7-new.jpg");
  EXPECT_TRUE(later->subviews().empty());
  app.session().respond(1, jpegOf(3));
  app.settle();
  EXPECT_EQ(later->image()->width, 3);
}

TEST(HomeVC, AFailedDownloadIsLoggedRemovesTheSpinnerAndIsTriedAgainNextTime) {
  AppHarness app;
  auto image = pictureView();
  loadImage(*image, "https://lab.example.test/img/7.jpg");
  app.settle();
  app.session().fail(0, kit::URLError{kit::URLError::Kind::timedOut, "timed out"});
  app.settle();
  // The error text is logged, the spinner goes, and no image is set. The failure is not kept, so
  // the next load of the same address sends a new request.
  EXPECT_TRUE(app.consoleContains("Image download error: timed out"));
  EXPECT_TRUE(image->subviews().empty());
  EXPECT_FALSE(image->image());

  auto shown = pictureView();
  shown->setImage(kit::Image::named("earlier"));
  loadImage(*shown, "https://lab.example.test/img/7.jpg");
  app.settle();
  ASSERT_EQ(app.session().count(), 2u);
  // A view that already shows an image gets no spinner, and a failed download leaves that image in
  // place.
  EXPECT_TRUE(shown->subviews().empty());  // a view that already shows an image gets no spinner
  app.session().fail(1, kit::URLError{kit::URLError::Kind::timedOut, "timed out"});
  app.settle();
  EXPECT_EQ(shown->image()->name, "earlier");
}

TEST(HomeVC, TheDashboardLoginPushesShowsTheTechniciansPicture) {
  AppHarness app;
  app.launchSignedOut();
  // The sign-in with a picture address pushes the dashboard. Once its dashboard request is
  // answered, the single pending request is the picture's GET.
  auto& home = signInWithPicture(app, "https://lab.example.test/img/7.jpg");
  EXPECT_EQ(home.lblContactName->text(), "Dana Reyes");
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));

  auto pending = app.session().pending();
  ASSERT_EQ(pending.size(), 1u);
  auto picture = *app.session().request(pending[0]);
  EXPECT_EQ(picture.request.url, "https://lab.example.test/img/7.jpg");
  EXPECT_EQ(picture.request.method, "GET");
  app.session().respond(picture.id, *kit::encodeJPEG(*kit::Image::pixels(3, 3, std::vector<uint8_t>(36, 90)), 0.8));
  app.settle();
  ASSERT_TRUE(home.imgProfile->image());
  EXPECT_EQ(home.imgProfile->image()->width, 3);
  EXPECT_TRUE(home.imgProfile->subviews().empty());

  // Appearing again (back from another screen) shows the kept picture without asking for it.
  app.navigation()->pushViewController(kit::ViewController::make(), false);
  app.navigation()->popViewController(false);
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  size_t pictureRequests = 0;
  for (const auto& sent : app.session().requests()) pictureRequests += sent.request.url == picture.request.url;
  EXPECT_EQ(pictureRequests, 1u);
  EXPECT_EQ(home.imgProfile->image()->width, 3);
  EXPECT_TRUE(home.imgProfile->subviews().empty());
}

TEST(HomeVC, ADashboardFromTheSideMenuHasNoPictureAndFetchesNothing) {
  AppHarness app;
  launchDashboard(app);
  // With menuHomeFromCollected set to "1", choosing Home in the sidebar pushes a new dashboard.
  // Its ProfileImage is empty and, apart from its answered dashboard request, it fetches nothing.
  menuHomeFromCollected = "1";
  auto& root = app.top<HomeVC>();
  root.sidebarDidSelect(SidebarItem::home);
  app.settle();
  auto& pushed = app.top<HomeVC>();
  ASSERT_NE(&pushed, &root);
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  EXPECT_EQ(pushed.ProfileImage, "");
  EXPECT_FALSE(pushed.imgProfile->image());
  EXPECT_EQ(app.unansweredRequestCount(), 0u);
}
