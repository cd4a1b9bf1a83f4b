// Showing a picture at the largest size allowed (8192 x 6103, 50 megapixels) in the dashboard's
// 180-pixel circle: a PNG and a JPEG, baseline and progressive, decoded for that size. For each,
// the time, the resident memory the decoding added at its peak (VmHWM, reset before each run
// through /proc/self/clear_refs, less VmRSS before it; each run in a child process of its own)
// and the decoder's own count of what it held at once, and the size it gave.
//
//   build/bench/picture_decode_bench --benchmark_repetitions=3
//
// The pictures are made once, before the first run (rows drawn as they are written).

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "ProcessStatus.h"
#include "kit/net/ImageDecoder.h"
#include "support/PictureFixtures.h"

namespace {

constexpr int kWidth = 8192, kHeight = 6103, kShownSide = 180;

const kit::Data& picture(const std::string& kind) {
  static std::map<std::string, kit::Data> made;
  auto it = made.find(kind);
  if (it != made.end()) return it->second;
  kit::Data bytes;
  if (kind == "png") bytes = fixtures::pngOf(kWidth, kHeight);
  if (kind == "baseline") bytes = fixtures::jpegOf(kWidth, kHeight);
  if (kind == "progressive") bytes = fixtures::jpegOf(kWidth, kHeight, {.progressive = true});
  return made.emplace(kind, std::move(bytes)).first->second;
}

struct Run {
  double seconds = 0;
  double residentMB = 0;
  double decoderMB = 0;
  int width = 0, height = 0;
};

// One decoding in a child process of its own, so that what it makes resident is its own and not
// memory an earlier run left free.
Run decodeInChild(const kit::Data& bytes) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long before = statusKB("VmRSS");
    kit::DecodeMemory memory;
    const auto start = std::chrono::steady_clock::now();
    auto image = kit::decodeImage(bytes, kShownSide, &memory);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.residentMB = double(statusKB("VmHWM") - before) / 1024;
    run.decoderMB = double(memory.peakBytes) / (1024 * 1024);
    run.width = image ? image->width : 0;
    run.height = image ? image->height : 0;
    [[maybe_unused]] auto written = ::write(channel[1], &run, sizeof run);
    ::_exit(0);
  }
  ::close(channel[1]);
  Run run;
  [[maybe_unused]] auto read = ::read(channel[0], &run, sizeof run);
  ::close(channel[0]);
  ::waitpid(child, nullptr, 0);
  return run;
}

void showSmall(benchmark::State& state, const std::string& kind) {
  // Fixed thresholds: a large block is mapped afresh and given back when freed, so what a
  // decoding makes resident is its own, not memory the fixtures' making left free.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  const kit::Data& bytes = picture(kind);
  for (auto _ : state) {
    const Run run = decodeInChild(bytes);
    state.SetIterationTime(run.seconds);
    state.counters["file_KB"] = double(bytes.size()) / 1024;
    state.counters["resident_MB"] = run.residentMB;
    state.counters["decoder_MB"] = run.decoderMB;
    state.counters["width"] = run.width;
    state.counters["height"] = run.height;
  }
}

BENCHMARK_CAPTURE(showSmall, PNG, std::string("png"))->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(showSmall, BaselineJPEG, std::string("baseline"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(showSmall, ProgressiveJPEG, std::string("progressive"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
