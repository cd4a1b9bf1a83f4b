// How fast the window is: the time from start to the first drawn frame, and the time of each
// frame while a 1,000-stop dashboard is scrolled. The whole application runs against the
// stand-in laboratory server on Qt's offscreen platform; the dashboard's reply is widened to
// 1,000 stops on its way in, so everything else is the real road.
//
//   shell_dashboard_frame_bench [--benchmark_...]

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "Shell.h"
#include "WindowBenchMain.h"
#include "app/AppSettings.h"
#include "app/ApplicationMain.h"
#include "dashboard/HomeVC.h"
#include "kit/net/CurlSession.h"
#include "kit/net/URLSession.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressOverlay.h"
#include "session/LoginVC.h"
#include "support/TempFolder.h"

namespace {

// The count every widened dashboard reply reaches; the scroll bench waits for exactly this many
// rows before it turns the wheel.
constexpr int kStops = 1000;

// The stand-in server on a free loopback port.
struct LabServer {
  QProcess process;
  int port = 0;
  // Reads the server's standard output until its announcement line, for at most 10 seconds; a wait
  // of 200 ms with no output also ends the loop. If no port is read, port stays 0, and each bench
  // checks this and skips.
  LabServer() {
    process.setProgram(QStringLiteral(CORVANE_LABSERVER_PATH));
    process.setArguments({"--port", "0", "--data", CORVANE_SOURCE_DIR "/labserver/data", "--log",
                          QDir::temp().filePath("corvane-bench-labserver.log")});
    process.start();
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (port == 0 && t.elapsed() < 10000 && process.waitForReadyRead(200)) {
      out += process.readAllStandardOutput();
      int at = out.indexOf("listening on 127.0.0.1:");
      int end = at >= 0 ? out.indexOf('\n', at) : -1;
      if (end > at) port = out.mid(at + 23, end - at - 23).trimmed().toInt();
    }
  }
  // terminate() sends SIGTERM, which the server's signal thread takes to stop serving and close
  // its log; after 300 ms without an exit it is killed.
  ~LabServer() {
    process.terminate();
    if (!process.waitForFinished(300)) process.kill();
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// The real session, with the dashboard's list of stops widened to kStops on its way in.
class WideningSession : public kit::URLSession {
 public:
  void dataTask(kit::URLRequest request, DataCompletion completion) override {
    // Only requests whose URL ends in dashboardorders are widened; every other reply reaches the
    // application unchanged.
    bool dashboard = request.url.size() >= 15 && request.url.ends_with("dashboardorders");
    real_->dataTask(std::move(request), [dashboard, completion = std::move(completion)](
                                            kit::Result<kit::DataResponse, kit::URLError> result) {
      if (dashboard && result.ok()) {
        // Parsing without exceptions turns a malformed body into a discarded value, which fails
        // is_object(), so such a reply is passed on as it came.
        auto reply = nlohmann::json::parse(result->data, nullptr, false);
        if (reply.is_object() && reply["Client_Details"].is_array() && !reply["Client_Details"].empty()) {
          auto stops = reply["Client_Details"];
          nlohmann::json wide = nlohmann::json::array();
          for (int i = 0; i < kStops; ++i) {
            // Stops repeat in turn. With 4 stops in the reply, wide stop 4 is a copy of stop 0
            // with client_id 50004 and " #5" after its name, so ids and names stay distinct across
            // all 1,000.
            auto stop = stops[size_t(i) % stops.size()];
            stop["client_id"] = std::to_string(50000 + i);
            stop["client_name"] = stop["client_name"].get<std::string>() + " #" + std::to_string(i + 1);
            wide.push_back(std::move(stop));
          }
          reply["Client_Details"] = std::move(wide);
          // total_stops is set to match the widened list, so the count agrees with the rows.
          reply["total_stops"] = kStops;
          result->data = reply.dump();
        }
      }
      completion(std::move(result));
    });
  }
  // Downloads are not widened; they go straight to the real session.
  std::shared_ptr<kit::URLSessionTask> downloadTask(kit::URLRequest request, kit::DownloadDelegate delegate) override {
    return real_->downloadTask(std::move(request), std::move(delegate));
  }

 private:
  // One curl session per WideningSession carries all its traffic.
  std::shared_ptr<kit::CurlSession> real_ = std::make_shared<kit::CurlSession>();
};

// Runs the event loop for about `ms` milliseconds; each round processes events for at most 5 ms,
// so it stops close to the deadline.
void pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// done() is asked once more at the end, so a condition first met in the last round still counts.
// The predicate runs many times, so anything it assigns holds the value from its last call.
bool pumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// The benches call this before Started, so the application in this process finds its home,
// settings, data and labels inside the temporary folder and not in the user's own.
void useFolder(const std::string& folder) {
  ::setenv("HOME", folder.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  ::setenv("CORVANE_LABEL_FOLDER", (folder + "/labels").c_str(), 1);
}

void pointAt(const LabServer& server) {
  ::setenv("CORVANE_API_BASE_URL", (server.origin() + "/api/tavu/").c_str(), 1);
  ::setenv("CORVANE_GEOCODER_URL", (server.origin() + "/geocode/json").c_str(), 1);
  ::setenv("CORVANE_POSITION", "39.9612,-82.9988", 1);
  ::setenv("CORVANE_MAP_SERVICE_API_KEY", "bench-key", 1);
  ::setenv("CORVANE_PUSH_APP_ID", "bench-app", 1);
}

// User plus system time of all the process's threads, in milliseconds: 1 s and 250,000 µs make
// 1,250.
double cpuMilliseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Ten seconds of an event loop that only waits: the process's CPU time, the times its threads
// woke (voluntary context switches) and the frames the window painted.
struct Idle {
  double cpuMs = 0;
  long wakeUps = 0;
  int frames = 0;
};
// Runs a plain event loop for 10 seconds and returns the differences in CPU time, voluntary
// context switches and painted frames. The frame observer is cleared before returning, because its
// lambda refers to the local count.
Idle measureIdle(shell::PhoneWidget& widget) {
  int frames = 0;
  widget.setFrameObserver([&frames](double) { ++frames; });
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  double cpuBefore = cpuMilliseconds();
  QEventLoop idle;
  QTimer::singleShot(10000, &idle, &QEventLoop::quit);
  idle.exec();
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  widget.setFrameObserver({});
  return Idle{cpuMilliseconds() - cpuBefore, after.ru_nvcsw - before.ru_nvcsw, frames};
}

// The name prefixes each counter, so several idle phases of one benchmark appear side by side in
// its output.
void report(benchmark::State& state, const std::string& name, const Idle& idle) {
  state.counters[name + "_cpu_ms_per_10s"] = idle.cpuMs;
  state.counters[name + "_wakeups_per_10s"] = double(idle.wakeUps);
  state.counters[name + "_frames_per_10s"] = idle.frames;
}

// Takes the element at round(p × (n − 1)) of the sorted copy: for 600 frames p = 0.95 picks index
// 569 (569.05 rounded), p = 1.0 picks the maximum, and an empty list gives 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// The application started in this process, in a window on Qt's offscreen platform, with the
// desktop's services (and `session` for HTTP when given). Dropping it quits: the window and the
// services go; resetProcessState() then forgets what the application kept in memory.
struct Started {
  // Holds the service installations; as the first member it is destroyed last, after the
  // destructor body has run resetProcessState().
  kit::ServiceInstalls installs;
  std::shared_ptr<kit::Window> window;
  std::unique_ptr<shell::ShellSession> session;

  // The HTTP session, when one is given, is installed before the desktop services. The application
  // is started as if run with --settings pointing at none.json in the folder.
  Started(const std::string& folder, std::shared_ptr<kit::URLSession> http = nullptr) {
    if (http) installs.add(kit::URLSession::install(std::move(http)));
    std::string settingsPath = folder + "/none.json";
    char a0[] = "corvane", a1[] = "--settings";
    // argv ends with a null pointer, as a real one does; argc counts the three strings before it.
    char* argv[] = {a0, a1, settingsPath.data(), nullptr};
    AppSettings app = AppSettings::fromArguments(3, argv);
    installs.add(shell::installServices(app, shell::ShellSettings::from(app)));
    // When the application fails to start, window and session stay empty, and callers check
    // session.
    if (applicationMain(std::move(app), installs) != 0) return;
    window = kit::Window::keyWindow();
    session = std::make_unique<shell::ShellSession>(window);
    session->widget().resize(shell::PhoneWidget::sizeFor(1.0));
    session->widget().show();
    // A short pump lets the first queued events of the new window run before the bench starts.
    pump(50);
  }
  // The session goes before the window it was built on.
  ~Started() {
    session.reset();
    window.reset();
    resetProcessState();
  }
};

// What a person does at the window: sees the top screen, taps a view, types, signs in.
struct Person {
  shell::PhoneWidget& widget;
  std::shared_ptr<kit::Window> window;

  // Looks through a navigation controller to the screen it shows, so callers can cast the result
  // to a concrete screen.
  std::shared_ptr<kit::ViewController> top() const {
    auto shown = window->topViewController();
    auto nav = std::dynamic_pointer_cast<kit::NavigationController>(shown);
    return nav ? nav->topViewController() : shown;
  }
  // Presses and releases at the view's centre in window coordinates. A frame is rendered first,
  // and the keyboard shift is taken off y, so the click lands where the view is currently drawn.
  void tap(const kit::View& v) {
    kit::Point c = v.convertPoint({v.bounds().midX(), v.bounds().midY()}, nullptr);
    widget.renderFrame(0.1);
    QPointF at = widget.toWidget(QPointF(c.x, c.y - widget.state().keyboardShift));
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::sendEvent(&widget, &release);
  }
  // Each character is sent as one key press with key code 0 and the character as its text; no
  // releases are sent.
  void type(const QString& text) {
    for (QChar ch : text) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(&widget, &key);
    }
  }
  // As the demo technician.
  void signIn(LoginVC& login) {
    tap(*login.txtFieldEmail);
    type("dana.whitfield@corvane.test");
    tap(*login.txtFieldPwsd);
    type("DrawDay-2024");
    tap(*login.btnLogin);
  }
};

// --- start to first frame: the real program, started afresh each time.
void BM_StartToFirstFrame(benchmark::State& state) {
  // One server serves all seven launches; each launch is the separate shell program with a fresh
  // folder.
  LabServer server;
  if (server.port == 0) return state.SkipWithError("corvane-labserver did not start");
  std::vector<double> own, wall;
  for (auto _ : state) {
    TempFolder temporary("corvane-bench-start");
    const std::string& folder = temporary.path();
    QProcess corvane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", QString::fromStdString(folder));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder + "/config"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(folder + "/data"));
    env.insert("CORVANE_API_BASE_URL", QString::fromStdString(server.origin() + "/api/tavu/"));
    env.insert("CORVANE_POSITION", "39.9612,-82.9988");
    corvane.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    corvane.start(QStringLiteral(CORVANE_SHELL_PATH), {});
    QByteArray out;
    double firstFrame = -1;
    // Ends on the first frame line, after 10 seconds, or after one second without output.
    while (firstFrame < 0 && t.elapsed() < 10000 && corvane.waitForReadyRead(1000)) {
      out += corvane.readAllStandardOutput();
      int at = out.indexOf("First frame drawn ");
      int end = at >= 0 ? out.indexOf(" ms", at) : -1;
      // 18 is the length of "First frame drawn ", so "First frame drawn 412.5 ms" yields 412.5,
      // the time the program itself reports.
      if (end > at) firstFrame = out.mid(at + 18, end - at - 18).toDouble();
    }
    double elapsed = double(t.nsecsElapsed()) / 1e6;
    // The program is killed and reaped before the next launch starts.
    corvane.kill();
    corvane.waitForFinished(2000);
    if (firstFrame < 0) return state.SkipWithError("corvane drew no frame");
    own.push_back(firstFrame);
    wall.push_back(elapsed);
    // The iteration time is the wall time from start() to reading the frame line.
    state.SetIterationTime(elapsed / 1000.0);
  }
  // from_main_ms is the median of the program's own figures; from_exec_ms is the median including
  // process start.
  state.counters["from_main_ms"] = percentile(own, 0.5);
  state.counters["from_exec_ms"] = percentile(wall, 0.5);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// --- frames while scrolling a 1,000-stop dashboard with the mouse wheel.
void BM_ScrollDashboardFrame(benchmark::State& state) {
  LabServer server;
  if (server.port == 0) return state.SkipWithError("corvane-labserver did not start");
  TempFolder temporary("corvane-bench-scroll");
  const std::string& folder = temporary.path();
  // The environment must point at the folder and the server before Started runs the application.
  useFolder(folder);
  pointAt(server);
  Started app(folder, std::make_shared<WideningSession>());
  if (!app.session) return state.SkipWithError("the application did not launch");
  Person person{app.session->widget(), app.window};
  shell::PhoneWidget& widget = person.widget;
  // A fresh folder starts at sign-in: that screen's idle cost is measured first, then the person
  // signs in. Any other top screen skips straight to waiting for the dashboard.
  if (auto login = std::dynamic_pointer_cast<LoginVC>(person.top())) {
    pump(500);
    report(state, "idle_login", measureIdle(widget));
    person.signIn(*login);
  }
  std::shared_ptr<HomeVC> home;
  bool ready = pumpUntil(
      [&] {
        home = std::dynamic_pointer_cast<HomeVC>(person.top());
        // The wheel turns the list once the dashboard has slid in, as a person's would.
        return home && home->tblListOrders->numberOfRowsInSection(0) == kStops &&
               !kit::ProgressOverlay::shared().isVisible() && !widget.window()->isIgnoringTouches();
      },
      20000);
  if (!ready) return state.SkipWithError("the 1,000-stop dashboard did not come");
  auto table = home->tblListOrders;
  // A fixed window point, converted to widget pixels, is where every wheel event is sent.
  QPointF over = widget.toWidget(QPointF(195, 600));

  std::vector<double> frames;
  double direction = -1;  // the wheel turned towards the person: the list moves up
  for (auto _ : state) {
    // The direction flips at each end: within one point of the bottom the wheel turns back up, and
    // at the top it turns down again, so all 600 iterations scroll.
    if (table->contentOffset().y >= table->maximumContentOffset().y - 1) direction = 1;
    if (table->contentOffset().y <= 0) direction = -1;
    QElapsedTimer t;
    t.start();
    // 48 is the pixel delta and 120 the angle delta, one notch of a wheel in Qt's eighths of a
    // degree.
    QWheelEvent wheel(over, widget.mapToGlobal(over), QPoint(0, int(direction * 48)), QPoint(0, int(direction * 120)),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &wheel);
    // repaint() paints at once, so the measured time covers both the scroll handling and the
    // drawing.
    widget.repaint();  // the frame the scroll asked for, drawn now
    double ms = double(t.nsecsElapsed()) / 1e6;
    frames.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  if (std::getenv("CORVANE_BENCH_FRAMES")) {
    for (size_t i = 0; i < frames.size(); ++i) {
      // With CORVANE_BENCH_FRAMES set, each frame over 12 ms is listed by its iteration index.
      if (frames[i] > 12) std::fprintf(stderr, "frame %zu: %.1f ms\n", i, frames[i]);
    }
  }
  state.counters["median_ms"] = percentile(frames, 0.5);
  state.counters["p95_ms"] = percentile(frames, 0.95);
  state.counters["max_ms"] = percentile(frames, 1.0);
  // Records where the list stood when the last iteration ended.
  state.counters["offset_end"] = table->contentOffset().y;

  // Then the dashboard sits idle (its 720-second position upload may be pending).
  pump(500);
  report(state, "idle_dashboard", measureIdle(widget));
  // The same screen with the progress spinner turning and nothing else moving.
  kit::ProgressOverlay::shared().start();
  // Asks for a paint so the spinner is on screen when the idle window begins.
  widget.update();
  pump(500);
  report(state, "spinner", measureIdle(widget));
  kit::ProgressOverlay::shared().reset();
  if (std::getenv("CORVANE_BENCH_FRAMES")) {
    // Which threads used it (total since start, in clock ticks).
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(task.path() / "comm"), stat(task.path() / "stat");
      std::string name, line;
      std::getline(comm, name);
      std::getline(stat, line);
      // The name in stat may itself hold spaces or parentheses, so the fields are read from after
      // the last ')'; the first token there is field 3, and fields 14 and 15 are the user and
      // system clock ticks.
      std::istringstream fields(line.substr(line.rfind(')') + 2));
      std::string f;
      long utime = 0, stime = 0;
      for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
      }
      std::fprintf(stderr, "thread %s %ld\n", name.c_str(), utime + stime);
    }
  }
}
BENCHMARK(BM_ScrollDashboardFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

// --- the dashboard idle after a relaunch: signed in, quit, started again; once its picture and
// its address are in, nothing should move.
void BM_IdleDashboardAfterRelaunch(benchmark::State& state) {
  LabServer server;
  if (server.port == 0) return state.SkipWithError("corvane-labserver did not start");
  TempFolder temporary("corvane-bench-relaunch");
  const std::string& folder = temporary.path();
  useFolder(folder);
  pointAt(server);
  // Settled: the window takes touches, the profile picture is set with no subviews over it, the
  // location label has text, and no progress overlay shows.
  auto settled = [](const std::shared_ptr<HomeVC>& home) {
    auto window = home ? home->view()->window() : nullptr;
    return window && !window->isIgnoringTouches() && home->imgProfile->image() &&
           home->imgProfile->subviews().empty() && !home->lblLocation->text().empty() &&
           !kit::ProgressOverlay::shared().isVisible();
  };
  for (auto _ : state) {
    {
      Started first(folder);
      if (!first.session) return state.SkipWithError("the application did not launch");
      Person person{first.session->widget(), first.window};
      auto login = std::dynamic_pointer_cast<LoginVC>(person.top());
      if (!login) return state.SkipWithError("a fresh start showed no sign-in");
      person.signIn(*login);
      if (!pumpUntil([&] { return settled(std::dynamic_pointer_cast<HomeVC>(person.top())); }, 20000)) {
        return state.SkipWithError("the dashboard after signing in did not settle");
      }
    }
    Started second(folder);
    if (!second.session) return state.SkipWithError("the application did not launch again");
    Person person{second.session->widget(), second.window};
    std::shared_ptr<HomeVC> home;
    // home is assigned inside the predicate, so after the wait it holds the screen that settled.
    if (!pumpUntil([&] { return settled(home = std::dynamic_pointer_cast<HomeVC>(person.top())); }, 20000)) {
      return state.SkipWithError("the dashboard after the relaunch did not settle (picture, address)");
    }
    std::fprintf(stderr, "after the relaunch: picture %dx%d, address \"%s\"\n", home->imgProfile->image()->width,
                 home->imgProfile->image()->height, home->lblLocation->text().c_str());
    pump(500);
    Idle idle = measureIdle(person.widget);
    report(state, "idle_relaunched_dashboard", idle);
    // The reported time is the CPU time the process used over the 10 idle seconds.
    state.SetIterationTime(idle.cpuMs / 1000.0);
  }
}
// One iteration: each one signs in, relaunches and idles for 10 seconds.
BENCHMARK(BM_IdleDashboardAfterRelaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// runWindowBenchmarks chooses the offscreen platform unless the environment names another, then
// runs the benchmarks the command line selects.
int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
