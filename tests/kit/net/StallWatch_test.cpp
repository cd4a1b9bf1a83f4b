// The stall rule of downloads at its own scale, on a clock the test moves: under 1 KB a second
// on average over any 30 s fails, however the bytes come.

#include "kit/net/StallWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "kit/net/URLSession.h"

namespace {

using kit::curl::StallWatch;
using namespace std::chrono_literals;

constexpr double kTick = 0.25;  // how often a transfer's progress callback asks, at most

struct StallCase {
  const char* name;
  // The bytes that arrive in the tick starting at `seconds`.
  std::function<int64_t(double seconds)> arriving;
  // When the watch must first say stalled (within [from, to] s), or never in ten minutes.
  std::optional<std::pair<double, double>> stallsBetween;
};

bool startsTick(double seconds, double period) {
  const double phase = std::fmod(seconds, period);
  return phase < kTick / 2 || period - phase < kTick / 2;
}

TEST(StallWatch, UnderOneKilobyteASecondOverAnyThirtySecondsStallsWhateverTheBursts) {
  const StallCase cases[] = {
      // The measurement: 330 B/s in bursts, which a check of the recent rate never stops.
      {"8 KB every 25 s", [](double t) { return startsTick(t, 25) ? 8 * 1024 : 0; }, std::pair{30.0, 31.5}},
      {"a steady 2 KB a second", [](double) { return int64_t(2048 * kTick); }, std::nullopt},
      {"a steady 900 bytes a second", [](double) { return int64_t(900 * kTick); }, std::pair{30.0, 31.5}},
      // A large first burst buys one window, not the time its average over the whole run would.
      {"1 MB at once, then nothing", [](double t) { return t < kTick ? 1024 * 1024 : 0; }, std::pair{30.0, 32.0}},
      {"40 KB every 20 s (2 KB a second in bursts)", [](double t) { return startsTick(t, 20) ? 40 * 1024 : 0; },
       std::nullopt},
      {"nothing at all", [](double) { return 0; }, std::pair{30.0, 31.5}},
      // 2 KB a second for five minutes, then 500 B: the last 30 s fall under 30 KB at about 320 s.
      {"a steady link that slows down", [](double t) { return int64_t((t < 300 ? 2048 : 500) * kTick); },
       std::pair{319.0, 322.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StallWatch watch(30s, kit::kStallBytesPerSecond);
    const auto start = StallWatch::Clock::time_point{} + 1000s;
    std::optional<double> stalledAt;
    for (double t = 0; t <= 600 && !stalledAt; t += kTick) {
      watch.arrived(c.arriving(t));
      if (watch.stalled(start +
                        std::chrono::duration_cast<StallWatch::Clock::duration>(std::chrono::duration<double>(t)))) {
        stalledAt = t;
      }
    }
    if (!c.stallsBetween) {
      EXPECT_FALSE(stalledAt) << "stalled at " << *stalledAt << " s";
      continue;
    }
    ASSERT_TRUE(stalledAt) << "never stalled";
    EXPECT_GE(*stalledAt, c.stallsBetween->first);
    EXPECT_LE(*stalledAt, c.stallsBetween->second);
    EXPECT_LT(watch.bytesInWindow(), 30 * 1024);
  }
}

}  // namespace
