// The client screen's handling of any reply to its patient list request.

#include "HarnessInput.h"
#include "client/ClientVC.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "model/SessionKeys.h"

// The client screen starts signed in as technician 7, on a navigation stack rooted at a plain
// screen, with patient 31 and orders 501 and 502 chosen.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runWithHarness(data, size, [](testsupport::AppHarness& app, const std::string& reply) {
    app.defaults().setString(SessionKey::loggedin, SessionKey::loggedInYes);
    app.defaults().setString(SessionKey::techUserId, "7");
    auto opener = kit::ViewController::make();
    app.window().setRootViewController(kit::NavigationController::withRootViewController(opener));
    app.window().makeKeyAndVisible();
    auto client = kit::Storyboard::named("Main").instantiate<ClientVC>("ClientVC");
    if (!client) std::abort();
    client->selected_patient = "31";
    client->orderiDss = "501,502";
    app.navigation()->pushViewController(client, true);
    // Only after the push settles is the patientslist request expected; it gets the fuzz input as
    // its reply, whatever its bytes.
    app.settle();
    app.nextRequest("patientslist").replyRaw(reply);
  });
  return 0;
}
