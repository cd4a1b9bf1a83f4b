// The thread screen in the window with a very long conversation (bench/LongThread.h): the time
// from handing the conversation to a new thread screen to its first drawn frame, and the frames
// while the thread is scrolled with the mouse wheel, on Qt's offscreen platform with the
// window's own text measurer.
//
//   shell_thread_frame_bench [--benchmark_...]

#include <QApplication>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include "ProjectFonts.h"

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "LongThread.h"
#include "PhoneWidget.h"
#include "QtTextMeasurer.h"
#include "Shell.h"
#include "app/MainStoryboard.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Window.h"
#include "messaging/MessageListVC.h"
#include "model/SessionKeys.h"
#include "net/ServerReply.h"

namespace {

// Benchmarks the thread screen with a very long conversation in a real window: the time to parse
// the reply, open the screen and draw its first frame, and the time of each frame while the mouse
// wheel scrolls the thread. ThreadWindow builds a window whose navigation root is a plain screen,
// runs the shell session and lets events run for 300 ms before any timing starts. Both benchmarks
// use manual time, so only the timed span of each iteration counts. main must install the
// platform, fonts, text measurer, defaults and storyboard before the benchmarks run.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Picks the nearest sorted index: with 20 frames, p=0.95 gives 0.95*19+0.5=18.55, so index 18,
  // and p=1.0 gives the largest.
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

struct ThreadWindow {
  std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
  std::shared_ptr<kit::NavigationController> navigation;
  std::unique_ptr<shell::ShellSession> session;

  ThreadWindow() {
    navigation = kit::NavigationController::withRootViewController(std::make_shared<kit::ViewController>());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    session = std::make_unique<shell::ShellSession>(window);
    session->widget().resize(shell::PhoneWidget::sizeFor(1.0));
    session->widget().show();
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);  // shown and exposed
  }
  ~ThreadWindow() { window->setRootViewController(nullptr); }

  // Opens the thread of `reply` over the root and draws it; the new screen.
  std::shared_ptr<MessageListVC> open(const ServerReply& reply) {
    auto thread = kit::Storyboard::named("Main").instantiate<MessageListVC>("MessageListVC");
    // Only the first entry of message_details is handed to the new screen.
    thread->messageDataArray = reply.json()["message_details"][0];
    navigation->pushViewController(thread, false);
    // repaint() draws at once instead of queuing, so the frame is drawn when open returns.
    session->widget().repaint();
    return thread;
  }
};

void BM_ThreadOpenedToFirstFrame(benchmark::State& state) {
  const std::string bytes = longThreadReply();
  ThreadWindow scene;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    auto reply = ServerReply::parse(bytes);
    auto thread = scene.open(*reply);
    // The clock is read before the check and the pop, so those steps are not counted in the
    // iteration time.
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    if (thread->messagesTableView->visibleCells().empty()) state.SkipWithError("no message drawn");
    // Popping and repainting return to the root, so each iteration opens and draws a fresh screen.
    scene.navigation->popViewController(false);
    scene.session->widget().repaint();
  }
}
BENCHMARK(BM_ThreadOpenedToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ScrollThreadFrame(benchmark::State& state) {
  ThreadWindow scene;
  auto thread = scene.open(*ServerReply::parse(longThreadReply()));
  auto& widget = scene.session->widget();
  auto table = thread->messagesTableView;
  QPointF over = widget.toWidget(QPointF(195, 400));
  std::vector<double> frames;
  double direction = 1;  // the wheel turned away from the person: the thread moves down, to older messages
  for (auto _ : state) {
    // Turns back at either end: at offset 0 the wheel reverses, and within 1 point of the maximum
    // it goes forward again, so 1000 frames keep scrolling instead of stopping at an end.
    if (table->contentOffset().y <= 0) direction = -1;
    if (table->contentOffset().y >= table->maximumContentOffset().y - 1) direction = 1;
    QElapsedTimer t;
    t.start();
    // An angle delta of 120 is one standard wheel notch; the pixel delta is 48 in the same
    // direction.
    QWheelEvent wheel(over, widget.mapToGlobal(over), QPoint(0, int(direction * 48)), QPoint(0, int(direction * 120)),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &wheel);
    widget.repaint();
    double ms = double(t.nsecsElapsed()) / 1e6;
    frames.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  // The frame times are gathered over all iterations and reduced only after the loop.
  state.counters["median_ms"] = percentile(frames, 0.5);
  state.counters["p95_ms"] = percentile(frames, 0.95);
  state.counters["max_ms"] = percentile(frames, 1.0);
  // Records where the thread was left, showing whether scrolling moved it at all.
  state.counters["offset_end"] = table->contentOffset().y;
}
BENCHMARK(BM_ScrollThreadFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is set only when none is given, so a run can still choose another.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  useProjectFonts();
  QApplication app(argc, argv);
  kit::ConsoleCapture quiet;
  auto measurer = shell::QtTextMeasurer::install();
  auto defaults = kit::UserDefaults::install(kit::UserDefaults::inMemory());
  // A signed-in user id is stored before any screen is made.
  kit::UserDefaults::standard().setString(SessionKey::techUserId, "101");
  registerMainStoryboard();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
