// Reachability: the settable fake, and the Linux check on written route tables.

#include "kit/net/Reachability.h"
#include "support/TempFolder.h"
#include "support/fakes/FakeReachability.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include <fstream>

namespace {

using kit::reachability::Interface;

TEST(FakeReachability, AnswersAfreshAtEveryCall) {
  kit::FakeReachability fake;
  EXPECT_TRUE(fake.isConnected());
  fake.setConnected(false);
  EXPECT_FALSE(fake.isConnected());
  // A check that passes and the one right after it that fails.
  fake.setConnected(true);
  fake.queueAnswers({true, false});
  EXPECT_TRUE(fake.isConnected());
  EXPECT_FALSE(fake.isConnected());
  EXPECT_TRUE(fake.isConnected());
  // callCount counts every isConnected call, including those answered from the queue: the calls at
  // 455, 457, 461, 462 and 463 make 5. Once the two queued answers are used up, the call at 463
  // falls back to the value set by setConnected.
  EXPECT_EQ(fake.callCount(), 5);
}

TEST(Reachability, SharedIsWhatWasInstalledUntilItsGuardGoes) {
  auto fake = std::make_shared<kit::FakeReachability>(false);
  {
    // install returns a guard. shared() gives the installed object while that guard is in force,
    // and restore() or the guard going out of scope puts back what was there before.
    auto installed = kit::Reachability::install(fake);
    EXPECT_EQ(kit::Reachability::shared(), fake);
    EXPECT_FALSE(kit::Reachability::shared()->isConnected());
    // One installed over another, then put back: the first is in force again.
    auto over = kit::Reachability::install(std::make_shared<kit::FakeReachability>(true));
    EXPECT_TRUE(kit::Reachability::shared()->isConnected());
    over.restore();
    EXPECT_EQ(kit::Reachability::shared(), fake);
  }
  // With both guards gone, shared() is the LinuxReachability again.
  EXPECT_NE(std::dynamic_pointer_cast<kit::LinuxReachability>(kit::Reachability::shared()), nullptr);
}

const char* kRouteHeading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// This builds IPv4 route table text: the heading line, then each given line ending in a newline.
// ipv4({}) gives a table with a heading and no routes.
std::string ipv4(std::initializer_list<std::string> lines) {
  std::string text = kRouteHeading;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The kernel's reject route for ::/0 on lo is there on every machine.
const char* kLoopbackRejectV6 =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "ffffffff 00000001 00000000 00200200       lo\n";
// This IPv6 line differs from the loopback reject line in its next-hop, flags, metric and
// interface fields. kSubnetV6OnWlan below has a non-zero destination with prefix length 40
// instead.
const char* kDefaultV6OnWlan =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 "
    "00000400 00000001 00000000 00000003     wlan0\n";
const char* kSubnetV6OnWlan =
    "2a010000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000100 00000001 00000000 00000001     wlan0\n";

// Fields are tab-separated in the heading's column order. The destination field is all zeros,
// which the cases treat as the default route.
const std::string kDefaultV4OnEth = "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0";
const std::string kSubnetV4OnEth = "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0";
// This line is identical to kDefaultV4OnEth except for the Flags field (0002 instead of 0003), and
// the cases use it as a default route that is not up.
const std::string kDownDefaultV4OnEth = "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0";

// The bool argument fills the fifth Interface field for eth and the sixth for wlan. The cases flip
// it to take away an IPv4 address or a routable IPv6 address.
Interface eth(bool ipv4Address = true) { return Interface{"eth0", true, true, false, ipv4Address, false}; }
Interface wlan(bool routableV6) { return Interface{"wlan0", true, true, false, false, routableV6}; }
Interface lo() { return Interface{"lo", true, true, true, true, false}; }

struct RouteCase {
  const char* name;
  std::vector<Interface> interfaces;
  std::string routes;
  std::string routes6;
  bool connected;
};

// connected() counts only when a default route in either table names an interface in the list that
// is up, running and has an address of that table's family. Each case removes exactly one of those
// conditions.
TEST(LinuxReachability, ConnectedOnlyWithAnUpInterfaceThatHasAnAddressAndADefaultRoute) {
  Interface down = eth();
  down.up = false;
  Interface notRunning = eth();
  notRunning.running = false;
  const RouteCase cases[] = {
      {"wired default route", {lo(), eth()}, ipv4({kSubnetV4OnEth, kDefaultV4OnEth}), kLoopbackRejectV6, true},
      {"only a subnet route", {lo(), eth()}, ipv4({kSubnetV4OnEth}), kLoopbackRejectV6, false},
      {"default route not up", {lo(), eth()}, ipv4({kDownDefaultV4OnEth}), kLoopbackRejectV6, false},
      {"interface down", {lo(), down}, ipv4({kDefaultV4OnEth}), kLoopbackRejectV6, false},
      {"interface not running (cable out)", {lo(), notRunning}, ipv4({kDefaultV4OnEth}), kLoopbackRejectV6, false},
      {"interface without an IPv4 address", {lo(), eth(false)}, ipv4({kDefaultV4OnEth}), kLoopbackRejectV6, false},
      {"route to an interface that is gone", {lo()}, ipv4({kDefaultV4OnEth}), kLoopbackRejectV6, false},
      {"IPv6 only", {lo(), wlan(true)}, ipv4({}), std::string(kLoopbackRejectV6) + kDefaultV6OnWlan, true},
      {"IPv6 route, link-local address only",
       {lo(), wlan(false)},
       ipv4({}),
       std::string(kLoopbackRejectV6) + kDefaultV6OnWlan,
       false},
      {"IPv6 subnet route only", {lo(), wlan(true)}, ipv4({}), std::string(kLoopbackRejectV6) + kSubnetV6OnWlan, false},
      {"flight mode: loopback alone", {lo()}, ipv4({}), kLoopbackRejectV6, false},
      {"unreadable tables", {lo(), eth()}, "", "", false},
  };
  // connected() takes the interface list and both tables as text, so these cases need no files on
  // disk.
  for (const auto& c : cases) {
    EXPECT_EQ(kit::reachability::connected(c.interfaces, c.routes, c.routes6), c.connected) << c.name;
  }
}

TEST(LinuxReachability, AServerOnThisMachineIsReachableWithoutADefaultRoute) {
  // The process id in the folder name keeps concurrent runs from sharing the folder.
  const auto folder = std::filesystem::temp_directory_path() / ("corvane-no-route-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The IPv4 table has only a subnet route and the IPv6 table only the loopback reject route. Any
  // case that reports connected therefore owes it to the server URL, not to a default route.
  std::ofstream(folder / "route") << ipv4({kSubnetV4OnEth});
  std::ofstream(folder / "ipv6_route") << kLoopbackRejectV6;
  Interface loDown = lo();
  loDown.up = false;
  struct ServerCase {
    const char* name;
    std::string serverURL;
    std::vector<Interface> interfaces;
    bool connected;
  };
  const ServerCase cases[] = {
      {"stand-in server on 127.0.0.1", "http://127.0.0.1:8080/api/tavu/", {lo(), eth()}, true},
      {"on localhost", "http://localhost:8080/api/tavu/", {lo()}, true},
      {"on ::1", "http://[::1]:8080/api/tavu/", {lo()}, true},
      {"loopback interface down", "http://127.0.0.1:8080/api/tavu/", {loDown, eth()}, false},
      {"server elsewhere", "https://lab.example.test/api/tavu/", {lo(), eth()}, false},
      {"no server given", "", {lo(), eth()}, false},
  };
  for (const auto& c : cases) {
    // The third argument supplies each case's interface list in place of the machine's own.
    kit::LinuxReachability reachability(folder.string(), c.serverURL, [&] { return c.interfaces; });
    EXPECT_EQ(reachability.isConnected(), c.connected) << c.name;
  }
  std::filesystem::remove_all(folder);
}

TEST(LinuxReachability, ReadsTheRouteTablesFromItsFolderEachTime) {
  TempFolder folder("corvane-proc-net");
  auto write = [&](const char* name, const std::string& text) { TempFolder::write(folder / name, text); };
  // The reachability object is built before any table exists, because it reads the files on each
  // isConnected call.
  kit::LinuxReachability reachability(folder.path());

  write("route", ipv4({kSubnetV4OnEth}));
  write("ipv6_route", kLoopbackRejectV6);
  EXPECT_FALSE(reachability.isConnected());
  // A default route through an interface this machine does not have changes nothing.
  write("route", ipv4({"nosuch0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0"}));
  EXPECT_FALSE(reachability.isConnected());
  std::filesystem::remove(folder / "route");
  std::filesystem::remove(folder / "ipv6_route");
  // Missing table files give false rather than an error.
  EXPECT_FALSE(reachability.isConnected()) << "no tables, no network";
}

}  // namespace
