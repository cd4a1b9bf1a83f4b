/*
 * Builds the address dictionary and the one-line log description from a placemark's optional
 * parts. Both join the house number and street name the same way.
 */
#include "kit/location/Placemark.h"

#include <charconv>
#include <vector>

namespace kit {
namespace {

std::string shortest(double v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  // With no format given, to_chars writes the shortest text that reads back as the same double. 32
  // bytes hold any such text, and a failure yields "nan".
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::optional<std::string> street(const Placemark& p) {
  if (p.subThoroughfare && p.thoroughfare) return *p.subThoroughfare + " " + *p.thoroughfare;
  if (p.thoroughfare) return p.thoroughfare;
  return p.subThoroughfare;
}

}  // namespace

Placemark& Placemark::fillAddressDictionary() {
  // Clearing first drops keys left from an earlier fill or from withCoordinate.
  addressDictionary.clear();
  auto put = [this](const char* key, const std::optional<std::string>& value) {
    if (value) addressDictionary[key] = *value;
  };
  put(kAddressCountryKey, country);
  put(kAddressCityKey, locality);
  put(kAddressStateKey, administrativeArea);
  put(kAddressStreetKey, street(*this));
  put(kAddressZIPKey, postalCode);
  put(kAddressNameKey, name);
  return *this;
}

std::string Placemark::description() const {
  std::vector<std::string> parts;
  auto add = [&parts](const std::optional<std::string>& v) {
    if (v && !v->empty()) parts.push_back(*v);
  };
  add(name);
  // The street is skipped when it equals the name, so "12 Via Roma" is not printed twice.
  if (auto s = street(*this); s && s != name) add(s);
  add(locality);
  if (administrativeArea && postalCode) {
    parts.push_back(*administrativeArea + " " + *postalCode);
  } else {
    add(administrativeArea);
    add(postalCode);
  }
  add(country);
  std::string text;
  for (const auto& p : parts) text += (text.empty() ? "" : ", ") + p;
  if (location) {
    text += (text.empty() ? "@ <" : " @ <") + shortest(location->coordinate.latitude) + "," +
            shortest(location->coordinate.longitude) + ">";
  }
  return text;
}

}  // namespace kit
