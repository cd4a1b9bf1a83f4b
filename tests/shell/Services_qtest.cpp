// The desktop's services behind kit's interfaces: the position source, the geocoder, link
// opening, the pickers, the desk printers and reachability.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "ShellHarness.h"
#include "kit/accessory/AccessoryManager.h"
#include "kit/accessory/PrinterConnection.h"
#include "kit/foundation/Console.h"
#include "kit/location/LocationManager.h"
#include "kit/media/ActivityViewController.h"
#include "kit/media/DocumentPickerViewController.h"
#include "kit/media/ImagePickerController.h"
#include "kit/net/CurlSession.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "services/DeskPrinters.h"
#include "services/DesktopLocationProvider.h"
#include "services/HttpGeocodingService.h"
#include "services/LinkOpener.h"
#include "support/HostileReplies.h"
#include "support/ResidentMemory.h"
#include "support/StreamingServer.h"
#include "support/TempFolder.h"

namespace shell::testing {
namespace {

// Rows pair a position setting with what parseLatLng returns. Spaces around either number are
// allowed, and the limits -90 and 180 themselves pass. Nullopt comes from a latitude past ±90 or a
// longitude past ±180, from one number, from three numbers, from words, and from empty text.
TEST(PositionSetting, FixedPositionsAreTwoNumbersInRange) {
  struct Case {
    const char* text;
    std::optional<kit::Coordinate> expected;
  };
  const Case cases[] = {
      {"39.9612,-82.9988", kit::Coordinate{39.9612, -82.9988}},
      {" 39.9612 , -82.9988 ", kit::Coordinate{39.9612, -82.9988}},
      {"-90,180", kit::Coordinate{-90, 180}},
      {"90.5,0", std::nullopt},
      {"0,-180.1", std::nullopt},
      {"39.9612", std::nullopt},
      {"1,2,3", std::nullopt},
      {"north,west", std::nullopt},
      {"", std::nullopt},
  };
  // Streaming the text after the check makes a failure name the row that caused it.
  for (const auto& c : cases) EXPECT_EQ(parseLatLng(c.text), c.expected) << c.text;
}

// The track holds four trkpt elements and the file one wpt. The point at lat 95 is dropped as out
// of range. Together with the single-wpt case below, this shows a waypoint is used only when the
// file has no track points at all.
TEST(PositionSetting, GpxGivesTrackPointsFirstWithTheirTimes) {
  const std::string gpx = R"(<?xml version="1.0"?>
<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="1" lon="1"/>
  <trk><trkseg>
    <trkpt lat="39.96" lon="-83.00"><time>2026-01-05T08:00:00Z</time></trkpt>
    <trkpt lat="95" lon="-83.01"><time>2026-01-05T08:00:05Z</time></trkpt>
    <trkpt lat="39.97" lon="-83.01"><time>2026-01-05T08:00:10Z</time></trkpt>
    <trkpt lat="39.98" lon="-83.02"/>
  </trkseg></trk>
</gpx>)";
  auto points = parseGpx(gpx);
  // Three kept points: 39.96, 39.97 and 39.98. The wpt at 1,1 is not among them even though it
  // comes first in the file.
  ASSERT_EQ(points.size(), 3u) << "the point out of range is left out";
  EXPECT_EQ(points[0].coordinate, (kit::Coordinate{39.96, -83.00}));
  EXPECT_EQ(points[2].coordinate, (kit::Coordinate{39.98, -83.02}));
  // The provider walks the parsed points in order. interval(i) is the wait in seconds before
  // moving from point i to the next.
  DesktopLocationProvider provider(points);
  // From 08:00:00 to 08:00:10 is 10 s, because the point at 08:00:05 was dropped and the 39.97
  // point follows directly.
  EXPECT_DOUBLE_EQ(provider.interval(0), 10.0);
  // The 39.98 point carries no time, so the gap falls back to the default pace of 2 s.
  EXPECT_DOUBLE_EQ(provider.interval(1), 2.0) << "no time on the next point: the default pace";
  // The last point wraps to the first, and that step also takes the 2 s default rather than a time
  // difference.
  EXPECT_DOUBLE_EQ(provider.interval(2), 2.0) << "back to the start";
  EXPECT_TRUE(parseGpx("<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>").size() == 1);
  // Text that is not XML yields an empty list, not an exception.
  EXPECT_TRUE(parseGpx("not xml at all").empty());
}

// Delegate that appends each authorization status and every delivered coordinate, in arrival
// order, for the test to read after waiting.
class PositionRecorder : public kit::LocationManagerDelegate {
 public:
  void locationManagerDidChangeAuthorization(kit::LocationManager&, kit::AuthorizationStatus s) override {
    statuses.push_back(s);
  }
  void locationManagerDidUpdateLocations(kit::LocationManager&, const std::vector<kit::Location>& l) override {
    // One update can carry several locations, and each one is recorded.
    for (const auto& x : l) positions.push_back(x.coordinate);
  }
  std::vector<kit::AuthorizationStatus> statuses;
  std::vector<kit::Coordinate> positions;
};

// A manager of the installed provider that asks for "always" and for positions, as the
// application does; the recorder hears what it gets.
struct PositionListener {
  // The delegate is set before authorization is requested and updates start, so the first status
  // change and the first position are not missed.
  PositionListener() {
    manager->setDelegate(recorder);
    manager->requestAlwaysAuthorization();
    manager->startUpdatingLocation();
  }
  std::shared_ptr<PositionRecorder> recorder = std::make_shared<PositionRecorder>();
  std::shared_ptr<kit::LocationManager> manager = kit::LocationManager::make();
};

// A "lat,lng" setting yields a provider at once. After install, a fresh manager ends up
// authorizedAlways and its first position is exactly the fixed one.
TEST(PositionSetting, AManagerIsAllowedAndHearsTheFixedPosition) {
  KitScene scene;  // turns the main queue
  std::string problem;
  auto provider = DesktopLocationProvider::fromSetting("39.9612,-82.9988", problem);
  ASSERT_TRUE(provider) << problem;
  // The value returned by install is held for the rest of the test.
  auto installed = kit::LocationProvider::install(provider);
  PositionListener listener;
  auto& recorder = listener.recorder;
  // waitUntil turns the main queue for up to 2000 ms until a position arrives. Positions are
  // delivered through that queue, so a plain sleep would never see one.
  EXPECT_TRUE(scene.waitUntil([&] { return !recorder->positions.empty(); }, 2000));
  EXPECT_EQ(recorder->statuses.back(), kit::AuthorizationStatus::authorizedAlways);
  EXPECT_EQ(recorder->positions.front(), (kit::Coordinate{39.9612, -82.9988}));
  // A path that does not exist is refused, and the problem text repeats the path so the person can
  // see what was wrong.
  EXPECT_FALSE(DesktopLocationProvider::fromSetting("/no/such/track.gpx", problem));
  EXPECT_NE(problem.find("/no/such/track.gpx"), std::string::npos);
}

// fromSetting checks what kind of file a path is, and its size, before anything is read. A device,
// a FIFO, a folder or an oversized file is refused with a message naming the path.
TEST(PositionSetting, OnlyARegularFileOfBoundedSizeIsTakenForATrack) {
  TempFolder folder("corvane-position");
  const std::string fifo = folder.path() + "/track.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open() would wait for ever
  const std::string large = folder.path() + "/large.gpx";
  std::ofstream(large) << "<gpx>";
  // Padding the file to one byte past kMaxTrackBytes leaves only the size check to refuse it,
  // since the content is just an opening tag.
  std::filesystem::resize_file(large, DesktopLocationProvider::kMaxTrackBytes + 1);
  struct Case {
    std::string setting;
    const char* problem;
  };
  const Case cases[] = {
      {"/dev/zero", "is a character device, not a GPX file"},
      {fifo, "is a FIFO, not a GPX file"},
      {folder.path(), "is a folder, not a GPX file"},
      {large, "more than the 16 MB a track may have"},
      {"/no/such/track.gpx", "is neither \"lat,lng\" nor a readable GPX file"},
  };
  // A fresh problem string per row keeps one case's text from satisfying the next row's checks.
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(DesktopLocationProvider::fromSetting(c.setting, problem)) << c.setting;
    // Each refusal must give both its reason and the setting it refers to.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.setting), std::string::npos) << problem;
  }
}

// A track setting returns a provider with an empty track. The GPX is read on another thread, and
// positions begin only after the points are in.
TEST(PositionSetting, ATrackIsReadOffTheMainThreadAndFlowsOnceItIsIn) {
  KitScene scene;  // turns the main queue
  TempFolder folder("corvane-position");
  const std::string day = folder.path() + "/day.gpx", blank = folder.path() + "/blank.gpx";
  std::ofstream(day) << R"(<gpx><trk><trkseg><trkpt lat="39.96" lon="-83.00"/><trkpt lat="39.97" lon="-83.01"/>
    </trkseg></trk></gpx>)";
  std::ofstream(blank) << "not xml at all";
  kit::ConsoleCapture console;
  std::string problem;
  auto provider = DesktopLocationProvider::fromSetting(day, problem);
  ASSERT_TRUE(provider) << problem;
  // This check runs right after fromSetting returns, before any turn of the main queue could
  // deliver a read.
  EXPECT_TRUE(provider->track().empty()) << "nothing is read before the setting returns";
  auto installed = kit::LocationProvider::install(provider);
  PositionListener listener;
  auto& recorder = listener.recorder;
  // The wait is longer than for a fixed position because the file is read on another thread first.
  ASSERT_TRUE(scene.waitUntil([&] { return !recorder->positions.empty(); }, 5000));
  EXPECT_EQ(recorder->positions.front(), (kit::Coordinate{39.96, -83.00}));
  // Both trkpt elements of day.gpx are in the track.
  EXPECT_EQ(provider->track().size(), 2u);

  // A file that turns out to hold no points: said on the desk, and the shell goes on.
  auto empty = DesktopLocationProvider::fromSetting(blank, problem);
  ASSERT_TRUE(empty);
  // The console line names the file and is awaited rather than checked at once, since the read
  // happens later.
  EXPECT_TRUE(scene.waitUntil([&] { return console.contains("position file " + blank + " holds no GPX points"); }));
  EXPECT_TRUE(empty->track().empty());
}

// placemarksFromReply turns a geocoding JSON reply into placemarks. It sets the error argument
// when nothing usable comes back.
TEST(Geocoding, RepliesBecomePlacemarksAndFailuresErrors) {
  const std::string ok = R"({"status":"OK","results":[{"name":"Maple Grove Assisted Living",
    "address_components":[{"long_name":"1450","short_name":"1450","types":["street_number"]},
      {"long_name":"Maple Grove Rd","short_name":"Maple Grove Rd","types":["route"]},
      {"long_name":"Columbus","short_name":"Columbus","types":["locality","political"]},
      {"long_name":"Ohio","short_name":"OH","types":["administrative_area_level_1","political"]},
      {"long_name":"United States","short_name":"US","types":["country","political"]},
      {"long_name":"43221","short_name":"43221","types":["postal_code"]}],
    "geometry":{"location":{"lat":40.0021,"lng":-83.0712}}},
    {"name":"no position"}]})";
  std::optional<kit::GeocodeError> error;
  auto places = placemarksFromReply(ok, error);
  // The second result has no geometry, so only the first becomes a placemark.
  ASSERT_EQ(places.size(), 1u) << "a result without a position is left out";
  EXPECT_FALSE(error);
  EXPECT_EQ(places[0].name, "Maple Grove Assisted Living");
  EXPECT_EQ(places[0].locality, "Columbus");
  // administrativeArea takes the short_name "OH", while locality takes the long_name "Columbus".
  EXPECT_EQ(places[0].administrativeArea, "OH");
  // The street entry joins street_number and route with a space: "1450" + " " + "Maple Grove Rd".
  EXPECT_EQ(places[0].addressDictionary.at(kit::kAddressStreetKey), "1450 Maple Grove Rd");
  EXPECT_EQ(places[0].location->coordinate, (kit::Coordinate{40.0021, -83.0712}));

  struct Failure {
    const char* body;
    kit::GeocodeError::Code code;
  };
  // ZERO_RESULTS, and an OK reply whose only result lacks a position, are noResult. A denied
  // status, a JSON array and an HTML body are network errors.
  const Failure failures[] = {
      {R"({"status":"ZERO_RESULTS","results":[]})", kit::GeocodeError::Code::noResult},
      {R"({"status":"REQUEST_DENIED","results":[]})", kit::GeocodeError::Code::network},
      {R"([1,2])", kit::GeocodeError::Code::network},
      {"<html>502</html>", kit::GeocodeError::Code::network},
      {R"({"status":"OK","results":[{"name":"x"}]})", kit::GeocodeError::Code::noResult},
  };
  // Each failing body must give no placemarks and set an error with the expected code.
  for (const auto& f : failures) {
    std::optional<kit::GeocodeError> e;
    EXPECT_TRUE(placemarksFromReply(f.body, e).empty()) << f.body;
    ASSERT_TRUE(e) << f.body;
    EXPECT_EQ(e->code, f.code) << f.body;
  }
}

// LabServerProcess runs a server on a local port, and the service is pointed at its geocode path.
// A forward lookup and a reverse lookup must both be answered.
TEST(Geocoding, TheStandInServerAnswersBothWays) {
  LabServerProcess server;
  ASSERT_NE(server.port(), 0);
  HttpGeocodingService service(server.origin() + "/geocode/json", "secret-key", std::make_shared<kit::CurlSession>());
  std::mutex mutex;
  std::vector<kit::Placemark> forward, reverse;
  int answers = 0;
  // collect returns a callback bound to one vector through a captured pointer, so each lookup
  // fills its own vector. The shared counter is guarded because callbacks may run on another
  // thread.
  auto collect = [&](std::vector<kit::Placemark>& into) {
    return [&, target = &into](const std::vector<kit::Placemark>& p, const std::optional<kit::GeocodeError>&) {
      std::lock_guard lock(mutex);
      *target = p;
      ++answers;
    };
  };
  service.geocodeAddress("Maple Grove", collect(forward));
  service.reverseGeocode(kit::Location{{40.0021, -83.0712}, 0, 5}, collect(reverse));
  QElapsedTimer t;
  t.start();
  // Polls under the mutex until both answers are in or 5 s have passed.
  while (t.elapsed() < 5000) {
    std::lock_guard lock(mutex);
    if (answers == 2) break;
  }
  // The lock is held through the assertions so a late callback cannot write while the vectors are
  // read.
  std::lock_guard lock(mutex);
  ASSERT_EQ(answers, 2);
  ASSERT_FALSE(forward.empty());
  EXPECT_EQ(forward[0].locality, "Columbus");
  ASSERT_FALSE(reverse.empty());
  EXPECT_EQ(reverse[0].name, "Maple Grove Assisted Living");
}

// The geocoder's row of the table of roads against a hostile server (tests/net/ReplyBounds_test.cpp):
// a reply past its bound is a network error, and no more than the bound is held.
TEST(Geocoding, AReplyPastItsBoundIsANetworkErrorAndIsNotHeld) {
  // Each body kind in kHostileBodies is served with a shape set by kMaxReplyBytes. The service
  // must refuse it as a network error without holding much more than the bound in memory.
  for (const auto& body : testsupport::kHostileBodies) {
    SCOPED_TRACE(body.name);
    std::mutex mutex;
    bool answered = false;
    std::vector<kit::Placemark> places;
    std::optional<kit::GeocodeError> error;
    testsupport::StreamingServer server([&](const std::string&, testsupport::StreamingServer::Connection& c) {
      testsupport::writeHostileReply(c, body.kind, HttpGeocodingService::kMaxReplyBytes);
    });
    HttpGeocodingService service(server.url("/geocode/json"), "secret-key", std::make_shared<kit::CurlSession>());
    // Growth is measured from here, so the server and service set-up do not count toward the peak.
    testsupport::PeakResidentGrowth peak;

    service.reverseGeocode(kit::Location{{40.0021, -83.0712}, 0, 5},
                           [&](const std::vector<kit::Placemark>& p, const std::optional<kit::GeocodeError>& e) {
                             std::lock_guard lock(mutex);
                             places = p;
                             error = e;
                             answered = true;
                           });
    QElapsedTimer t;
    t.start();
    // Waits up to 60 s, checking every 10 ms. The lock is released before each sleep so the
    // callback can take it.
    while (t.elapsed() < 60000) {
      {
        std::lock_guard lock(mutex);
        if (answered) break;
      }
      QThread::msleep(10);
    }

    std::lock_guard lock(mutex);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(places.empty());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kit::GeocodeError::Code::network);
    // The description names the 1 MB bound. The key passed to the service must not leak into it.
    EXPECT_NE(error->description.find("more than the 1 MB its request allows"), std::string::npos)
        << error->description;
    EXPECT_EQ(error->description.find("secret-key"), std::string::npos) << "the key is in the query";
    // Peak resident growth stays within the allowance derived from the bound, showing the reply
    // was not held whole.
    EXPECT_LE(peak.bytes(), testsupport::residentAllowance(HttpGeocodingService::kMaxReplyBytes));
  }
}

// LinkOpener installs a launcher in place of the desktop. Each link reaches it as one whole
// string, whatever characters it holds.
TEST(Links, EachKindGoesToTheDesktopAsOneArgument) {
  std::vector<std::string> launched;
  std::string settings = std::string(CORVANE_BINARY_DIR) + "/shell-test-settings.json";
  std::ofstream(settings) << "{}";
  auto links = LinkOpener::install(settings, [&](const std::string& url) {
    launched.push_back(url);
    // Returning true tells LinkOpener the desktop accepted the link.
    return true;
  });
  auto& app = kit::Application::shared();
  app.openURL("tel://%28614%29%20555-0187");
  app.openURL(kit::Application::openSettingsURLString);
  // file: links are refused both by canOpenURL and by openURL. That is why only three launches
  // follow the four requests.
  EXPECT_FALSE(app.canOpenURL("file:///etc/passwd"));
  app.openURL("file:///etc/passwd");
  kit::Placemark there;
  there.location = kit::Location{{40.0021, -83.0712}, 0, 5};
  kit::Placemark here;
  here.location = kit::Location{{39.9612, -82.9988}, 0, 5};
  // Two items form a route from the first to the second. Driving selects the car engine, and the
  // coordinates are joined by an encoded comma (%2C) and semicolon (%3B).
  kit::MapItem::openMaps({kit::MapItem(here), kit::MapItem(there)},
                         kit::MapLaunchOptions{kit::DirectionsMode::driving});
  ASSERT_EQ(launched.size(), 3u);
  EXPECT_EQ(launched[0], "tel://%28614%29%20555-0187");
  // The settings URL opens the settings file itself while the file exists.
  EXPECT_EQ(launched[1], settings);
  EXPECT_EQ(
      launched[2],
      "https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&route=39.9612%2C-82.9988%3B40.0021%2C-83.0712");
  // Without a settings file yet, its folder opens.
  std::remove(settings.c_str());
  app.openURL(kit::Application::openSettingsURLString);
  ASSERT_EQ(launched.size(), 4u);
  EXPECT_EQ(launched[3], CORVANE_BINARY_DIR);
  // restore undoes the install and reset clears application state, so later tests start fresh.
  links.restore();
  app.reset();
}

// Links handed to the desktop, links that failed, and printed labels each post a notice that is
// drawn over the phone in the window.
TEST(DeskNotices, TheWindowSaysWhatWasHandedToTheDesktop) {
  KitScene scene;
  auto links = LinkOpener::install("/nonexistent/settings.json", [](const std::string& url) {
    return url.rfind("tel:", 0) == 0;  // a desktop that can place calls and has no browser
  });
  std::string folder = std::string(CORVANE_BINARY_DIR) + "/shell-test-notice-labels";
  // Cleared so the label named in the notice is this run's.
  std::filesystem::remove_all(folder);
  auto printers = DeskPrinters::install(folder);
  // Waits up to 2 s for the window's notice to contain the text.
  auto noticeContains = [&](const std::string& text) {
    return scene.waitUntil(
        [&] {
          const auto& notice = scene.widget().state().notice;
          return notice && notice->find(text) != std::string::npos;
        },
        2000);
  };

  kit::Application::shared().openURL("tel://6145550187");
  EXPECT_TRUE(noticeContains("Call handed to the desktop: 6145550187"));
  // Drawn over the phone near its foot, white text on dark.
  QImage frame = scene.screenshot("desk-notice");
  // A point 30 px from the left and 70 px above the screen's foot must be dark: lightness under 80
  // out of 255.
  EXPECT_LT(pixelAt(frame, {30, kit::Screen::height - 70}).lightness(), 80);

  kit::Placemark there;
  there.location = kit::Location{{40.0021, -83.0712}, 0, 5};
  kit::Placemark here;
  here.location = kit::Location{{39.9612, -82.9988}, 0, 5};
  // This launcher accepts only tel: links, so the https route is refused. openMaps returns false
  // and the notice says nothing could open it.
  EXPECT_FALSE(kit::MapItem::openMaps({kit::MapItem(here), kit::MapItem(there)},
                                      kit::MapLaunchOptions{kit::DirectionsMode::driving}));
  EXPECT_TRUE(noticeContains("Nothing here could open https://www.openstreetmap.org/directions"));

  // Writing to the desk printer's serial number and closing stores a label file named "label-…" in
  // the folder and says so in the window.
  auto connection = kit::PrinterConnection::make(std::string(DeskPrinters::kSerialNumber));
  ASSERT_TRUE(connection->open());
  EXPECT_FALSE(connection->write("^XA^XZ").error);
  connection->close();
  EXPECT_TRUE(noticeContains("Label printed to " + folder + "/label-"));
  printers.restoreAll();
  links.restore();
  kit::Application::shared().reset();
  std::filesystem::remove_all(folder);
}

// A settings file, or a value in it, that was refused is said in the window as well as on the
// console: one refusal as it is, several as a count.
TEST(DeskNotices, ARefusedSettingsFileIsSaidInTheWindow) {
  // Two cases: a FIFO refused by its kind, and a JSON file with two refused values, which the
  // window reports as a count.
  KitScene scene;
  TempFolder folder("corvane-refused-settings");
  const std::string fifo = folder / "settings.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string values = folder / "values.json";
  // The bluetooth value is a 100-character string and position is an array; both are refused, so
  // the count is 2.
  std::ofstream(values) << R"({"bluetooth":")" << std::string(100, 'b') << R"(","position":[1,2]})";
  struct Case {
    std::string settings;
    std::string notice;
  };
  const Case cases[] = {
      {fifo, "Settings file " + fifo + " is a FIFO: the defaults are used"},
      {values, "2 settings were refused, their defaults used: the console names them"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    kit::ConsoleCapture console;
    // Clearing the notice makes each case wait for its own notice, not the previous one's.
    scene.widget().showNotice("");
    AppSettings app = AppSettings::load(c.settings);
    // installServices returns a handle whose restoreAll, at the end of the loop body, undoes the
    // install before the next case.
    auto services = installServices(app, ShellSettings::from(app));
    EXPECT_TRUE(scene.waitUntil([&] { return scene.widget().state().notice == c.notice; }, 2000))
        << scene.widget().state().notice.value_or("(no notice)");
    // The console holds exactly the refusals, each once.
    EXPECT_EQ(console.lines(), app.refusals) << "each refusal once on the console";
    services.restoreAll();
  }
}

// A start of the window's program reads the settings file once: each refusal is said once, as
// text, whatever bytes the file holds.
TEST(DeskNotices, AStartSaysEachRefusalOnce) {
  // Runs the program as its own process and reads its console until the first frame is drawn.
  TempFolder folder("corvane-start-refusal");
  const std::string settings = folder / "settings.json";
  // The settings file holds truncated JSON with a byte that is not valid text.
  std::ofstream(settings) << "{\"apiBaseURL\": \"x\xC3(";
  auto env = QProcessEnvironment::systemEnvironment();
  // The XDG data, state and config folders point into the temporary folder, so the run writes
  // nothing outside it.
  for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
    env.insert(name, QString::fromStdString(folder / name));
  }
  const std::string out = consoleUntilFirstFrame(env, {"--settings", QString::fromStdString(settings)}, 30);
  ASSERT_NE(out.find("First frame drawn"), std::string::npos) << out;
  const std::string refusal = "Settings file " + settings + " cannot be read (";
  size_t said = 0;
  // Counts each occurrence; the search resumes one past every match.
  for (size_t at = out.find(refusal); at != std::string::npos; at = out.find(refusal, at + 1)) ++said;
  EXPECT_EQ(said, 1u) << out;
  // The refusal quotes what was last read, with the invalid byte shown as a replacement character.
  EXPECT_NE(out.find("last read: '\"x\uFFFD("), std::string::npos) << out;
}

// xdg-open's exit status decides what the window says: a desktop with no handler for the link
// ("no method available") is told as such, and a phone number is said as a person reads it.
TEST(DeskNotices, XdgOpensExitStatusDecidesWhatTheWindowSays) {
  // A script named xdg-open is put in a folder placed first on PATH. Its exit status controls what
  // LinkOpener reports.
  KitScene scene;
  const std::string bin = std::string(CORVANE_BINARY_DIR) + "/shell-test-xdg-open";
  std::filesystem::remove_all(bin);
  std::filesystem::create_directories(bin);
  const std::string path = qEnvironmentVariable("PATH").toStdString();
  qputenv("PATH", QByteArray::fromStdString(bin + ":" + path));
  // Writes a script that prints a "no method available" message to stderr and exits with the given
  // status. owner_all makes it executable.
  auto fakeXdgOpen = [&](int status) {
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho 'xdg-open: no method available for opening '\"$1\" >&2\nexit "
                                     << status << "\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  };
  // With no launcher given, LinkOpener runs the xdg-open it finds on PATH.
  auto links = LinkOpener::install("/nonexistent/settings.json");
  auto notice = [&] { return scene.widget().state().notice.value_or(""); };
  struct Case {
    int status;
    const char* notice;
  };
  // Status 3 yields "Nothing here could open", status 0 yields "handed to the desktop". The number
  // "%28614%29%20555-0187" is shown decoded as "(614) 555-0187".
  const Case cases[] = {{3, "Nothing here could open (614) 555-0187"},
                        {0, "Call handed to the desktop: (614) 555-0187"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    fakeXdgOpen(c.status);
    scene.widget().showNotice("");
    kit::Application::shared().openURL("tel://%28614%29%20555-0187");
    EXPECT_TRUE(scene.waitUntil([&] { return notice() == c.notice; }, 3000)) << notice();
  }
  // The %0A between the digits decodes to a line break, which becomes a space so the notice stays
  // one line.
  EXPECT_EQ(LinkOpener::readable("tel://1%0A2"), "1 2") << "decoded text stays one line";
  links.restore();
  kit::Application::shared().reset();
  // The saved PATH is put back before the folder is removed.
  qputenv("PATH", QByteArray::fromStdString(path));
  std::filesystem::remove_all(bin);
}

// Directions to one place (a hub) start from the device's position, or leave the start to the
// web map when there is none yet.
TEST(Links, DirectionsToOnePlaceStartWhereTheDeviceIs) {
  // With no known position, the route starts empty: the link begins with "%3B" and the web map
  // picks the start.
  kit::Placemark hub;
  hub.location = kit::Location{{40.0021, -83.0712}, 0, 5};
  kit::MapItem::OpenRequest request{{kit::MapItem(hub)}, kit::MapLaunchOptions{kit::DirectionsMode::driving}};
  EXPECT_EQ(LinkOpener::mapsLink(request),
            "https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&route=%3B40.0021%2C-83.0712");
  KitScene scene;
  std::string problem;
  auto position = kit::LocationProvider::install(DesktopLocationProvider::fromSetting("39.9612,-82.9988", problem));
  auto manager = kit::LocationManager::make();
  manager->requestAlwaysAuthorization();
  manager->startUpdatingLocation();
  // Waits until the shared provider has a last known location.
  ASSERT_TRUE(scene.waitUntil([] { return kit::LocationProvider::shared().lastKnownLocation().has_value(); }, 2000));
  // Now the route starts at the device's fixed position.
  EXPECT_EQ(
      LinkOpener::mapsLink(request),
      "https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&route=39.9612%2C-82.9988%3B40.0021%2C-83.0712");
  // Clearing the options removes the directions mode, so the link shows the place by its mlat and
  // mlon.
  request.options = {};
  EXPECT_EQ(LinkOpener::mapsLink(request).rfind("https://www.openstreetmap.org/?mlat=40.0021", 0), 0u)
      << "without a directions mode it is the place";
}

// Records the picked image, the number of cancels and the picked document's path. The image
// callbacks dismiss the picker themselves; the document callback does not.
class PickerRecorder : public kit::ImagePickerControllerDelegate, public kit::DocumentPickerDelegate {
 public:
  void imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                             const kit::ImagePickerInfo& info) override {
    image = info.originalImage;
    picker.dismissViewController(true);
  }
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override {
    ++cancels;
    picker.dismissViewController(true);
  }
  void documentPickerDidPickDocumentAt(kit::DocumentPickerViewController&, const kit::URL& url) override {
    document = url.path();
  }
  std::shared_ptr<kit::Image> image;
  std::string document;
  int cancels = 0;
};

// The camera is unavailable on the desk. The file chooser is replaced by a lambda that records
// "title | filter" and returns answer, where nullopt stands for a closed dialog.
TEST(Media, PickersAskTheDesktopAndAnswerThroughKit) {
  KitScene scene;
  EXPECT_FALSE(kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::camera));
  std::string photo = std::string(CORVANE_BINARY_DIR) + "/shell-test-photo.png";
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QString::fromStdString(photo)));
  std::vector<QString> asked;
  std::optional<std::string> answer = photo;
  int frames = 0;
  int framesAtDialog = 0;
  // Counts every frame. framesAtDialog keeps the count at the moment the dialog opens, so a redraw
  // after it closes can be detected.
  scene.widget().setFrameObserver([&](double) { ++frames; });
  scene.session().media().setFileChooser([&](const QString& title, const QString& filter) {
    framesAtDialog = frames;
    asked.push_back(title + " | " + filter);
    return answer;
  });
  auto recorder = std::make_shared<PickerRecorder>();
  // Code that presents runs in a turn of the main queue or after input, and a frame follows.
  auto present = [&](std::shared_ptr<kit::ViewController> c) {
    scene.root()->presentViewController(std::move(c), true);
    scene.widget().refresh();
  };

  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setDelegate(recorder);
  present(picker);
  ASSERT_TRUE(scene.waitUntil([&] { return recorder->image != nullptr; }, 2000));
  // Once the dialog closes the window is drawn again at once, before any click.
  EXPECT_TRUE(scene.waitUntil([&] { return frames > framesAtDialog; }, 500))
      << "the window stays as the dialog left it";
  // The picked image keeps the 40×30 size it was saved with.
  EXPECT_EQ(recorder->image->width, 40);
  EXPECT_EQ(recorder->image->height, 30);
  // The picker's own dismissViewController leaves nothing presented.
  EXPECT_TRUE(scene.waitUntil([&] { return !scene.root()->presentedViewController(); }, 1000));

  answer = std::nullopt;  // the person closes the dialog
  auto again = std::make_shared<kit::ImagePickerController>();
  again->setDelegate(recorder);
  present(again);
  EXPECT_TRUE(scene.waitUntil([&] { return recorder->cancels == 1; }, 2000));

  // A file that is no picture: the window says so, and the picker is cancelled.
  const std::string notPicture = std::string(CORVANE_BINARY_DIR) + "/shell-test-not-a-photo.jpg";
  std::ofstream(notPicture) << "plain text, not a picture";
  answer = notPicture;
  auto third = std::make_shared<kit::ImagePickerController>();
  third->setDelegate(recorder);
  present(third);
  // A file that cannot be read as a picture counts as a cancel, bringing the total to 2.
  EXPECT_TRUE(scene.waitUntil([&] { return recorder->cancels == 2; }, 2000));
  EXPECT_TRUE(scene.waitUntil(
      [&] { return scene.widget().state().notice == "Not a picture, so no photo was taken: " + notPicture; }, 2000))
      << scene.widget().state().notice.value_or("(no notice)");
  std::remove(notPicture.c_str());

  answer = "/tmp/report.pdf";
  auto documents = std::make_shared<kit::DocumentPickerViewController>(
      std::vector<std::string>{kit::kUTTypePDF, kit::kUTTypeText}, kit::DocumentPickerMode::importCopy);
  documents->setDelegate(recorder);
  present(documents);
  // Importing a document passes the chosen path through unchanged.
  EXPECT_TRUE(scene.waitUntil([&] { return recorder->document == "/tmp/report.pdf"; }, 2000));
  // Four chooser calls: three image pickers and one document picker. The last one's filter lists
  // *.pdf.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_TRUE(asked[3].contains("*.pdf")) << asked[3].toStdString();

  // The share sheet opens the file, or its folder, on the desktop and says so over the phone.
  std::vector<std::string> launched;
  auto links = LinkOpener::install("/nonexistent/settings.json", [&](const std::string& target) {
    launched.push_back(target);
    // Refusing "/tmp" models a desktop that has no file manager.
    return target != "/tmp";  // a desktop with no file manager
  });
  std::vector<kit::URL> shared;
  std::optional<std::string> choice = "open";
  // The share chooser records the files and returns the chosen activity, or nullopt when the sheet
  // is closed.
  scene.session().media().setShareChooser([&](const std::vector<kit::URL>& files) {
    shared = files;
    return choice;
  });
  // Presents a sheet holding one file and waits until it is dismissed. It returns the activity
  // only when the handler reported completion.
  auto shareOnce = [&] {
    std::optional<std::string> activity;
    bool completed = false;
    auto sheet =
        std::make_shared<kit::ActivityViewController>(std::vector<kit::URL>{kit::URL::fileURLWithPath("/tmp/a b.pdf")});
    sheet->setCompletionWithItemsHandler([&](const std::optional<std::string>& type, bool done) {
      activity = type;
      completed = done;
    });
    present(sheet);
    EXPECT_TRUE(scene.waitUntil([&] { return !scene.root()->presentedViewController(); }, 2000));
    return completed ? activity : std::nullopt;
  };
  auto notice = [&] { return scene.widget().state().notice.value_or(""); };
  // "open" hands the file path, spaces included, to the launcher, and the sheet completes with
  // "open".
  EXPECT_EQ(shareOnce(), "open");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].path(), "/tmp/a b.pdf");
  EXPECT_EQ(launched.back(), "/tmp/a b.pdf");
  EXPECT_TRUE(scene.waitUntil([&] { return notice() == "File handed to the desktop: /tmp/a b.pdf"; }, 2000))
      << notice();
  choice = "folder";
  // "folder" hands over the containing folder "/tmp". The launcher refuses it, so the sheet is not
  // completed and the window says nothing could open it.
  EXPECT_EQ(shareOnce(), std::nullopt);
  EXPECT_EQ(launched.back(), "/tmp");
  EXPECT_TRUE(scene.waitUntil([&] { return notice() == "Nothing here could open /tmp"; }, 2000)) << notice();
  choice = std::nullopt;  // closed
  const size_t launches = launched.size();
  EXPECT_EQ(shareOnce(), std::nullopt);
  // A closed chooser launches nothing.
  EXPECT_EQ(launched.size(), launches);
  links.restore();
  std::remove(photo.c_str());
}

// DeskPrinters installs one accessory printer. A connection to its serial number writes the label
// into the folder byte for byte.
TEST(Printers, ALabelSentToTheAccessoryPrinterLandsInTheFolderUnchanged) {
  std::string folder = std::string(CORVANE_BINARY_DIR) + "/shell-test-labels";
  std::filesystem::remove_all(folder);
  auto printers = DeskPrinters::install(folder);
  auto accessories = kit::AccessoryManager::shared().connectedAccessories();
  ASSERT_EQ(accessories.size(), 1u);
  EXPECT_EQ(accessories[0]->protocolStrings, std::vector<std::string>{"com.zebra.rawport"});
  auto connection = kit::PrinterConnection::make(accessories[0]->serialNumber);
  ASSERT_TRUE(connection->open());
  std::string label = "^XA^FO50,50^FDSPECIMEN 10001^FS^XZ";
  // 3000 NUL bytes lengthen the label so the write cannot treat it as text ending at the first
  // zero.
  label += std::string(3000, '\0');  // bytes of any value, over several pieces
  auto result = connection->write(label);
  EXPECT_FALSE(result.error);
  connection->close();
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  // One connection gives exactly one file.
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in(files[0], std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, label);
  printers.restoreAll();
  std::filesystem::remove_all(folder);
}

// ShellHarness starts a server on a loopback port. The shared Reachability must be the Linux kind
// and must ask about that loopback server.
TEST(Reachability, TheDeskAsksAboutTheLaboratoryServerItWasGiven) {
  ShellHarness scene;  // the stand-in server on a loopback port
  auto reachability = std::dynamic_pointer_cast<kit::LinuxReachability>(kit::Reachability::shared());
  ASSERT_NE(reachability, nullptr);
  EXPECT_TRUE(reachability->serverIsLoopback());
}

}  // namespace
}  // namespace shell::testing
