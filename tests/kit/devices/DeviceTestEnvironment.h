#pragma once

// The shared fixture of the device tests: a manual clock, background queues that run on the
// main queue, and nothing left over from the previous test.

#include <gtest/gtest.h>

#include <memory>

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"

namespace kit::testing {

class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest() {
    MainQueue::main().clear();
    installs_.add(Clock::install(clock));
    installs_.add(DispatchQueue::installFactory(DispatchQueue::mainQueueBackedFactory()));
  }
  ~DeviceTest() override {
    MainQueue::main().clear();
    installs_.restoreAll();
  }
  void runUntilIdle() { clock->runUntilIdle(); }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

 private:
  ServiceInstalls installs_;
};

}  // namespace kit::testing
