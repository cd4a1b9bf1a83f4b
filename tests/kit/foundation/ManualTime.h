#pragma once

// A test on the manual clock: a fresh main queue, a ManualClock installed and background queues
// that run on the main queue. Restores the system clock and real threads afterwards.

#include <gtest/gtest.h>

#include <memory>

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"

class ManualTime : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::MainQueue::main().clear();
    installs_.add(kit::Clock::install(clock));
    installs_.add(kit::DispatchQueue::installFactory(kit::DispatchQueue::mainQueueBackedFactory()));
  }
  void TearDown() override {
    kit::MainQueue::main().clear();
    installs_.restoreAll();
  }
  double elapsed() const { return clock->now() - kStart; }

  static constexpr double kStart = 1'767'225'600.0;
  std::shared_ptr<kit::ManualClock> clock = std::make_shared<kit::ManualClock>(kStart);

 private:
  kit::ServiceInstalls installs_;
};
