#pragma once

// A whole reply handler under the fuzzer: each input is one reply, given to a freshly launched
// application through the test harness. A fault the harness finds (a screen that outlives the
// application, a verb that cannot be done) ends the run like a crash, so the fuzzer keeps it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/AppHarness.h"

template <typename Drive>
void runWithHarness(const uint8_t* data, size_t size, Drive drive) {
  {
    testsupport::AppHarness app;
    app.allowUnansweredRequests();  // whatever the screen asks next is not this input's business
    drive(app, std::string(reinterpret_cast<const char*>(data), size));
    // Every delay the reply started runs out.
    app.advance(30);
  }
  if (::testing::Test::HasFailure()) {
    std::fputs("the harness reported a failure\n", stderr);
    std::abort();
  }
}
