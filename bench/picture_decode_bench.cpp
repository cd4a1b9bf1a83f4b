// Showing a picture in the dashboard's 180-pixel circle, for the shapes that cost the most: the
// largest picture allowed (8192 x 6103, 50 megapixels), the widest and tallest whose eighth still
// covers the circle (8192 x 1439 and 1439 x 8192), and wide strips whose eighth does not (8192 x
// 1000, 700, 300 and 180), each as a PNG (plain and interlaced) and a JPEG (baseline and
// progressive, colour at full and at half resolution). For each, the time, the resident memory the
// decoding added at its peak (testsupport::PeakResidentGrowth; each run in a child process of its
// own), the decoder's own count of what it held at once and of its readings of the picture, and
// the size it gave.
//
//   build/bench/picture_decode_bench --benchmark_repetitions=3
//   build/bench/picture_decode_bench --benchmark_filter='8192x1439'
//
// The pictures are made once, before their first run (rows drawn as they are written).

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "kit/net/ImageDecoder.h"
#include "support/PictureFixtures.h"
#include "support/ResidentMemory.h"

namespace {

constexpr int kShownSide = 180;

enum class Kind { png, interlacedPNG, baseline, progressive420, progressive444 };

struct Picture {
  int width, height;
  Kind kind;
};

kit::Data make(const Picture& p) {
  switch (p.kind) {
    case Kind::png: return fixtures::pngOf(p.width, p.height);
    case Kind::interlacedPNG: return fixtures::pngOf(p.width, p.height, {.interlaced = true});
    case Kind::baseline: return fixtures::jpegOf(p.width, p.height);
    case Kind::progressive420: return fixtures::jpegOf(p.width, p.height, {.progressive = true});
    case Kind::progressive444:
      return fixtures::jpegOf(p.width, p.height, {.progressive = true, .chroma = fixtures::Chroma::full});
  }
  return {};
}

struct Run {
  double seconds = 0;
  double residentMB = 0;
  double decoderMB = 0;
  int readings = 0;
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
    const testsupport::PeakResidentGrowth resident;  // the peak starts again from here
    kit::DecodeMemory memory;
    const auto start = std::chrono::steady_clock::now();
    auto image = kit::decodeImage(bytes, kShownSide, &memory);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.residentMB = double(resident.bytes()) / (1024 * 1024);
    run.decoderMB = double(memory.peakBytes) / (1024 * 1024);
    run.readings = memory.readings;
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

void showSmall(benchmark::State& state, Picture picture) {
  // Fixed thresholds: a large block is mapped afresh and given back when freed, so what a
  // decoding makes resident is its own, not memory the fixtures' making left free.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  static std::map<std::tuple<int, int, Kind>, kit::Data> made;
  const auto key = std::tuple(picture.width, picture.height, picture.kind);
  auto it = made.find(key);
  if (it == made.end()) it = made.emplace(key, make(picture)).first;
  const kit::Data& bytes = it->second;
  for (auto _ : state) {
    const Run run = decodeInChild(bytes);
    state.SetIterationTime(run.seconds);
    state.counters["file_KB"] = double(bytes.size()) / 1024;
    state.counters["resident_MB"] = run.residentMB;
    state.counters["decoder_MB"] = run.decoderMB;
    state.counters["readings"] = run.readings;
    state.counters["width"] = run.width;
    state.counters["height"] = run.height;
  }
}

const int kRegistered = [] {
  const struct {
    int width, height;
  } shapes[] = {{8192, 6103}, {8192, 1439}, {1439, 8192}, {8192, 1000}, {8192, 700}, {8192, 300}, {8192, 180}};
  const struct {
    Kind kind;
    const char* name;
  } kinds[] = {{Kind::png, "PNG"},
               {Kind::interlacedPNG, "InterlacedPNG"},
               {Kind::baseline, "BaselineJPEG"},
               {Kind::progressive420, "ProgressiveJPEG420"},
               {Kind::progressive444, "ProgressiveJPEG444"}};
  for (const auto& shape : shapes) {
    for (const auto& kind : kinds) {
      const std::string name =
          std::string(kind.name) + "/" + std::to_string(shape.width) + "x" + std::to_string(shape.height);
      benchmark::RegisterBenchmark(name.c_str(), showSmall, Picture{shape.width, shape.height, kind.kind})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->UseManualTime();
    }
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
