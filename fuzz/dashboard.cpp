// The dashboard's handling of any reply to its list request.

#include "HarnessInput.h"
#include "dashboard/HomeVC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runWithHarness(data, size, [](testsupport::AppHarness& app, const std::string& reply) {
    app.launchSignedIn("7", "Dana Reyes", "555-0100");
    (void)app.top<HomeVC>();
    app.nextRequest("dashboardorders").replyRaw(reply);
  });
  return 0;
}
