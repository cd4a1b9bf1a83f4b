#pragma once

// Tests of the view functions on the manual clock: a fresh main queue, a ManualClock, no first
// responder and no toast left over.

#include <gtest/gtest.h>

#include <memory>

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Toast.h"

class ManualClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::MainQueue::main().clear();
    clockInstall_ = kit::Clock::install(clock);
    kit::Responder::reset();
  }
  void TearDown() override {
    kit::Toast::hideCurrent();
    kit::Responder::reset();
    kit::MainQueue::main().clear();
    clockInstall_.restore();
  }

  std::shared_ptr<kit::ManualClock> clock = std::make_shared<kit::ManualClock>();

 private:
  kit::ServiceInstall clockInstall_;
};
