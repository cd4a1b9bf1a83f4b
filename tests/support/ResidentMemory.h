#pragma once

// How much more memory this process held at its peak while a piece of a test ran than when the
// piece began: the kernel's high-water mark of resident memory (VmHWM), reset at the start by
// writing 5 to /proc/self/clear_refs. Where the mark cannot be reset, a thread samples VmRSS
// every millisecond instead (which may miss a peak of a moment).
//
//   testsupport::PeakResidentGrowth peak;
//   ... the transfer ...
//   EXPECT_LE(peak.bytes(), testsupport::residentAllowance(bound));

#include <atomic>
#include <cstdint>
#include <thread>

namespace testsupport {

// VmRSS or VmHWM of this process, in bytes; -1 when /proc cannot be read.
int64_t residentBytes();
int64_t peakResidentBytes();

class PeakResidentGrowth {
 public:
  PeakResidentGrowth();
  ~PeakResidentGrowth();
  PeakResidentGrowth(const PeakResidentGrowth&) = delete;
  PeakResidentGrowth& operator=(const PeakResidentGrowth&) = delete;

  // The peak so far less what was resident at the start.
  int64_t bytes() const;

 private:
  int64_t baseline_ = 0;
  bool markReset_ = false;
  std::atomic<int64_t> sampledPeak_{0};
  std::atomic<bool> stop_{false};
  std::thread sampler_;
};

// What a transfer of a body bounded at `bound` bytes may add to resident memory: the body once,
// and 24 MB for everything else the process does meanwhile (48 MB and an eighth more for the
// body under AddressSanitizer, which shadows every byte and keeps freed memory aside a while).
// A body held without a bound takes all that is sent, which a test makes several times this.
int64_t residentAllowance(int64_t bound);

}  // namespace testsupport
