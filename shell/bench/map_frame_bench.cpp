// Frames of the route map while it is dragged: a 40-stop route on the map, its numbered markers
// and a route line along every leg, drawn on the plain projected canvas (no tile address set)
// on Qt's offscreen platform. Each iteration is one mouse move of the drag and the frame it
// asks for.
//
//   shell_map_frame_bench [--benchmark_...]

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "PhoneWidget.h"
#include "Shell.h"
#include "WindowBenchMain.h"
#include "app/AppSettings.h"
#include "app/MainStoryboard.h"
#include "kit/foundation/Console.h"
#include "kit/maps/Path.h"
#include "kit/net/Reachability.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Window.h"
#include "map/MapViewController.h"
#include "support/fakes/FakeReachability.h"

namespace {

constexpr int kStops = 40;
constexpr int kPointsPerLeg = 25;

ServerReply routeReply() {
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < kStops; ++i) {
    rows.push_back({{"client_name", "Client facility " + std::to_string(i + 1)},
                    {"address", std::to_string(100 + i) + " High St"},
                    {"client_latitude", 39.90 + 0.004 * i},
                    {"client_longitude", -83.05 + 0.003 * (i % 9)}});
  }
  return *ServerReply::fromJson({{"status", "OK"}, {"total_stops", kStops}, {"Client_Details", std::move(rows)}});
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_DragRouteMapFrame(benchmark::State& state) {
  kit::ConsoleCapture quiet;
  kit::ServiceInstalls installs;
  AppSettings settings;
  settings.apiBaseURL = "http://127.0.0.1:9/api/tavu/";  // nothing listens: the route request fails at once
  installs.add(AppSettings::install(settings));
  installs.add(kit::Reachability::install(std::make_shared<kit::FakeReachability>(true)));
  registerMainStoryboard();

  auto window = std::make_shared<kit::Window>();
  auto map = kit::Storyboard::named("Main").instantiate<MapViewController>("MapViewController");
  window->setRootViewController(kit::NavigationController::withRootViewController(map));
  window->makeKeyAndVisible();
  shell::ShellSession session(window);
  shell::PhoneWidget& widget = session.widget();
  widget.resize(shell::PhoneWidget::sizeFor(1.0));
  widget.show();
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);  // the overlay goes

  // The route, the own position, and a line along every leg as a tapped stop's would be.
  map->locationManagerDidUpdateLocations(*map->locationManager, {kit::Location{{39.89, -83.06}}});
  map->handleMapRouteReply(routeReply());
  const auto markers = map->mapView->markers();
  for (size_t i = 1; i + 1 < markers.size(); ++i) {
    kit::Coordinate a = markers[i]->position(), b = markers[i + 1]->position();
    kit::Path path;
    for (int k = 0; k <= kPointsPerLeg; ++k) {
      double t = double(k) / kPointsPerLeg;
      path.add({a.latitude + (b.latitude - a.latitude) * t + 0.0004 * std::sin(t * 9),
                b.longitude * t + a.longitude * (1 - t)});
    }
    auto line = kit::Polyline::make(std::move(path));
    line->setStrokeWidth(6);
    line->setStrokeColor(kit::Color::rgb(0, 0, 255));
    line->setMap(map->mapView);
  }
  wait.restart();
  while (wait.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);  // the camera rests

  kit::Point centre =
      map->mapView->convertPoint({map->mapView->bounds().midX(), map->mapView->bounds().midY()}, nullptr);
  QPointF at = widget.toWidget(QPointF(centre.x, centre.y));
  QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
  std::vector<double> frames;
  int step = 0;
  for (auto _ : state) {
    // Back and forth across the screen, 6 points a move.
    const double phase = (step++ % 80) < 40 ? 1 : -1;
    at += QPointF(6 * phase, 3 * phase);
    QElapsedTimer t;
    t.start();
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    widget.repaint();
    double ms = double(t.nsecsElapsed()) / 1e6;
    frames.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &release);
  state.counters["markers"] = double(map->mapView->markers().size());
  state.counters["lines"] = double(map->mapView->polylines().size());
  state.counters["median_ms"] = percentile(frames, 0.5);
  state.counters["p95_ms"] = percentile(frames, 0.95);
  state.counters["p99_ms"] = percentile(frames, 0.99);
  state.counters["max_ms"] = percentile(frames, 1.0);
  window->setRootViewController(nullptr);
}
BENCHMARK(BM_DragRouteMapFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
