/*
 * Runs the whole application for a test and drives it through Qt events. LabServerProcess starts
 * the lab server with port 0 and reads the port it chose from its console. ShellHarness first
 * takes the process state, then points HOME, the XDG folders and the service URLs at its own temp
 * folder and server, installs the services, launches the application and wraps the key window in a
 * ShellSession. ShellDriver's verbs turn phone points into widget points, send synthetic events
 * synchronously and then run the event loop briefly. KitScene shows a bare window without the
 * application, and both destructors tear down in reverse order.
 */
#include "ShellHarness.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "QtTextMeasurer.h"
#include "app/AppSettings.h"
#include "app/ApplicationMain.h"
#include "kit/accessory/AccessoryManager.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/ActivityViewController.h"
#include "kit/net/CurlSession.h"
#include "kit/net/URLSession.h"
#include "kit/ui/Application.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Toast.h"
#include "session/LoginVC.h"

namespace shell::testing {
// Port 0 lets the server pick a free port, which is then read from its console. Every early return
// leaves port_ at 0, and ShellHarness reports that as a failed start.
LabServerProcess::LabServerProcess() {
  QString program = QStringLiteral(CORVANE_LABSERVER_PATH);
  if (program.isEmpty()) return;
  // The log name carries this test process's id, so test processes running side by side write
  // separate logs.
  QString log =
      QDir::temp().filePath(QStringLiteral("corvane-shell-labserver-%1.log").arg(QCoreApplication::applicationPid()));
  process_.setProgram(program);
  process_.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                         QStringLiteral(CORVANE_SOURCE_DIR "/labserver/data"), QStringLiteral("--log"), log});
  process_.start();
  // If the server has not started within five seconds, port_ stays 0.
  if (!process_.waitForStarted(5000)) return;
  QElapsedTimer timer;
  timer.start();
  QByteArray out;
  // Output is collected across reads because the line can arrive in pieces. After ten seconds
  // without the line, it gives up and port_ stays 0.
  while (timer.elapsed() < 10000) {
    process_.waitForReadyRead(200);
    out += process_.readAllStandardOutput();
    int at = out.indexOf("listening on 127.0.0.1:");
    // When the marker is missing, at and end are both -1, so end > at is false. It is true only
    // when a newline follows a found marker.
    int end = at >= 0 ? out.indexOf('\n', at) : -1;
    if (end > at) {
      port_ = out.mid(at + 23, end - at - 23).trimmed().toInt();
      return;
    }
  }
}

LabServerProcess::~LabServerProcess() {
  // A server that never started, or has already ended, needs no stopping.
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  // It waits for open keep-alive connections before it ends; a test need not.
  if (!process_.waitForFinished(300)) process_.kill();
  // After kill, waits up to a second for the process to end.
  process_.waitForFinished(1000);
}

// The default Options start with the lab server and the default position.
ShellHarness::ShellHarness() : ShellHarness(Options{}) {}

ShellHarness::ShellHarness(Options options) {
  // Taken before any setenv below, so the destructor can put back what this constructor changes.
  processState_ = cleanProcessState();
  // Everything the application keeps goes to this test's own folder.
  ::setenv("HOME", folder_.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  // The URLs must be in the environment before applicationMain reads the settings. Without a
  // server they are unset, so values left by an earlier harness in this process do not carry over.
  if (options.withServer) {
    server_ = std::make_unique<LabServerProcess>();
    // A failed start is recorded, but setup goes on, with origin() giving port 0.
    if (server_->port() == 0) ADD_FAILURE() << "corvane-labserver did not start";
    ::setenv("CORVANE_API_BASE_URL", (server_->origin() + "/api/tavu/").c_str(), 1);
    ::setenv("CORVANE_GEOCODER_URL", (server_->origin() + "/geocode/json").c_str(), 1);
    ::setenv("CORVANE_DIRECTIONS_URL", (server_->origin() + "/maps/api/directions/json").c_str(), 1);
  } else {
    ::unsetenv("CORVANE_API_BASE_URL");
    ::unsetenv("CORVANE_GEOCODER_URL");
    ::unsetenv("CORVANE_DIRECTIONS_URL");
  }
  ::setenv("CORVANE_POSITION", options.position.c_str(), 1);
  ::setenv("CORVANE_LABEL_FOLDER", (folder_ / "labels").c_str(), 1);
  ::setenv("CORVANE_MAP_SERVICE_API_KEY", "test-key", 1);
  ::setenv("CORVANE_PUSH_APP_ID", "test-push-app", 1);

  // Each install is kept in installs_, and restoreAll in the destructor undoes it.
  installs_.add(kit::URLSession::install(std::make_shared<kit::CurlSession>()));
  std::string settingsPath = folder_ / "no-settings.json";
  char arg0[] = "corvane";
  char arg1[] = "--settings";
  // argv needs writable char*, so the path is copied with its terminating zero.
  std::vector<char> arg2(settingsPath.begin(), settingsPath.end());
  arg2.push_back('\0');
  char* argv[] = {arg0, arg1, arg2.data(), nullptr};
  // 3 counts the entries before the closing nullptr.
  AppSettings app = AppSettings::fromArguments(3, argv);
  installs_.add(installServices(app, ShellSettings::from(app)));
  // A failed launch is recorded, but setup still looks for a window.
  if (applicationMain(std::move(app), installs_) != 0) ADD_FAILURE() << "the application did not launch";
  window_ = kit::Window::keyWindow();
  // Without a window, session_ stays empty and the constructor ends here.
  if (!window_) {
    ADD_FAILURE() << "no window";
    return;
  }
  session_ = std::make_unique<ShellSession>(window_);
  widget().resize(PhoneWidget::sizeFor(1.0));
  widget().show();
  // Runs the event loop for 20 ms so the first layout and frame happen before the test acts.
  settle(20);
}

ShellHarness::~ShellHarness() {
  // The session goes before the window it shows, and the process state and services are put back
  // next. The server stops last, once nothing of the application is left to talk to it.
  session_.reset();
  window_.reset();
  processState_.restore();
  installs_.restoreAll();
  server_.reset();
}

// A frame at scale 0.1 is rendered only for its side effects. convertPoint with nullptr gives
// window points. The keyboard shift is subtracted because the window is drawn moved up. A point at
// window y 600 with a shift of 250 is drawn at y 350.
QPointF ShellDriver::drawnAt(const kit::View& view, kit::Point local) {
  widget().renderFrame(0.1);  // brings layout and the keyboard shift up to date
  kit::Point w = view.convertPoint(local, nullptr);
  return QPointF(w.x, w.y - widget().state().keyboardShift);
}

// If the timeout passes, it returns without reporting, and the caller acts anyway.
void ShellDriver::waitForStillness(int timeoutMs) {
  if (window()) waitUntil([&] { return !window()->isIgnoringTouches(); }, timeoutMs);
}

// sendEvent delivers synchronously. Press carries LeftButton in buttons and release carries
// NoButton, as a real click does. The 10 ms settle runs what the click set off.
void ShellDriver::click(QPointF phone, Qt::KeyboardModifiers modifiers) {
  waitForStillness();
  QPointF at = widget().toWidget(phone);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget().mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
  QCoreApplication::sendEvent(&widget(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget().mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      modifiers);
  QCoreApplication::sendEvent(&widget(), &release);
  settle(10);
}

void ShellDriver::wheel(QPointF phone, int notches) {
  waitForStillness();
  QPointF at = widget().toWidget(phone);
  // Qt counts 120 angle units per notch. Negative y scrolls the content down, so 2 notches give an
  // angle delta of -240.
  QWheelEvent event(at, widget().mapToGlobal(at), QPoint(0, -notches * 48), QPoint(0, -notches * 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&widget(), &event);
  settle(10);
}

void ShellDriver::doubleClick(QPointF phone) {
  waitForStillness();
  QPointF at = widget().toWidget(phone);
  // Qt's own order is press, release, double-click, release. Events are processed between the
  // pairs, and waitForStillness runs once, before the loop.
  for (QEvent::Type pressType : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
    QMouseEvent press(pressType, at, widget().mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget().mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&widget(), &release);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  settle(10);
}

namespace {
void sendMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &e);
}
}  // namespace

// Only press waits for stillness. moveTo and release do not, so a drag in progress is not held up
// by the animation it starts.
void ShellDriver::press(QPointF phone) {
  waitForStillness();
  sendMouse(widget(), QEvent::MouseButtonPress, widget().toWidget(phone), Qt::LeftButton, Qt::LeftButton);
}

void ShellDriver::moveTo(QPointF phone) {
  // buttons stays LeftButton, so the move reads as one made with the button held.
  sendMouse(widget(), QEvent::MouseMove, widget().toWidget(phone), Qt::NoButton, Qt::LeftButton);
}

void ShellDriver::release(QPointF phone) {
  sendMouse(widget(), QEvent::MouseButtonRelease, widget().toWidget(phone), Qt::LeftButton, Qt::NoButton);
  settle(10);
}

void ShellDriver::drag(QPointF from, QPointF to, int steps) {
  press(from);
  // Moves at equal fractions. With steps 12 from y 0 to y 120, the points land at y 10, 20 and so
  // on, the last exactly at `to`. With steps 0 the loop is skipped and only press and release are
  // sent.
  for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * (double(i) / steps));
  release(to);
}

void ShellDriver::type(const QString& text) {
  // Sends a key press with key 0 and the character as text for each character. No releases are
  // sent.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&widget(), &press);
  }
  settle(10);
}

void ShellDriver::key(int qtKey, Qt::KeyboardModifiers modifiers) {
  // Only a press is sent, with no release.
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
  QCoreApplication::sendEvent(&widget(), &press);
  settle(10);
}

void ShellDriver::tap(const kit::View& view) { click(drawnCentre(view)); }

// Returns false at once when the login screen is not on top. Otherwise it waits up to ten seconds
// for that screen to go.
bool ShellHarness::signIn() {
  auto login = top<LoginVC>();
  if (!login) return false;
  tap(*login->txtFieldEmail);
  type(QStringLiteral("dana.whitfield@corvane.test"));
  tap(*login->txtFieldPwsd);
  type(QStringLiteral("DrawDay-2024"));
  tap(*login->btnLogin);
  return waitUntil([&] { return top<LoginVC>() == nullptr; }, 10000);
}

// No application runs here. The Qt text measurer is installed so kit views can measure text, and
// it is restored last in the destructor.
KitScene::KitScene() {
  processState_ = cleanProcessState();
  measurer_ = QtTextMeasurer::install();
  window_ = std::make_shared<kit::Window>();
  root_ = std::make_shared<kit::ViewController>();
  root_->view()->setBackgroundColor(kit::Color::white());
  window_->setRootViewController(root_);
  window_->makeKeyAndVisible();
  session_ = std::make_unique<ShellSession>(window_);
  widget().resize(PhoneWidget::sizeFor(1.0));
  widget().show();
  settle(10);
}

KitScene::~KitScene() {
  session_.reset();
  root_.reset();
  window_.reset();
  processState_.restore();
  measurer_.restore();
}

// After the timeout, done() is checked once more, so a condition met during the last pass still
// counts. The 2 ms sleep keeps the loop from spinning.
bool ShellDriver::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// A do-while loop, so the event loop runs at least once even with ms 0.
void ShellDriver::settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (timer.elapsed() < ms);
}

QImage ShellDriver::screenshot(const std::string& name, double scale) {
  waitForStillness();
  return screenshotNow(name, scale);
}

QImage ShellDriver::screenshotNow(const std::string& name, double scale) {
  QImage frame = widget().renderFrame(scale);
  // Creates the folder if it is missing, on every call.
  QDir().mkpath(QStringLiteral(CORVANE_BINARY_DIR "/shell-screenshots"));
  frame.save(QStringLiteral(CORVANE_BINARY_DIR "/shell-screenshots/") + QString::fromStdString(name) + ".png");
  return frame;
}

std::shared_ptr<kit::ViewController> ShellDriver::topController() const {
  if (!window()) return nullptr;
  auto top = window()->topViewController();
  // When the top controller is a navigation controller, its top controller is returned instead.
  if (auto nav = std::dynamic_pointer_cast<kit::NavigationController>(top)) return nav->topViewController();
  return top;
}

QColor pixelAt(const QImage& frame, QPointF p, double scale) {
  // Scaled coordinates are truncated. Point (10.6, 20.2) at scale 2 reads pixel (21, 40).
  return frame.pixelColor(int(p.x() * scale), int(p.y() * scale));
}

int distance(const QColor& a, const QColor& b) {
  // Alpha is ignored. For (255,0,0) against (250,10,0), the channel differences are 5, 10 and 0,
  // so the distance is 10.
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Both streams are read as one. Returns empty if the program has not started within ten seconds.
// The loop ends on the message, the deadline or the program's exit.
std::string consoleUntilFirstFrame(const QProcessEnvironment& environment, const QStringList& arguments, int seconds) {
  QProcess corvane;
  corvane.setProcessEnvironment(environment);
  corvane.setProcessChannelMode(QProcess::MergedChannels);
  corvane.start(QStringLiteral(CORVANE_SHELL_PATH), arguments);
  if (!corvane.waitForStarted(10000)) return {};
  QByteArray said;
  QDeadlineTimer deadline(seconds * 1000);
  while (!said.contains("First frame drawn") && !deadline.hasExpired() && corvane.state() == QProcess::Running) {
    corvane.waitForReadyRead(200);
    said += corvane.readAll();
  }
  // Stops the program whatever ended the loop, then reads what was left in the buffer.
  corvane.kill();
  corvane.waitForFinished(5000);
  said += corvane.readAll();
  return said.toStdString();
}

}  // namespace shell::testing
