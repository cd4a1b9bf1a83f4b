// The sign-in screen's handling of any reply to "checklogin".

#include "HarnessInput.h"
#include "session/LoginVC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runWithHarness(data, size, [](testsupport::AppHarness& app, const std::string& reply) {
    // Whatever HomeVC would be is replaced by a placeholder.
    app.usePlaceholderFor("HomeVC");
    app.launchSignedOut();
    auto& login = app.top<LoginVC>();
    app.type(*login.txtFieldEmail, "dana@lab.example");
    app.type(*login.txtFieldPwsd, "secret");
    // With both fields filled, the tap must send checklogin, answered with the raw fuzz input.
    app.tap(*login.btnLogin);
    app.nextRequest("checklogin").replyRaw(reply);
  });
  return 0;
}
