// A visit's collection at its largest: ten rows, each with a 12-megapixel photo, sent from the
// collection screen to the stand-in laboratory server on the loopback interface. One iteration
// is the technician's wait: from the tap on Update (the photos are compressed, the body is
// built and sent) to the result alert. The server runs as its own process, so the memory
// counted is the application's alone: "peak_above_photos_MB" is how far the process's peak
// resident memory rose above what it held before the tap (the photos themselves, ten times
// 48 MB of pixels, are already in there), and "body_MB" is the size of the upload's parts.
//
//   build/bench/collection_upload_bench --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "collection/NewCollectedScreenVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/net/JPEG.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "support/AppHarness.h"

extern char** environ;

namespace {

constexpr int kRows = 10;
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
constexpr const char* kStopName = "Riverside Manor Nursing Center";

// corvane-labserver in a process of its own on a free loopback port.
class LabServerProcess {
 public:
  LabServerProcess() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    log_ = (std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(getpid()) + ".log")).string();
    std::string binary = CORVANE_LABSERVER_PATH, data = std::string(CORVANE_SOURCE_DIR) + "/labserver/data";
    const char* argv[] = {binary.c_str(), "--port", "0", "--data", data.c_str(), "--log", log_.c_str(), nullptr};
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[256];
    while (pid_ > 0 && lines && fgets(line, sizeof line, lines)) {
      if (std::sscanf(line, "listening on 127.0.0.1:%d", &port_) == 1) break;
    }
    if (lines) fclose(lines);
  }
  ~LabServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(log_);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string log_;
};

// A photo-like picture: smooth light with fine texture, which compresses as a photo of a
// requisition does (some hundreds of kilobytes at the upload's quality).
std::shared_ptr<kit::Image> twelveMegapixelPhoto(int seed) {
  std::vector<uint8_t> rgba(size_t(kPhotoWidth) * kPhotoHeight * 4);
  uint32_t noise = 2463534242u + uint32_t(seed);
  size_t i = 0;
  for (int y = 0; y < kPhotoHeight; ++y) {
    for (int x = 0; x < kPhotoWidth; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const int grain = int(noise & 63) - 32;
      const double light = 120 + 80 * std::sin((x + seed * 97) / 410.0) * std::cos(y / 530.0);
      rgba[i++] = uint8_t(std::clamp(int(light) + grain, 0, 255));
      rgba[i++] = uint8_t(std::clamp(int(light * 0.9) + (x / 40) % 8 + grain, 0, 255));
      rgba[i++] = uint8_t(std::clamp(int(255 - light * 0.7) + grain, 0, 255));
      rgba[i++] = 255;
    }
  }
  return kit::Image::pixels(kPhotoWidth, kPhotoHeight, std::move(rgba));
}

long statusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  }
  return 0;
}

// Lets the peak resident size start again from the current one, with freed memory handed
// back first, so resident memory is memory in use.
void resetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

nlohmann::json post(httplib::Client& client, const std::string& endpoint, const httplib::Params& fields) {
  auto reply = client.Post("/api/tavu/" + endpoint, fields);
  return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
}

void BM_TenRowsWithTwelveMegapixelPhotos(benchmark::State& state) {
  LabServerProcess server;
  if (server.port() <= 0) {
    state.SkipWithError("corvane-labserver did not start");
    return;
  }
  // Large blocks come from and go back to the system at once (no growing threshold), so the
  // resident size follows what is allocated.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  kit::ConsoleCapture quiet;
  testsupport::AppHarness app(testsupport::AppHarness::Network::real, base + "/api/tavu/");
  // The device's background threads, not the test's, until the run ends.
  auto realThreads = kit::DispatchQueue::installFactory({});
  app.usePlaceholderFor("HomeVC").launchSignedIn("101");

  // The demo stop whose patients are collected on this screen.
  httplib::Client direct(base);
  std::string clientId;
  const nlohmann::json day = post(direct, "dashboardorders", {{"tech_id", "101"}});
  for (const auto& row : day.value("Client_Details", nlohmann::json::array())) {
    if (row.value("client_name", "") == kStopName) clientId = row.value("client_id", "");
  }
  std::vector<std::string> patientIds;
  const nlohmann::json patients = post(direct, "patientslist", {{"tech_id", "101"}, {"client_id", clientId}});
  for (const auto& row : patients.value("Order_Details", nlohmann::json::array())) {
    if (row.value("order_type", 0) == 2) patientIds.push_back(row.value("patient_id", ""));
  }
  if (patientIds.empty()) {
    state.SkipWithError(("the demo stop " + clientId + " has no patients of order type 2").c_str());
    return;
  }

  auto screen = kit::Storyboard::named("Main").instantiate<NewCollectedScreenVC>("NewCollectedScreenVC");
  screen->clientID = clientId;
  app.navigation()->pushViewController(screen, false);
  kit::MainQueue::main().runUntil([&] { return !screen->patientList_Array.empty(); }, 10);
  screen->ten_patient_Array.clear();
  for (int r = 0; r < kRows; ++r) {
    auto row = emptyPatientRow();
    const std::string& id = patientIds[size_t(r) % patientIds.size()];
    row->patientId = id;
    row->drawLocalityStr = id + "_LAM";
    row->tubeDrawnStr = id + "_1_2@" + id + "_3_1";
    row->patientImg = twelveMegapixelPhoto(r);
    screen->ten_patient_Array.push_back(std::move(row));
  }
  screen->TBLPatientList->reloadData();
  uint64_t bodyBytes = 0;
  for (const auto& row : screen->ten_patient_Array) bodyBytes += kit::encodeJPEG(*row->patientImg, 0.2)->size();

  double peakAbove = 0;
  for (auto _ : state) {
    resetPeak();
    const long before = statusKilobytes("VmRSS:");
    screen->btnUpdate->tap();
    const bool answered = kit::MainQueue::main().runUntil([&] { return app.alert() != nullptr; }, 60);
    state.PauseTiming();
    peakAbove = std::max(peakAbove, double(statusKilobytes("VmHWM:") - before) / 1024.0);
    if (!answered || app.alertSeen()->message != std::optional<std::string>("Collection saved successfully")) {
      state.SkipWithError("the collection was not saved");
      break;
    }
    app.alert()->dismissViewController(false);
    kit::MainQueue::main().runUntil([&] { return app.alert() == nullptr; }, 5);
    state.ResumeTiming();
  }
  state.counters["peak_above_photos_MB"] = peakAbove;
  state.counters["body_MB"] = double(bodyBytes) / 1e6;
  app.allowUnansweredRequests();
}
BENCHMARK(BM_TenRowsWithTwelveMegapixelPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
