/*
 * Decides whether the machine has a network path by joining two sources read afresh at every call:
 * the interface list from getifaddrs and the IPv4 and IPv6 routing tables under procNet. The route
 * parsers pick out the interfaces named by a usable default route, and connected() accepts the
 * first one that is up, running, not loopback and holds an address of the matching family.
 * LinuxReachability adds a shortcut for a server on this machine, and a process-wide slot hands
 * out the shared instance unless another has been installed.
 */
#include "kit/net/Reachability.h"

#include "kit/foundation/URL.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "kit/foundation/ServiceSlot.h"

namespace kit {
namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT

ServiceSlot<Reachability>& slot() {
  static auto* s = new ServiceSlot<Reachability>([]() -> std::shared_ptr<Reachability> {
    return std::make_shared<LinuxReachability>();
  });  // lives for the process
  return *s;
}

// A file that cannot be opened gives no lines, so its table adds no default route and the check
// reports no connection rather than failing.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// For example flags "0003" have the up bit and lack the reject bit, so the route counts; text that
// is not hex makes the route unusable instead of throwing.
bool usableRoute(const std::string& flagsHex) {
  unsigned long flags = 0;
  try {
    flags = std::stoul(flagsHex, nullptr, 16);
  } catch (...) {
    return false;
  }
  return (flags & kRouteUp) && !(flags & kRouteReject);
}

}  // namespace

std::shared_ptr<Reachability> Reachability::shared() { return slot().shared(); }

ServiceInstall Reachability::install(std::shared_ptr<Reachability> reachability) {
  return slot().install(std::move(reachability));
}

LinuxReachability::LinuxReachability(std::string procNet, std::string_view serverURL, InterfaceSource interfaces)
    : procNet_(std::move(procNet)), interfaces_(std::move(interfaces)) {
  // An empty source means the live machine is asked.
  if (!interfaces_) interfaces_ = reachability::currentInterfaces;
  auto server = URL::fromString(serverURL);
  // A server URL that does not parse, or that names a host other than loopback, leaves the
  // loopback shortcut off.
  serverIsLoopback_ = server && server->isLoopbackHost();
}

bool LinuxReachability::isConnected() {
  // The interfaces are taken once and shared by both checks.
  const auto interfaces = interfaces_();
  if (serverIsLoopback_ && reachability::loopbackUp(interfaces)) return true;
  return reachability::connected(interfaces, readFile(procNet_ + "/route"), readFile(procNet_ + "/ipv6_route"));
}

namespace reachability {

std::vector<std::string> ipv4DefaultRouteInterfaces(std::string_view procNetRoute) {
  // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT (hex fields)
  std::vector<std::string> names;
  std::istringstream lines{std::string(procNetRoute)};
  std::string line;
  // The IPv4 table opens with a heading line; the IPv6 table below has none.
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags, refCount, use, metric, mask;
    // A line with fewer fields than these is skipped instead of ending the scan.
    if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
    // A default route has destination and mask both zero; a name is added once per such route, so
    // it may repeat.
    if (destination == "00000000" && mask == "00000000" && usableRoute(flags)) names.push_back(iface);
  }
  return names;
}

std::vector<std::string> ipv6DefaultRouteInterfaces(std::string_view procNetIpv6Route) {
  // destination prefix-length source prefix-length next-hop metric refcount use flags device
  std::vector<std::string> names;
  std::istringstream lines{std::string(procNetIpv6Route)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, device;
    if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >> flags >>
          device)) {
      continue;
    }
    // The IPv6 default route is the all-zero destination with a prefix length of zero, both
    // written in hex.
    if (destination == std::string(32, '0') && prefix == "00" && usableRoute(flags)) names.push_back(device);
  }
  return names;
}

bool connected(const std::vector<Interface>& interfaces, std::string_view procNetRoute,
               std::string_view procNetIpv6Route) {
  // The member pointer picks the address the interface must hold. An IPv4 route needs an IPv4
  // address, and an IPv6 route needs a routable IPv6 one, so an interface with only a link-local
  // address does not count for an IPv6 default route.
  auto usable = [&](const std::string& name, bool Interface::*address) {
    return std::any_of(interfaces.begin(), interfaces.end(), [&](const Interface& i) {
      return i.name == name && i.up && i.running && !i.loopback && i.*address;
    });
  };
  for (const auto& name : ipv4DefaultRouteInterfaces(procNetRoute)) {
    if (usable(name, &Interface::hasIPv4)) return true;
  }
  for (const auto& name : ipv6DefaultRouteInterfaces(procNetIpv6Route)) {
    if (usable(name, &Interface::hasRoutableIPv6)) return true;
  }
  return false;
}

bool loopbackUp(const std::vector<Interface>& interfaces) {
  return std::any_of(interfaces.begin(), interfaces.end(),
                     [](const Interface& i) { return i.loopback && i.up && i.running; });
}

std::vector<Interface> currentInterfaces() {
  std::vector<Interface> all;
  ifaddrs* list = nullptr;
  // When getifaddrs fails, no interfaces are reported, so every check that follows finds nothing
  // usable.
  if (getifaddrs(&list) != 0) return all;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // getifaddrs gives one entry per address, so the entries of one interface are merged by name.
    // The flags are rewritten from each entry, while the address bits are only ever set.
    auto found = std::find_if(all.begin(), all.end(), [&](const Interface& i) { return i.name == entry->ifa_name; });
    if (found == all.end()) {
      Interface added;
      added.name = entry->ifa_name;
      all.push_back(added);
      found = all.end() - 1;
    }
    found->up = entry->ifa_flags & IFF_UP;
    found->running = entry->ifa_flags & IFF_RUNNING;
    found->loopback = entry->ifa_flags & IFF_LOOPBACK;
    if (!entry->ifa_addr) continue;
    if (entry->ifa_addr->sa_family == AF_INET) found->hasIPv4 = true;
    if (entry->ifa_addr->sa_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
      // Link-local and loopback IPv6 addresses reach nothing beyond the link, so only other IPv6
      // addresses mark the interface routable.
      if (!IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr))
        found->hasRoutableIPv6 = true;
    }
  }
  freeifaddrs(list);
  return all;
}

}  // namespace reachability
}  // namespace kit
