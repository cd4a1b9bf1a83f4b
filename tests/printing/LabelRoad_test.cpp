// The label road as the order detail runs it, on a plain screen: request, reply, download,
// the "File Download" alert and the bytes that reach the printer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kit/accessory/AccessoryManager.h"
#include "kit/ui/NavigationController.h"
#include "printing/LabelRoad.h"
#include "printing/PrintManager.h"
#include "support/AppHarness.h"
#include "support/fakes/FakePrinter.h"

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::ToastSeen;

namespace {

// The link the label reply hands back. It is also the key used to find the download request.
const char* kLink = "https://files.lab.example.test/labels/42.zpl";

// The full text expected when no printer is connected. Title, message and button titles are all
// compared.
const AlertSeen kNotConnectedAlert{"Alert! Printer Not Connected",
                                   "It seems that your iPhone is not connected to the label printer. Please go to "
                                   "your iPhone's settings, then Bluetooth menu , and make sure that the ZebraZQ610 "
                                   "printer is discovered AND connected. then you can go back and try printing "
                                   "again from Corvane. Thank you!",
                                   {"Ok"}};
// A finished download offers only "Print", and a failed one only "Ok".
const AlertSeen kDownloadedAlert{"File Download", "File download successfully!", {"Print"}};
const AlertSeen kDownloadFailedAlert{
    "File Download", "The label file could not be downloaded. Please try again.", {"Ok"}};

// The application with one plain screen on a navigation stack in the window, where the road runs.
struct RoadApp {
  // The road runs on a screen inside a navigation controller that is the root of the key, visible
  // window.
  RoadApp() {
    screen = kit::ViewController::make();
    app.window().setRootViewController(kit::NavigationController::withRootViewController(screen));
    app.window().makeKeyAndVisible();
  }

  // Reports an accessory with the printer's raw-port protocol string as connected. The returned
  // value gives the connectionID used later to disconnect it.
  std::shared_ptr<kit::Accessory> attachPrinter() {
    kit::Accessory printer;
    printer.name = "ZQ610";
    printer.serialNumber = "XXZQ1234";
    printer.protocolStrings = {"com.zebra.rawport"};
    return kit::AccessoryManager::shared().accessoryConnected(printer);
  }

  // The order detail's "Print": the printer check, then the order's label request.
  void print(const std::string& orderId = "42") {
    // Nothing is requested when the printer check fails. An empty lab id selects the "zplfile"
    // endpoint. settle() then runs the pending work so its effects can be checked.
    if (labelRoad::printerReadyForLabel(*screen)) labelRoad::fetchLabelFile(*screen, orderId, "");
    app.settle();
  }

  AppHarness app;
  std::shared_ptr<kit::ViewController> screen;
};

// Each test gets a fresh RoadApp, so requests, alerts and the printer start empty.
class LabelRoadTest : public ::testing::Test, protected RoadApp {};

TEST_F(LabelRoadTest, NoPrinterShowsTheNotConnectedAlertAndAsksForNothing) {
  print();
  EXPECT_EQ(app.alertSeen(), kNotConnectedAlert);
  EXPECT_TRUE(app.requests().empty());
  app.tapAlertAction("Ok");
  EXPECT_FALSE(app.alertSeen().has_value());
}

// Traces the whole road: a "zplfile" form request with order_id=42, then an OK reply with a link,
// which starts a GET with no body or headers and a 60 second timeout. The downloaded bytes reach
// the printer only after "Print" is tapped.
TEST_F(LabelRoadTest, DownloadedBytesReachThePrinterUnchanged) {
  attachPrinter();
  print("42");
  auto request = app.nextRequest("zplfile");
  EXPECT_EQ(request.body(), "order_id=42");
  EXPECT_TRUE(app.overlayRunning());
  app.reply({{"status", "OK"}, {"message", "Label ready"}, {"link", kLink}});

  // The overlay stopped for the reply and runs again for the download.
  EXPECT_TRUE(app.overlayRunning());
  EXPECT_FALSE(app.lastToast().has_value()) << "a successful reply shows no message";
  auto download = app.nextRequest(kLink);
  EXPECT_EQ(download.method(), "GET");
  EXPECT_EQ(download.body(), "");
  EXPECT_TRUE(download.headers().empty());
  EXPECT_EQ(download.timeout(), 60.0);
  EXPECT_TRUE(download.followsRedirects()) << "a link that moved is followed (over http and https only)";

  // Nine bytes, including a NUL and 0xfe, then 1500 'z' characters, for 1509 in all. The explicit
  // length keeps the bytes after the NUL.
  kit::Data label("^XA\0\x01\xfe^XZ", 9);
  label += std::string(1500, 'z');
  download.replyRaw(label);
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(app.alertSeen(), kDownloadedAlert);
  EXPECT_TRUE(app.printer().connections().empty()) << "nothing is printed before the person says so";

  app.tapAlertAction("Print");
  EXPECT_EQ(app.printer().received(), label);
  EXPECT_FALSE(app.alertSeen().has_value());
}

// A non-empty lab id switches the endpoint to "singlezplfile" and adds a "labid" field after
// "order_id".
TEST_F(LabelRoadTest, ALabIdAsksForThatLabsLabel) {
  attachPrinter();
  labelRoad::fetchLabelFile(*screen, "42", "7");
  EXPECT_EQ(app.nextRequest("singlezplfile").fieldNames(), (std::vector<std::string>{"order_id", "labid"}));
  EXPECT_EQ(app.nextRequest("singlezplfile").body(), "order_id=42&labid=7");
  app.reply({{"status", "NO"}, {"message", "x"}});
}

// Any reply that does not lead to a download stops the overlay, sends nothing further and shows no
// alert. A status other than the exact "OK" shows its message as a 0.8 toast in the centre, even
// with a link. A body that is not a JSON object shows the generic format message. A missing status
// or a missing message shows no toast.
TEST(LabelRoad, RepliesThatEndTheRoad) {
  struct Case {
    const char* name;
    std::string body;
    std::optional<ToastSeen> toast;
  };
  const Case cases[] = {
      {"failure status", R"({"status":"NO","message":"No label for this order"})",
       ToastSeen{"No label for this order", 0.8, kit::ToastPosition::centre}},
      {"lower-case ok", R"({"status":"ok","message":"odd","link":"https://files.example.test/a.zpl"})",
       ToastSeen{"odd", 0.8, kit::ToastPosition::centre}},
      {"not json", "<html>502 Bad Gateway</html>",
       ToastSeen{"The data couldn\u2019t be read because it isn\u2019t in the correct format.", 0.8,
                 kit::ToastPosition::centre}},
      {"a json list", "[1,2]",
       ToastSeen{"The data couldn\u2019t be read because it isn\u2019t in the correct format.", 0.8,
                 kit::ToastPosition::centre}},
      {"no status", R"({"message":"hello"})", std::nullopt},
      {"failure without message", R"({"status":"NO"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh app per case, with no printer attached, since fetchLabelFile is called directly and
    // skips the printer check.
    RoadApp road;
    auto& local = road.app;
    labelRoad::fetchLabelFile(*road.screen, "42", "");
    local.nextRequest("zplfile").replyRaw(c.body);
    EXPECT_EQ(local.lastToast(), c.toast);
    EXPECT_FALSE(local.overlayRunning());
    EXPECT_EQ(local.requests().size(), 1u) << "no download";
    EXPECT_FALSE(local.alertSeen().has_value());
  }
}

// Only http and https links are fetched; anything else ends the road as a broken link does.
TEST(LabelRoad, LinksThatAreNotFetched) {
  // Each of these stops the road after an OK reply: missing, not a string, empty, not a URL,
  // containing an unescaped space, or using a scheme other than http or https.
  const nlohmann::json links[] = {
      nullptr,  // missing
      42,
      "",
      "not a link",
      "https://files.example.test/a label.zpl",
      "file:///etc/passwd",
      "data:text/plain,^XA^XZ",
      "ftp://files.example.test/a.zpl",
      "javascript:alert(1)",
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.dump());
    RoadApp road;
    auto& local = road.app;
    labelRoad::fetchLabelFile(*road.screen, "42", "");
    nlohmann::json reply = {{"status", "OK"}, {"message", "ready"}};
    // A null entry leaves the key out of the reply rather than setting it to null.
    if (!link.is_null()) reply["link"] = link;
    local.nextRequest("zplfile").reply(reply);
    EXPECT_EQ(local.requests().size(), 1u);
    EXPECT_FALSE(local.overlayRunning());
    EXPECT_FALSE(local.alertSeen().has_value());
    EXPECT_FALSE(local.lastToast().has_value());
  }
}

// No printer is attached here, yet the download and its alert still happen; the printer is checked
// again when "Print" is tapped.
TEST_F(LabelRoadTest, PlainHttpLinksAreFetched) {
  labelRoad::fetchLabelFile(*screen, "42", "");
  app.nextRequest("zplfile").reply({{"status", "OK"}, {"link", "http://files.example.test/a.zpl"}});
  app.nextRequest("http://files.example.test/a.zpl").replyRaw("^XA^XZ");
  EXPECT_EQ(app.alertSeen(), kDownloadedAlert);
}

// Connectivity is checked before the label request and again before the download. Offline at
// either point shows "No internet connection", sends nothing more and stops the overlay.
TEST_F(LabelRoadTest, OfflineStopsTheRoadWithTheNoConnectionAlert) {
  attachPrinter();
  app.setOnline(false);
  print();
  EXPECT_TRUE(app.requests().empty());
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  app.tapAlertAction("OK");

  // Online for the request, offline by the time the download would start.
  app.setOnline(true);
  print();
  app.setOnline(false);
  app.nextRequest("zplfile").reply({{"status", "OK"}, {"link", kLink}});
  EXPECT_EQ(app.requests().size(), 1u);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  EXPECT_FALSE(app.overlayRunning());
}

// A transfer that failed, an error page or an empty body is no label: the person is told, and
// nothing reaches the printer.
TEST(LabelRoad, FailedDownloadsSaySo) {
  // Any non-success status counts as a failed download whatever the body holds, including a 404
  // whose body looks like a label and a 302 with no target. An empty 200 body fails too.
  struct Case {
    const char* name;
    std::function<void(testsupport::AppHarness&)> answer;
  };
  const Case cases[] = {
      {"transport error", [](AppHarness& app) { app.nextRequest(kLink).failTransport(kit::URLError::Kind::timedOut); }},
      {"server error page", [](AppHarness& app) { app.nextRequest(kLink).replyRaw("<h1>500</h1>", 500); }},
      {"not found", [](AppHarness& app) { app.nextRequest(kLink).replyRaw("^XA^XZ", 404); }},
      {"redirect with nowhere to go", [](AppHarness& app) { app.nextRequest(kLink).replyRaw("moved", 302); }},
      {"empty body", [](AppHarness& app) { app.nextRequest(kLink).replyRaw(""); }},
  };
  // Each case uses a fresh app with a printer attached. The failure alert is dismissed with "Ok",
  // and the printer must have no connections afterwards.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoadApp road;
    road.attachPrinter();
    road.print();
    road.app.nextRequest("zplfile").reply({{"status", "OK"}, {"link", kLink}});
    c.answer(road.app);
    EXPECT_FALSE(road.app.overlayRunning());
    EXPECT_EQ(road.app.alertSeen(), kDownloadFailedAlert);
    road.app.tapAlertAction("Ok");
    EXPECT_TRUE(road.app.printer().connections().empty());
  }
}

// The printer is checked again when "Print" is tapped. Disconnecting it after the download shows
// the not-connected alert instead of printing.
TEST_F(LabelRoadTest, PrinterGoneBeforePrintShowsTheNotConnectedAlert) {
  auto printer = attachPrinter();
  print();
  app.nextRequest("zplfile").reply({{"status", "OK"}, {"link", kLink}});
  app.nextRequest(kLink).replyRaw("^XA^XZ");
  ASSERT_EQ(app.alertSeen(), kDownloadedAlert);

  kit::AccessoryManager::shared().accessoryDisconnected(printer->connectionID);
  app.tapAlertAction("Print");
  EXPECT_EQ(app.alertSeen(), kNotConnectedAlert);
  EXPECT_TRUE(app.printer().connections().empty());
}

}  // namespace
