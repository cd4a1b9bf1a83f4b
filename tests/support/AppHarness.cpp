/*
 * Builds a self-contained app process for one test and takes it down again. The constructor
 * installs fakes for defaults, reachability, location, geocoding, push, printing and Bluetooth. On
 * the recorded network it adds recording networking and a manual clock; on the real network it
 * installs curl-backed networking instead. The launch functions start the app into a fresh window.
 * Accessors read what a person would see: the navigation stack, alerts, toasts, the overlay and
 * the console. Actions reach a target, act on it and then settle, which runs the main queue,
 * samples the toast, steps transitions and checks layout. The destructor checks for unanswered
 * requests, leftover application tasks and leaked view controllers before restoring what was
 * installed.
 */
#include "support/AppHarness.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/AppDelegate.h"
#include "app/AppSettings.h"
#include "app/ApplicationMain.h"
#include "app/MainStoryboard.h"
#include "kit/accessory/AccessoryManager.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/location/Geocoder.h"
#include "kit/media/ActivityViewController.h"
#include "kit/media/ImagePickerController.h"
#include "kit/net/CurlSession.h"
#include "kit/net/CurlUploader.h"
#include "kit/net/URLSession.h"
#include "kit/net/Uploader.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Control.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/Responder.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toolbar.h"
#include "model/SessionKeys.h"

namespace testsupport {

// Prints for example: toast "Saved" for 2 s at the bottom. Any position other than centre prints
// as bottom.
std::ostream& operator<<(std::ostream& os, const ToastSeen& toast) {
  return os << "toast \"" << toast.message << "\" for " << toast.duration << " s at the "
            << (toast.position == kit::ToastPosition::centre ? "centre" : "bottom");
}

// A missing title or message prints (none), which keeps it apart from an empty string, printed "".
std::ostream& operator<<(std::ostream& os, const AlertSeen& alert) {
  os << "alert title=" << (alert.title ? "\"" + *alert.title + "\"" : std::string("(none)"))
     << " message=" << (alert.message ? "\"" + *alert.message + "\"" : std::string("(none)")) << " actions=[";
  for (size_t i = 0; i < alert.actions.size(); ++i) os << (i ? ", " : "") << "\"" << alert.actions[i] << "\"";
  return os << "]";
}

// The default is the recorded network with kBaseURL.
AppHarness::AppHarness() : AppHarness(Network::recorded, kBaseURL) {}

AppHarness::AppHarness(Network network, std::string baseURL)
    : network_(network), baseURL_(std::move(baseURL)), documents_("corvane-app") {
  // The process state is captured clean here and restored at teardown and on relaunch. The
  // live-controller count is a snapshot, so the leak check counts only controllers made during the
  // test.
  processState_ = cleanProcessState();
  liveControllersAtStart_ = kit::ViewController::liveCount();

  if (network_ == Network::recorded) clock_ = std::make_shared<kit::ManualClock>();
  // A real server answers in real time: there the main queue runs on the system clock.
  installs_.add(kit::Clock::install(clock_));
  // The queue factory must be in place before the curl session and uploader are made below.
  installs_.add(kit::DispatchQueue::installFactory(kit::DispatchQueue::mainQueueBackedFactory()));
  console_ = std::make_unique<kit::ConsoleCapture>();
  // Every toast is recorded as it is shown, also one replaced before the test looks.
  kit::Toast::setShowObserver([this](const std::shared_ptr<kit::Toast>& toast) {
    // Keeping the object lets sampleToast tell whether the toast it finds has already been
    // recorded.
    lastToastObject_ = toast;
    toasts_.push_back(ToastSeen{toast->message(), toast->duration(), toast->position()});
  });

  // In-memory defaults live as long as the harness, so values written by launchSignedIn, or by the
  // app, survive relaunch.
  defaults_ = kit::UserDefaults::inMemory();
  installs_.add(kit::UserDefaults::install(defaults_));
  reachability_ = std::make_shared<kit::FakeReachability>(true);
  installs_.add(kit::Reachability::install(reachability_));
  // On the real network session_ and uploader_ stay null. That is why every reader of them goes
  // through requireRecordedNetwork. The network installs are kept apart so teardown can restore
  // them before the fakes are released.
  if (network_ == Network::recorded) {
    session_ = std::make_shared<kit::RecordingSession>();
    networkInstalls_.add(kit::URLSession::install(session_));
    uploader_ = std::make_shared<kit::RecordingUploader>();
    networkInstalls_.add(kit::Uploader::install(uploader_));
  } else {
    // Made after the queue factory above, so their callbacks come back through the main queue.
    realSession_ = std::make_shared<kit::CurlSession>();
    networkInstalls_.add(kit::URLSession::install(realSession_));
    realUploader_ = std::make_shared<kit::CurlUploader>();
    networkInstalls_.add(kit::Uploader::install(realUploader_));
  }
  location_ = std::make_shared<kit::FakeLocationProvider>();
  installs_.add(kit::LocationProvider::install(location_));
  geocoder_ = std::make_shared<kit::FakeGeocodingService>();
  installs_.add(kit::GeocodingService::install(geocoder_));
  push_ = std::make_shared<kit::FakePushKit>();
  installs_.add(kit::PushKit::install(push_));
  printer_ = std::make_shared<kit::FakePrinter>();
  installs_.add(printer_->install());
  bluetooth_ = std::make_shared<kit::FakeBluetoothRadio>();
  installs_.add(kit::BluetoothRadio::install(bluetooth_));
  // Points the app's documents at the documents_ directory, named for this harness, instead of a
  // shared location.
  kit::FileManager::defaultManager().setDocumentsDirectory(documents_.path());

  AppSettings settings;
  settings.apiBaseURL = baseURL_;
  // End to end, the stand-in server beside the laboratory API answers the directions too.
  settings.directionsURL = network_ == Network::real
                               ? baseURL_.substr(0, baseURL_.find("/api/tavu/")) + "/maps/api/directions/json"
                               : std::string(kDirectionsURL);
  settings.mapServiceApiKey = "test-map-service-key";
  settings.pushAppId = "00000000-0000-4000-8000-000000000000";
  installs_.add(AppSettings::install(settings));

  // The storyboard is registered before the window is made and before any launch.
  registerMainStoryboard();
  window_ = std::make_shared<kit::Window>();
}

AppHarness::~AppHarness() {
  // Settling first lets the last reactions run, so the checks below see the final state.
  settle();
  checkNothingUnanswered();
  checkNothingPending();

  // Let go of everything that can hold a screen: the application and its window, pending
  // tasks, the shared instances, and the fakes that keep pending completions.
  kit::Toast::setShowObserver({});
  // Releasing the app and window, then the network, and then clearing the main queue drops
  // closures that could still hold controllers. Only then does the leak count below reflect real
  // reference cycles.
  delegate_.reset();
  window_.reset();
  current_ = RequestSeen();
  lastToastObject_.reset();
  processState_.restore();
  networkInstalls_.restoreAll();
  session_.reset();
  uploader_.reset();
  // Transfers still in flight are abandoned with their completions.
  realSession_.reset();
  realUploader_.reset();
  // Pending tasks are discarded without running.
  kit::MainQueue::main().clear();

  if (!allowLeaks_ && kit::ViewController::liveCount() != liveControllersAtStart_) {
    ADD_FAILURE() << (kit::ViewController::liveCount() - liveControllersAtStart_)
                  << " view controller(s) outlived the application: a reference cycle keeps them alive "
                     "(call allowLeaks() if the test means it)";
  }

  // The remaining installs are restored only after the leak check; the console capture goes last.
  installs_.restoreAll();
  console_.reset();
}

void AppHarness::checkNothingPending() {
  // On the real network transfers hand their results over whenever they finish, so what waits
  // at the end says nothing about the screen.
  if (allowPending_ || !clock_) return;
  // kit's own timekeeping (a toast or the overlay hiding, an animation ending, a request's
  // time-out) is not the application's: only what the application itself posted counts.
  auto pending = kit::MainQueue::main().pendingTasks();
  std::erase_if(pending, [](const kit::MainQueue::Pending& task) {
    return task.postedAt.starts_with("src/kit/") || task.postedAt.starts_with("tests/support/");
  });
  if (pending.empty()) return;
  std::ostringstream list;
  for (const auto& task : pending) {
    list << "\n  posted at " << task.postedAt << ", due in "
         << kit::nanosecondsToSeconds(task.dueNanoseconds - clock_->nowNanoseconds()) << " s";
  }
  ADD_FAILURE() << "the test ended with " << pending.size()
                << " task(s) still waiting on the main queue (advance past them, or call allowPendingTasks() "
                   "when a timer is meant to outlive the test):"
                << list.str();
}

// Records the failure and throws, so the caller never goes on to dereference a null fake or
// delegate.
void AppHarness::failMissing(const std::string& what) {
  ADD_FAILURE() << what;
  throw std::runtime_error(what);
}

void AppHarness::requireRecordedNetwork(const char* verb) const {
  if (network_ == Network::real) {
    failMissing(std::string(verb) + " reads recorded requests, but this harness sends them to a real server");
  }
}

kit::ManualClock& AppHarness::clock() {
  // clock_ is null on the real network, so this always fails there.
  if (!clock_) failMissing("clock(): on the real network the main queue runs on the system clock");
  return *clock_;
}

kit::RecordingSession& AppHarness::session() {
  requireRecordedNetwork("session()");
  return *session_;
}

kit::RecordingUploader& AppHarness::uploader() {
  requireRecordedNetwork("uploader()");
  return *uploader_;
}

// ---- Launch

AppHarness& AppHarness::launchSignedOut() { return launch(); }

AppHarness& AppHarness::launchSignedIn(const std::string& techId, const std::string& userName,
                                       const std::string& contact) {
  // Written before launch, so the app finds a signed-in session when it starts.
  defaults_->setString(SessionKey::loggedin, SessionKey::loggedInYes);
  defaults_->setString(SessionKey::techUserId, techId);
  defaults_->setString(SessionKey::userName, userName);
  defaults_->setString(SessionKey::techContact, contact);
  return launch();
}

AppHarness& AppHarness::launch() {
  // The new delegate replaces any earlier one; settle lets the first screen load and lay out.
  delegate_ = launchApplication(window_);
  settle();
  return *this;
}

AppHarness& AppHarness::relaunch() {
  // Drops the app and window and resets the process state and storyboard. defaults_, the fakes and
  // recorded traffic are kept, so what the app stored carries over.
  settle();
  delegate_.reset();
  window_.reset();
  processState_.restore();
  processState_ = cleanProcessState();
  registerMainStoryboard();
  window_ = std::make_shared<kit::Window>();
  return launch();
}

// Only screens the "Main" storyboard already has can be replaced.
AppHarness& AppHarness::usePlaceholderFor(const std::string& identifier) {
  auto& main = kit::Storyboard::named("Main");
  if (!main.hasController(identifier)) {
    ADD_FAILURE() << "the storyboard \"Main\" has no screen \"" << identifier << "\" to stand in for";
    return *this;
  }
  registerStandIn(main, identifier);
  return *this;
}

AppDelegate& AppHarness::delegate() {
  if (!delegate_) failMissing("the application has not been launched");
  return *delegate_;
}

// ---- What a person sees

std::shared_ptr<kit::NavigationController> AppHarness::navigation() const {
  // Null when there is no window or the root is not a NavigationController.
  return window_ ? std::dynamic_pointer_cast<kit::NavigationController>(window_->rootViewController()) : nullptr;
}

std::vector<std::shared_ptr<kit::ViewController>> AppHarness::stack() const {
  auto nav = navigation();
  return nav ? nav->viewControllers() : std::vector<std::shared_ptr<kit::ViewController>>{};
}

std::vector<std::string> AppHarness::stackNames() const {
  std::vector<std::string> names;
  for (const auto& controller : stack()) names.emplace_back(controller->className());
  return names;
}

std::shared_ptr<kit::ViewController> AppHarness::topController() const {
  auto nav = navigation();
  if (nav) return nav->topViewController();
  // Without a navigation controller, the root itself counts as the top.
  return window_ ? window_->rootViewController() : nullptr;
}

std::shared_ptr<kit::ViewController> AppHarness::presented() const {
  if (!window_ || !window_->rootViewController()) return nullptr;
  auto top = window_->topViewController();
  // The root never counts as presented, so this is null unless something is shown over it.
  return top == window_->rootViewController() ? nullptr : top;
}

std::shared_ptr<kit::AlertController> AppHarness::alert() const {
  return std::dynamic_pointer_cast<kit::AlertController>(presented());
}

std::optional<AlertSeen> AppHarness::alertSeen() const {
  auto a = alert();
  if (!a) return std::nullopt;
  return AlertSeen{a->alertTitle(), a->message(), a->actionTitles()};
}

std::vector<std::string> AppHarness::alertActionsAsDrawn() const {
  auto a = alert();
  if (!a) return {};
  auto buttons = a->actionButtons();
  // Buttons are ordered as drawn: top to bottom, then left to right. Buttons at (0,50), (150,100)
  // and (0,100) come out as (0,50), (0,100), (150,100); ties keep the alert's order.
  auto drawnAt = [](const std::shared_ptr<kit::Button>& b) { return b->convertRect(b->bounds(), nullptr); };
  std::stable_sort(buttons.begin(), buttons.end(), [&](const auto& l, const auto& r) {
    kit::Rect lr = drawnAt(l), rr = drawnAt(r);
    return lr.minY() != rr.minY() ? lr.minY() < rr.minY() : lr.minX() < rr.minX();
  });
  std::vector<std::string> titles;
  for (const auto& b : buttons) titles.push_back(b->currentTitle());
  return titles;
}

// Comes from the record, so it may name a toast already gone; toastOnScreen reads the live one.
std::optional<ToastSeen> AppHarness::lastToast() const {
  if (toasts_.empty()) return std::nullopt;
  return toasts_.back();
}

std::optional<ToastSeen> AppHarness::toastOnScreen() const {
  auto toast = kit::Toast::current();
  if (!toast || !toast->isVisible()) return std::nullopt;
  return ToastSeen{toast->message(), toast->duration(), toast->position()};
}

bool AppHarness::overlayRunning() const {
  auto state = overlay();
  // Any other state, including hidden, counts as not running.
  return state == kit::ProgressOverlay::State::spinning || state == kit::ProgressOverlay::State::progress;
}

std::vector<std::string> AppHarness::consoleLines() const { return console_->lines(); }

bool AppHarness::consoleContains(const std::string& text) const { return console_->contains(text); }

std::vector<std::string> AppHarness::openedURLs() const { return kit::Application::shared().openedURLs(); }

void AppHarness::sampleToast() {
  auto toast = kit::Toast::current();
  // Compared by object, so a second toast with the same text is still recorded. A toast the
  // observer already logged is not recorded twice.
  if (toast && toast != lastToastObject_) {
    lastToastObject_ = toast;
    toasts_.push_back(ToastSeen{toast->message(), toast->duration(), toast->position()});
  }
}

// ---- What a person does

void AppHarness::type(kit::TextField& field, const std::string& text) {
  field.typeText(text);
  settle();
}

void AppHarness::type(kit::TextView& view, const std::string& text) {
  view.typeText(text);
  settle();
}

void AppHarness::type(kit::SearchBar& bar, const std::string& text) {
  bar.typeText(text);
  settle();
}

void AppHarness::paste(kit::TextField& field, const std::string& text) {
  field.paste(text);
  settle();
}

void AppHarness::pressReturn(kit::TextField& field) {
  field.pressReturn();
  settle();
}

void AppHarness::dismissKeyboard() {
  auto editing = kit::Responder::current();
  if (!editing) {
    ADD_FAILURE() << "no keyboard to put away: nothing is being edited";
    return;
  }
  editing->resignFirstResponder();
  settle();
}

namespace {

// Adds the button title when there is one, for example: a Button "Save".
std::string describeControl(const kit::Control& control) {
  std::string what = "a " + std::string(control.className());
  if (auto* button = dynamic_cast<const kit::Button*>(&control); button && !button->currentTitle().empty()) {
    what += " \"" + button->currentTitle() + "\"";
  }
  return what;
}

}  // namespace

void AppHarness::tap(kit::Control& control) {
  // Reaching is checked before enabled, so a covered button reports that rather than being
  // disabled.
  if (!reach(control, describeControl(control), true)) return;
  if (!control.isEnabled()) {
    ADD_FAILURE() << describeControl(control) << " cannot be tapped: it is disabled";
    return;
  }
  control.tap();
  settle();
}

// Records no failure. The result is false when the control cannot be reached or its tap did
// nothing.
bool AppHarness::tryTap(kit::Control& control) {
  if (!reach(control, describeControl(control), false)) return false;
  bool tapped = control.tap();
  settle();
  return tapped;
}

void AppHarness::tap(kit::BarButtonItem& item) {
  // reachBarItem looks only at the top item of navigation bars in the window.
  if (!reachBarItem(item)) return;
  if (!item.sendAction()) ADD_FAILURE() << "the bar button item \"" << item.title() << "\" did nothing";
  settle();
}

void AppHarness::tapAlertAction(const std::string& title) {
  auto a = alert();
  if (!a) {
    ADD_FAILURE() << "no alert is presented, so \"" << title << "\" cannot be tapped";
    return;
  }
  // Finds the action by title only to learn where it is drawn.
  std::shared_ptr<kit::Button> button;
  for (const auto& b : a->actionButtons()) {
    if (b->currentTitle() == title) {
      button = b;
      break;
    }
  }
  if (!button) {
    ADD_FAILURE() << "the " << *alertSeen() << " has no action \"" << title << "\"";
    return;
  }
  if (!reach(*button, "the alert's action \"" + title + "\"", true)) return;
  // The finger lands where the action is drawn, whichever action that is.
  std::shared_ptr<kit::Control> hit;
  // Hit-tests the button's centre and walks up to the first Control. If another view covers that
  // spot, the tap goes to that view instead of the named action.
  for (auto v = window_->hitTest(button->convertRect(button->bounds(), nullptr).center()); v && !hit;
       v = v->superview()) {
    hit = std::dynamic_pointer_cast<kit::Control>(v);
  }
  if (!hit || !hit->tap()) ADD_FAILURE() << "the " << *alertSeen() << " has no working action \"" << title << "\"";
  settle();
}

void AppHarness::selectRow(kit::TableView& table, int row, int section) {
  // reachRow, which also checks that a button does not sit at the row's centre, runs before the
  // table selects the row.
  if (!reachRow(table, row, section, "row " + std::to_string(row) + " of section " + std::to_string(section))) return;
  if (!table.selectRow(kit::IndexPath::forRow(row, section))) {
    ADD_FAILURE() << "row " << row << " of section " << section << " cannot be selected";
  }
  settle();
}

std::shared_ptr<kit::SwipeActionsConfiguration> AppHarness::swipe(kit::TableView& table, int row, kit::SwipeEdge edge,
                                                                  int section) {
  // Passes false so a control at the row's centre does not block the swipe. The actions come back
  // for the test to inspect or tap.
  if (!reachRow(table, row, section, "row " + std::to_string(row) + " (to swipe it)", false)) return nullptr;
  auto path = kit::IndexPath::forRow(row, section);
  auto actions = edge == kit::SwipeEdge::leading ? table.leadingSwipeActions(path) : table.trailingSwipeActions(path);
  settle();
  return actions;
}

void AppHarness::tapSwipeAction(kit::TableView& table, const std::string& title) {
  // Checks only that the table can be reached; the action is looked up by title among the open
  // ones.
  if (!reach(table, "the swipe action \"" + title + "\"", true)) return;
  if (!table.performSwipeAction(title)) ADD_FAILURE() << "no open swipe action \"" << title << "\"";
  settle();
}

void AppHarness::pullToRefresh(kit::TableView& table) {
  if (!reach(table, "the list (to pull it)", true)) return;
  if (!table.userPullToRefresh()) ADD_FAILURE() << "the table has no refresh control to pull";
  settle();
}

void AppHarness::tapItem(kit::CollectionView& collection, int item, int section) {
  // The item must be among the visible cells already; nothing is scrolled into view.
  if (!reachItem(collection, item, section,
                 "item " + std::to_string(item) + " of section " + std::to_string(section))) {
    return;
  }
  if (!collection.selectItem(kit::IndexPath::forItem(item, section))) {
    ADD_FAILURE() << "item " << item << " of section " << section << " cannot be tapped";
  }
  settle();
}

void AppHarness::turnPicker(kit::PickerView& picker, int row, int component) {
  picker.userScrollTo(row, component);
  settle();
}

void AppHarness::pickDate(kit::DatePicker& picker, kit::Date date) {
  picker.userSelect(date);
  settle();
}

// Keeps the picker's current day and replaces its time. For a day D, the values 9, 5, 0 give "D
// 9:5:0", which the H:m:s pattern accepts without padding. The POSIX locale keeps the parsing
// independent of the user's settings.
void AppHarness::turnTimeWheels(kit::DatePicker& picker, int hour, int minute, int second) {
  kit::DateFormatter day;
  day.setLocale("en_US_POSIX");
  day.setDateFormat("yyyy-MM-dd");
  kit::DateFormatter moment;
  moment.setLocale("en_US_POSIX");
  moment.setDateFormat("yyyy-MM-dd H:m:s");
  auto target = moment.dateFromString(day.stringFromDate(picker.date()) + " " + std::to_string(hour) + ":" +
                                      std::to_string(minute) + ":" + std::to_string(second));
  // Fails when the formatter yields no date for that day and time.
  if (!target) {
    ADD_FAILURE() << "no such time of day on the wheel's day: " << hour << ":" << minute << ":" << second;
    return;
  }
  pickDate(picker, *target);
}

void AppHarness::openWheel(kit::TextField& field) {
  // Focusing the field is what brings its wheel up.
  if (!field.becomeFirstResponder()) ADD_FAILURE() << "the field did not take the focus, so no wheel came up";
  settle();
}

void AppHarness::tapWheelDone(kit::TextField& field) { tapWheelItem(field, "Done"); }

void AppHarness::tapWheelCancel(kit::TextField& field) { tapWheelItem(field, "Cancel"); }

void AppHarness::tapWheelItem(kit::TextField& field, const std::string& title) {
  // The Done and Cancel buttons are found on the field's accessory toolbar by title.
  auto toolbar = std::dynamic_pointer_cast<kit::Toolbar>(field.inputAccessoryView());
  if (!toolbar) {
    ADD_FAILURE() << "the field has no toolbar above its wheel, so \"" << title << "\" cannot be tapped";
    return;
  }
  if (!toolbar->tapItem(title)) ADD_FAILURE() << "the wheel's toolbar has no working \"" << title << "\"";
  settle();
}

// ---- Time

void AppHarness::settle() {
  if (clock_) {
    // On the manual clock, only tasks already due run; time itself does not move.
    clock_->runUntilIdle();
  } else {
    // On the system clock, at most this many due tasks run per call, so a task that keeps
    // reposting itself cannot hang the test.
    kit::MainQueue::main().runDue(100'000);
  }
  sampleToast();
  // A transition that has ended lets go of the screen it drew leaving.
  if (window_) window_->transition();
  checkLayoutWhenSettled();
}

void AppHarness::advance(double seconds) {
  if (!clock_) {
    ADD_FAILURE() << "advance(): on the real network wait with kit::MainQueue::main().runUntil()";
    return;
  }
  // The target is fixed before settling, so time spent in settle does not move it.
  const int64_t target = clock_->nowNanoseconds() + kit::secondsToNanoseconds(seconds);
  settle();
  // Step from one due task to the next so that every toast shown on the way is seen.
  // A task that keeps posting itself for "now" cannot hold time still: after a bounded number
  // of steps in place, time jumps to the target.
  for (int stepsInPlace = 0; stepsInPlace < 1000;) {
    auto next = kit::MainQueue::main().nextDueNanoseconds();
    if (!next || *next > target) break;
    int64_t step = *next - clock_->nowNanoseconds();
    if (step <= 0) ++stepsInPlace;
    clock_->advance(step > 0 ? kit::nanosecondsToSeconds(step) : 0.0);
    settle();
  }
  int64_t rest = target - clock_->nowNanoseconds();
  if (rest > 0) clock_->advance(kit::nanosecondsToSeconds(rest));
  settle();
}

}  // namespace testsupport
