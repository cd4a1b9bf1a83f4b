#pragma once

// The application under test, driven the way a technician drives it.
//
//   AppHarness app;
//   auto& login = app.launchSignedOut().top<LoginVC>();
//   app.type(*login.txtFieldEmail, "dana@lab.example");
//   app.type(*login.txtFieldPwsd, "secret");
//   app.tap(*login.btnLogin);
//   EXPECT_EQ(app.nextRequest("checklogin").field("email"), "dana@lab.example");
//   app.reply(R"({"status":"OK","message":"Welcome", ...})"_json);
//   app.advance(1.0);
//   EXPECT_TRUE(app.topIs<HomeVC>());
//
// Construction installs kit's fakes: a manual clock, background queues that run on the main
// queue, in-memory user defaults, a reachability that says online, recording URL session and
// uploader, a scripted position source and geocoder, a push kit whose prompts wait for the
// test, a label printer behind the accessory connections, a Bluetooth radio that is powered on
// and finds nothing until told, documents in a fresh temporary folder,
// console capture, a clean notification centre, toast and overlay; it registers the storyboard
// "Main" and makes a window. Nothing is launched until a launch verb runs.
//
// Every verb turns the main queue afterwards (what is due now runs), as the run loop would
// after a touch. Time moves only through advance().
//
// At the end of the test the destructor fails the test when a request or upload is still
// unanswered, when a task still waits on the main queue (each listed with the line that posted
// it), or when a view controller outlives the application (a reference cycle), unless the test
// said allowUnansweredRequests() / allowPendingTasks() / allowLeaks(). Then it puts everything
// back: every service it installed is held by a guard.
//
// End to end, AppHarness(AppHarness::Network::real, "http://127.0.0.1:PORT/api/tavu/") keeps
// every fake but the network and the clock: requests and uploads go out through libcurl to that
// base address, and the main queue runs on the system clock. The test turns it with
// kit::MainQueue::main().runUntil(condition, timeout) and asks the server what it received;
// the verbs that read or answer recorded requests, advance() and clock() are not available.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/FormEncoding.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/Reachability.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"
#include "support/LayoutCheck.h"
#include "support/StandInScreen.h"
#include "support/TempFolder.h"
#include "support/fakes/FakeBluetoothRadio.h"
#include "support/fakes/FakeGeocodingService.h"
#include "support/fakes/FakeLocationProvider.h"
#include "support/fakes/FakePrinter.h"
#include "support/fakes/FakePushKit.h"
#include "support/fakes/FakeReachability.h"
#include "support/fakes/RecordingSession.h"
#include "support/fakes/RecordingUploader.h"

class AppDelegate;

namespace kit {
class BarButtonItem;
class CollectionView;
class Control;
class DatePicker;
class PickerView;
class SearchBar;
class TextField;
class TextView;
}  // namespace kit

namespace testsupport {

class AppHarness;

struct ToastSeen {
  std::string message;
  double duration = 0;
  kit::ToastPosition position = kit::ToastPosition::centre;
  friend bool operator==(const ToastSeen&, const ToastSeen&) = default;
};
std::ostream& operator<<(std::ostream& os, const ToastSeen& toast);

struct AlertSeen {
  std::optional<std::string> title;
  std::optional<std::string> message;
  std::vector<std::string> actions;
  friend bool operator==(const AlertSeen&, const AlertSeen&) = default;
};
std::ostream& operator<<(std::ostream& os, const AlertSeen& alert);

// A request the application sent, as the server receives it, and the verbs that answer it.
// An answer turns the main queue, so the reply's handler has run when the verb returns.
class RequestSeen {
 public:
  RequestSeen() = default;
  RequestSeen(AppHarness* app, kit::RecordingSession::Recorded recorded) : app_(app), recorded_(std::move(recorded)) {}

  bool valid() const { return app_ != nullptr; }
  size_t id() const { return recorded_.id; }
  const std::string& url() const { return recorded_.request.url; }
  // The URL after the base address, without a query: "checklogin", "maproute".
  std::string endpoint() const;
  const std::string& method() const { return recorded_.request.method; }
  const kit::HTTPHeaders& headers() const { return recorded_.request.headers; }
  std::optional<std::string> header(std::string_view name) const { return recorded_.request.value(name); }
  double timeout() const { return recorded_.request.timeoutInterval; }
  bool followsRedirects() const { return recorded_.request.followsRedirects; }
  int64_t maximumBodyLength() const { return recorded_.request.maximumBodyLength; }
  // The body bytes, exactly as sent.
  const std::string& body() const { return recorded_.request.body; }
  // The body read back as a server reads it: decoded pairs, in order.
  kit::FormFields fields() const { return kit::parseFormBody(body()); }
  std::vector<std::string> fieldNames() const;
  // The first field called `key`, decoded.
  std::optional<std::string> field(const std::string& key) const;
  bool isDownload() const { return recorded_.isDownload; }

  void reply(const nlohmann::json& body, int statusCode = 200) const;
  void replyRaw(const std::string& body, int statusCode = 200) const;
  void failTransport(kit::URLError::Kind kind = kit::URLError::Kind::cannotConnect) const;
  // A download's body, fed to the application in pieces of `how.chunkSize` bytes, with or
  // without an announced length.
  void replyDownload(const std::string& body, kit::RecordedDownloadReply how = {}, int statusCode = 200) const;

 private:
  AppHarness* app_ = nullptr;
  kit::RecordingSession::Recorded recorded_;
};

// An upload with files, as recorded, and its answers.
class UploadSeen {
 public:
  UploadSeen() = default;
  UploadSeen(AppHarness* app, kit::RecordingUploader::Recorded recorded) : app_(app), recorded_(std::move(recorded)) {}

  bool valid() const { return app_ != nullptr; }
  size_t id() const { return recorded_.id; }
  const std::string& url() const { return recorded_.request.url; }
  std::string endpoint() const;
  const kit::HTTPHeaders& headers() const { return recorded_.request.headers; }
  uint64_t memoryThreshold() const { return recorded_.request.memoryThreshold; }
  // The parts in the order they go out.
  const std::vector<kit::MultipartFormData::Part>& parts() const { return recorded_.request.form.parts(); }
  std::vector<std::string> partNames() const;
  // The first part called `name`, if any.
  std::optional<kit::MultipartFormData::Part> part(const std::string& name) const;

  void progress(double fraction) const;
  void reply(const nlohmann::json& body) const;
  void replyRaw(const std::string& body) const;
  void failTransport(kit::URLError::Kind kind = kit::URLError::Kind::cannotConnect) const;
  void failEncoding(const std::string& description) const;

 private:
  AppHarness* app_ = nullptr;
  kit::RecordingUploader::Recorded recorded_;
};

class AppHarness {
 public:
  // Where requests go: to the recording fakes the test answers, or out to a real server.
  enum class Network { recorded, real };

  AppHarness();
  AppHarness(Network network, std::string baseURL);
  ~AppHarness();
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  // ---- Launch
  // With no stored session.
  AppHarness& launchSignedOut();
  // With a stored session: "loggedin" "YES" and the technician's keys.
  AppHarness& launchSignedIn(const std::string& techId = "7", const std::string& userName = "Dana Reyes",
                             const std::string& contact = "555-0100");
  // With whatever the defaults hold now.
  AppHarness& launch();
  // Quits the application and starts it again: screens, shared instances, the main queue and
  // what was kept in memory go; the defaults, the fakes and the requests already seen stay.
  // Stand-in screens (usePlaceholderFor) do not survive it.
  AppHarness& relaunch();
  // Puts a StandInScreen in place of the screen registered under `identifier` (before
  // launching), so a test about another screen is not driven by that one's requests. Fails the
  // test when the storyboard "Main" has no such identifier.
  AppHarness& usePlaceholderFor(const std::string& identifier);

  // ---- What a person sees
  kit::Window& window() { return *window_; }
  AppDelegate& delegate();
  // The window's root navigation controller, or nullptr.
  std::shared_ptr<kit::NavigationController> navigation() const;
  // The navigation stack, root first, and the class names of its controllers.
  std::vector<std::shared_ptr<kit::ViewController>> stack() const;
  std::vector<std::string> stackNames() const;
  // The top of the navigation stack (what is under any presented alert).
  std::shared_ptr<kit::ViewController> topController() const;
  template <typename T>
  bool topIs() const {
    return std::dynamic_pointer_cast<T>(topController()) != nullptr;
  }
  // The top controller as a `T`; fails the test (and throws to end it) when it is not one.
  template <typename T>
  T& top() const {
    auto controller = std::dynamic_pointer_cast<T>(topController());
    if (!controller) failMissing("the top of the navigation stack is not the expected screen");
    return *controller;
  }
  // What the window presents over its root (the last in the chain), or nullptr.
  std::shared_ptr<kit::ViewController> presented() const;
  std::shared_ptr<kit::AlertController> alert() const;
  // The presented alert as seen, or nothing (its actions in the order they were added).
  std::optional<AlertSeen> alertSeen() const;
  // The presented alert's actions as a person reads them: top to bottom, left to right.
  std::vector<std::string> alertActionsAsDrawn() const;
  // The last toast shown (still shown or not), every toast seen in order, the one on screen.
  std::optional<ToastSeen> lastToast() const;
  const std::vector<ToastSeen>& toasts() const { return toasts_; }
  std::optional<ToastSeen> toastOnScreen() const;
  kit::ProgressOverlay::State overlay() const { return kit::ProgressOverlay::shared().state(); }
  // Spinning or showing progress.
  bool overlayRunning() const;
  std::vector<std::string> consoleLines() const;
  bool consoleContains(const std::string& text) const;
  std::vector<std::string> openedURLs() const;

  // ---- What a person does (each turns the main queue afterwards)
  void type(kit::TextField& field, const std::string& text);
  void type(kit::TextView& view, const std::string& text);
  void type(kit::SearchBar& bar, const std::string& text);
  void pressReturn(kit::TextField& field);
  // Pastes `text` from the clipboard at the field's selection, as one change the field may refuse.
  void paste(kit::TextField& field, const std::string& text);
  // Puts the keyboard away, as the window's Esc does: the field or text view being edited is
  // asked to end editing, as on the phone. Fails the test when nothing is being edited. (A tap
  // on a button that confirms what was typed, a Submit or an Update, ends the editing the same
  // way before its action; other buttons leave it alone.)
  void dismissKeyboard();
  // Taps go where a finger goes: a touch at the visible centre of the target, hit-tested
  // through the window. A tap fails the test, saying what is in the way, when the target is
  // hidden, transparent, inside a view that takes no touches, has no size, lies outside the
  // window, under the navigation bar, or is covered by another view.
  //
  // Taps a control; fails the test when it cannot be tapped (unreachable, disabled).
  void tap(kit::Control& control);
  // The same without failing; returns whether the tap went through.
  bool tryTap(kit::Control& control);
  void tap(kit::BarButtonItem& item);
  // Taps the presented alert's action titled `title` where it is drawn; fails when there is none.
  void tapAlertAction(const std::string& title);
  void selectRow(kit::TableView& table, int row, int section = 0);
  // Swipes a row open from the leading or trailing edge; the actions offered, or nullptr.
  std::shared_ptr<kit::SwipeActionsConfiguration> swipe(kit::TableView& table, int row, kit::SwipeEdge edge,
                                                        int section = 0);
  void tapSwipeAction(kit::TableView& table, const std::string& title);
  void pullToRefresh(kit::TableView& table);
  void tapItem(kit::CollectionView& collection, int item, int section = 0);
  void turnPicker(kit::PickerView& picker, int row, int component = 0);
  void pickDate(kit::DatePicker& picker, kit::Date date);
  // Turns a time wheel's hour, minute and second to the given time of day on the day the wheel
  // is on, in the device's time zone, as a person turns the wheels (they stop at the limits).
  void turnTimeWheels(kit::DatePicker& picker, int hour, int minute, int second = 0);
  // Taps a field whose input is a wheel, so the wheel and its toolbar come up; fails the test
  // when the field cannot take the focus.
  void openWheel(kit::TextField& field);
  // Taps Done or Cancel on the toolbar above a field's wheel; fails the test when the field has
  // no such toolbar or the item does nothing.
  void tapWheelDone(kit::TextField& field);
  void tapWheelCancel(kit::TextField& field);

  // ---- Checks of what is on screen
  // Fails the test for each fault of the layout a person would see on the screens shown now
  // (see support/LayoutCheck.h), but those the test accepted.
  void checkLayout();
  // Every screen is also checked by itself as it settles: once a push, pop, presentation or a
  // pop-up's appearance has ended and the window takes touches again, the screens shown are
  // checked as above, each fault told once. What a screen means (a label cut at its tail with
  // "…", a badge over its photo) is declared in its views, not here. A test that makes a fault on
  // purpose says so where it does: faults whose description contains `what` are accepted from
  // then on, for the reason `why`.
  //
  //   app.acceptLayoutFault("lies under the navigation bar", "the case puts the button there");
  void acceptLayoutFault(const std::string& what, const std::string& why);

  // ---- Time
  // Moves the clock, running each task when it falls due.
  void advance(double seconds);
  // Runs what is due now.
  void settle();
  kit::ManualClock& clock();

  // ---- The server
  // The oldest unanswered request to `endpoint` ("checklogin"; "transferclients?" matches too).
  // Fails the test when there is none. The harness's reply()/replyRaw()/failTransport() then
  // answer it.
  RequestSeen nextRequest(const std::string& endpoint);
  // The oldest unanswered download (a GET of a link).
  RequestSeen nextDownload();
  // Every request sent so far, in order; those to one endpoint.
  std::vector<RequestSeen> requests() const;
  std::vector<RequestSeen> requests(const std::string& endpoint) const;
  size_t unansweredRequestCount() const;
  // Forgets what is over: the requests and uploads answered (those still waiting stay), the
  // console lines, the toasts seen, the URLs opened and the geocoding history. For a long run that measures the
  // application alone.
  void forgetWhatWasAnswered();
  void reply(const nlohmann::json& body, int statusCode = 200);
  void replyRaw(const std::string& body, int statusCode = 200);
  void failTransport(kit::URLError::Kind kind = kit::URLError::Kind::cannotConnect);

  UploadSeen nextUpload(const std::string& endpoint);
  std::vector<UploadSeen> uploads() const;

  // ---- The world around the application
  void setOnline(bool online) { reachability_->setConnected(online); }
  kit::FakeReachability& reachability() { return *reachability_; }
  kit::FakeLocationProvider& location() { return *location_; }
  kit::FakeGeocodingService& geocoder() { return *geocoder_; }
  kit::FakePushKit& push() { return *push_; }
  // The label printer every accessory connection reaches (serial number "XXZQ1234"); attach it
  // as an accessory through kit::AccessoryManager::shared().accessoryConnected.
  kit::FakePrinter& printer() { return *printer_; }
  kit::FakeBluetoothRadio& bluetooth() { return *bluetooth_; }
  kit::RecordingSession& session();
  kit::RecordingUploader& uploader();
  kit::UserDefaults& defaults() { return *defaults_; }
  const std::string& documentsPath() const { return documents_.path(); }

  // ---- End-of-test checks the test opts out of
  void allowUnansweredRequests() { allowUnanswered_ = true; }
  void allowLeaks() { allowLeaks_ = true; }
  // For a screen whose repeating timers are meant to outlive the test (a refresh every few
  // minutes, position tracking): tasks still waiting on the main queue do not fail it.
  void allowPendingTasks() { allowPending_ = true; }

  // The base address requests go to in tests.
  static constexpr const char* kBaseURL = "https://lab.example.test/api/tavu/";
  // The directions service's address in tests; nextRequest(kDirectionsURL) takes its requests.
  static constexpr const char* kDirectionsURL = "https://maps.example.test/maps/api/directions/json";

 private:
  friend class RequestSeen;
  friend class UploadSeen;

  [[noreturn]] static void failMissing(const std::string& what);
  // Why a touch at the visible centre of `target` (or of `area`, in its coordinates) would not
  // reach it; `at` is the window point of the touch.
  std::optional<std::string> touchProblem(const kit::View& target, std::optional<kit::Rect> area, kit::Point& at) const;
  bool reach(const kit::View& target, const std::string& what, bool failIfNot,
             std::optional<kit::Rect> area = std::nullopt);
  bool reachRow(kit::TableView& table, int row, int section, const std::string& what, bool rowItself = true);
  bool reachItem(kit::CollectionView& collection, int item, int section, const std::string& what);
  bool reachBarItem(const kit::BarButtonItem& item);
  // Touches are ignored while a screen slides or a view animates: a tap first lets the clock
  // run until the window takes touches again, as a person waits for the screen to settle.
  void waitOutTransition();
  // Fails the test (and throws to end it) when requests go to a real server.
  void requireRecordedNetwork(const char* verb) const;
  void sampleToast();
  void tapWheelItem(kit::TextField& field, const std::string& title);
  std::string endpointOf(const std::string& url) const;
  void checkNothingUnanswered();
  void checkNothingPending();
  // The screens and pop-ups on view: the controllers shown (the navigation stack's top, what is
  // presented, their children) and the views laid straight on the window.
  std::vector<std::weak_ptr<void>> screensShown() const;
  // Checks the layout once what is shown has changed and settled.
  void checkLayoutWhenSettled();

  Network network_ = Network::recorded;
  std::string baseURL_;
  std::shared_ptr<kit::ManualClock> clock_;  // none on the real network
  std::shared_ptr<kit::UserDefaults> defaults_;
  std::shared_ptr<kit::FakeReachability> reachability_;
  std::shared_ptr<kit::RecordingSession> session_;
  std::shared_ptr<kit::RecordingUploader> uploader_;
  // The libcurl session and uploader on the real network (the recording ones stay empty).
  std::shared_ptr<kit::URLSession> realSession_;
  std::shared_ptr<kit::Uploader> realUploader_;
  std::shared_ptr<kit::FakeLocationProvider> location_;
  std::shared_ptr<kit::FakeGeocodingService> geocoder_;
  std::shared_ptr<kit::FakePushKit> push_;
  std::shared_ptr<kit::FakePrinter> printer_;
  std::shared_ptr<kit::FakeBluetoothRadio> bluetooth_;
  std::unique_ptr<kit::ConsoleCapture> console_;
  TempFolder documents_;
  // What the harness put in force, put back when it goes (the network's first: what is still in
  // flight holds screens, and they must be gone before the check for reference cycles).
  kit::ServiceInstall processState_;
  kit::ServiceInstalls installs_;
  kit::ServiceInstalls networkInstalls_;
  std::shared_ptr<kit::Window> window_;
  std::shared_ptr<AppDelegate> delegate_;

  int liveControllersAtStart_ = 0;
  bool allowUnanswered_ = false;
  bool allowLeaks_ = false;
  bool allowPending_ = false;
  RequestSeen current_;
  std::shared_ptr<kit::Toast> lastToastObject_;
  std::vector<ToastSeen> toasts_;
  std::vector<std::weak_ptr<void>> lastChecked_;
  std::vector<std::string> acceptedFaults_;
  std::set<std::string> faultsReported_;
};

}  // namespace testsupport
