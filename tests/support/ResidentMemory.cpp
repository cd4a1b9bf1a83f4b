/*
 * Measures how much resident memory grows over a scope, using the kernel's peak counter when it
 * can be reset and a sampling thread otherwise; residentAllowance gives the limit that growth is
 * compared against.
 */
#include "support/ResidentMemory.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace testsupport {
namespace {

int64_t statusField(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(name) + ":";
  while (std::getline(status, line)) {
    // A line such as "VmRSS:  20480 kB" gives 20480 × 1024 bytes; -1 when the field or the file is
    // missing.
    if (line.rfind(prefix, 0) == 0) return std::strtoll(line.c_str() + prefix.size(), nullptr, 10) * 1024;
  }
  return -1;
}

}  // namespace

int64_t residentBytes() { return statusField("VmRSS"); }
int64_t peakResidentBytes() { return statusField("VmHWM"); }

PeakResidentGrowth::PeakResidentGrowth() {
  {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    // The stream's state after the flush tells whether the write was accepted.
    markReset_ = bool(clear);
  }
  baseline_ = residentBytes();
  // A mark that was not reset still shows an earlier, higher peak.
  if (markReset_ && peakResidentBytes() > baseline_ + 4 * 1024 * 1024) markReset_ = false;
  if (markReset_) return;
  // Set before the thread starts, so bytes() never reads the initial zero.
  sampledPeak_ = baseline_;
  sampler_ = std::thread([this] {
    while (!stop_) {
      const int64_t now = residentBytes();
      if (now > sampledPeak_) sampledPeak_ = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

PeakResidentGrowth::~PeakResidentGrowth() {
  stop_ = true;
  if (sampler_.joinable()) sampler_.join();
}

int64_t PeakResidentGrowth::bytes() const {
  const int64_t peak = markReset_ ? peakResidentBytes() : sampledPeak_.load();
  return peak - baseline_;
}

namespace {

constexpr bool kUnderAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

}  // namespace

int64_t residentAllowance(int64_t bound) {
  constexpr int64_t kMB = 1024 * 1024;
  // E.g. a 64 MB bound allows 64 + 8 + 48 = 120 MB under AddressSanitizer, and 88 MB otherwise.
  return kUnderAddressSanitizer ? bound + bound / 8 + 48 * kMB : bound + 24 * kMB;
}

}  // namespace testsupport
