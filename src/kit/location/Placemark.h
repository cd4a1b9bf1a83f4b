#pragma once

// A geocoding result: the parts of an address and the position they name. The address
// dictionary carries the same parts under the keys the application reads ("Country", "City",
// "State", "Street", "ZIP", "Name"); a key is absent when its part is unknown.

#include <map>
#include <optional>
#include <string>

#include "kit/location/Coordinate.h"

namespace kit {

inline constexpr const char* kAddressCountryKey = "Country";
inline constexpr const char* kAddressCityKey = "City";
inline constexpr const char* kAddressStateKey = "State";
inline constexpr const char* kAddressStreetKey = "Street";
inline constexpr const char* kAddressZIPKey = "ZIP";
inline constexpr const char* kAddressNameKey = "Name";
// The postal-address street key of contact records (lower case), as map items take it.
inline constexpr const char* kPostalAddressStreetKey = "street";

struct Placemark {
  std::optional<std::string> name;             // "Corso Vittorio 12" or a place's name
  std::optional<std::string> thoroughfare;     // street name
  std::optional<std::string> subThoroughfare;  // house number
  std::optional<std::string> locality;         // city
  std::optional<std::string> administrativeArea;
  std::optional<std::string> postalCode;
  std::optional<std::string> country;
  std::map<std::string, std::string> addressDictionary;
  std::optional<Location> location;

  // A placemark at a coordinate with a given address dictionary (how a map item names a
  // place); the other parts stay unknown.
  static Placemark withCoordinate(Coordinate coordinate, std::map<std::string, std::string> addressDictionary = {}) {
    Placemark p;
    p.location = Location{coordinate, 0, -1};
    p.addressDictionary = std::move(addressDictionary);
    return p;
  }

  // Writes the address dictionary from the parts that are set ("Street" is the house number
  // and the street name), replacing what it held.
  Placemark& fillAddressDictionary();

  // One line for logs: the known parts, then the position ("Name, Street, City, State ZIP,
  // Country @ <lat,lon>").
  std::string description() const;

  friend bool operator==(const Placemark&, const Placemark&) = default;
};

}  // namespace kit
