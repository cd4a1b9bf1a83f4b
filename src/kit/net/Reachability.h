#pragma once

// Whether the network can be reached now without first setting up a connection. Asked afresh
// at every call: nothing is cached, so two calls in a row may differ. The application asks the
// shared instance; tests install a FakeReachability.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual bool isConnected() = 0;

  // The instance in force: LinuxReachability until something else is installed.
  static std::shared_ptr<Reachability> shared();
  // nullptr brings back LinuxReachability.
  static void install(std::shared_ptr<Reachability> reachability);
};

// Connected when a network interface other than loopback is up and running with an address
// and carries a default route (IPv4 from <procNet>/route, IPv6 from <procNet>/ipv6_route).
class LinuxReachability : public Reachability {
 public:
  explicit LinuxReachability(std::string procNet = "/proc/net") : procNet_(std::move(procNet)) {}
  bool isConnected() override;

 private:
  std::string procNet_;
};

// A settable answer for tests.
class FakeReachability : public Reachability {
 public:
  explicit FakeReachability(bool connected = true) : connected_(connected) {}
  bool isConnected() override;

  void setConnected(bool connected);
  // The next calls answer these, in order; after them the flag answers again.
  void queueAnswers(std::vector<bool> answers);
  int callCount() const;

 private:
  mutable std::mutex mutex_;
  bool connected_;
  std::vector<bool> queued_;
  int calls_ = 0;
};

// The pieces of the Linux check, apart so they can be tried on written tables.
namespace reachability {

struct Interface {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool hasIPv4 = false;
  bool hasRoutableIPv6 = false;  // not link-local, not loopback
};

// Interfaces named by a usable (up, not reject) default route.
std::vector<std::string> ipv4DefaultRouteInterfaces(std::string_view procNetRoute);
std::vector<std::string> ipv6DefaultRouteInterfaces(std::string_view procNetIpv6Route);

bool connected(const std::vector<Interface>& interfaces, std::string_view procNetRoute,
               std::string_view procNetIpv6Route);

// The machine's interfaces now.
std::vector<Interface> currentInterfaces();

}  // namespace reachability
}  // namespace kit
