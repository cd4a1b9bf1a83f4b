#pragma once

// Whether the network can be reached now without first setting up a connection. Asked afresh
// at every call: nothing is cached, so two calls in a row may differ. The application asks the
// shared instance; tests install a fake.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/ServiceSlot.h"

namespace kit {

class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual bool isConnected() = 0;

  // The instance in force: LinuxReachability until something else is installed.
  static std::shared_ptr<Reachability> shared();
  // Until the guard goes; nullptr brings back LinuxReachability.
  [[nodiscard]] static ServiceInstall install(std::shared_ptr<Reachability> reachability);
};

namespace reachability {

struct Interface {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool hasIPv4 = false;
  bool hasRoutableIPv6 = false;  // not link-local, not loopback
};

}  // namespace reachability

// Connected when a network interface other than loopback is up and running with an address
// and carries a default route (IPv4 from <procNet>/route, IPv6 from <procNet>/ipv6_route).
// Given the address of the one server the program talks to: when that server is on this
// machine (a loopback host), also whenever a loopback interface is up, default route or not,
// so a desk without a network still reaches a server on 127.0.0.1.
class LinuxReachability : public Reachability {
 public:
  using InterfaceSource = std::function<std::vector<reachability::Interface>()>;

  // `interfaces` replaces the machine's own (reachability::currentInterfaces) for tests.
  explicit LinuxReachability(std::string procNet = "/proc/net", std::string_view serverURL = {},
                             InterfaceSource interfaces = {});
  bool isConnected() override;

  bool serverIsLoopback() const { return serverIsLoopback_; }

 private:
  std::string procNet_;
  bool serverIsLoopback_ = false;
  InterfaceSource interfaces_;
};

// The pieces of the Linux check, apart so they can be tried on written tables.
namespace reachability {

// Interfaces named by a usable (up, not reject) default route.
std::vector<std::string> ipv4DefaultRouteInterfaces(std::string_view procNetRoute);
std::vector<std::string> ipv6DefaultRouteInterfaces(std::string_view procNetIpv6Route);

bool connected(const std::vector<Interface>& interfaces, std::string_view procNetRoute,
               std::string_view procNetIpv6Route);

// A loopback interface is up and running.
bool loopbackUp(const std::vector<Interface>& interfaces);

// The machine's interfaces now.
std::vector<Interface> currentInterfaces();

}  // namespace reachability
}  // namespace kit
