#include "kit/net/StallWatch.h"

namespace kit::curl {

StallWatch::StallWatch(Clock::duration window, int64_t bytesPerSecond)
    : window_(window), step_(window / 30), bytesPerSecond_(bytesPerSecond) {}

bool StallWatch::stalled(Clock::time_point now) {
  if (window_ <= Clock::duration::zero()) return false;
  if (samples_.empty() || now - samples_.back().at >= step_) samples_.push_back({now, total_});
  const Clock::time_point windowStart = now - window_;
  // The newest sample at or before the window's start opens the stretch looked at.
  while (samples_.size() >= 2 && samples_[1].at <= windowStart) samples_.pop_front();
  const Sample& first = samples_.front();
  if (first.at > windowStart) return false;  // not a whole window yet
  // The stretch is the window and at most a step more: its average is what is judged.
  const double seconds = std::chrono::duration<double>(now - first.at).count();
  const int64_t bytes = total_ - first.total;
  if (double(bytes) >= double(bytesPerSecond_) * seconds) return false;
  inWindow_ = bytes;
  return true;
}

}  // namespace kit::curl
