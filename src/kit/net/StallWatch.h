#pragma once

// Whether a transfer has stalled: fewer than a floor of bytes a second on average over any
// stretch of a window (30 s for an attachment). The average is taken over a window that slides
// with the clock, so a burst buys only the time its bytes pay for: 8 KB every 25 s averages
// 330 bytes a second over every 30 s and fails at 30 s, where a check of the recent rate
// (libcurl's CURLOPT_LOW_SPEED_*) is reset by each burst and waits for ever. Internal to kit/net;
// the transfer feeds it the bytes as they arrive and asks it from its progress callback.

#include <chrono>
#include <cstdint>
#include <deque>

namespace kit::curl {

class StallWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // `window` of zero or less: nothing ever stalls.
  StallWatch(Clock::duration window, int64_t bytesPerSecond);

  void arrived(int64_t bytes) { total_ += bytes; }
  // Whether the bytes of the last window average under the floor at `now`. The watch starts at
  // its first call, so no transfer stalls before a whole window has gone by; after that it is
  // asked at least every second or so by whoever drives it.
  bool stalled(Clock::time_point now);

  int64_t total() const { return total_; }
  // The bytes of the last window when stalled() last said true.
  int64_t bytesInWindow() const { return inWindow_; }
  Clock::duration window() const { return window_; }

 private:
  struct Sample {
    Clock::time_point at;
    int64_t total;
  };

  Clock::duration window_;
  Clock::duration step_;  // samples are kept at most this often: about 30 a window
  int64_t bytesPerSecond_;
  int64_t total_ = 0;
  int64_t inWindow_ = 0;
  std::deque<Sample> samples_;  // oldest first; the first at or before the window's start
};

}  // namespace kit::curl
