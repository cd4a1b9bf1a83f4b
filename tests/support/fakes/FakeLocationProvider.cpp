#include "support/fakes/FakeLocationProvider.h"

#include "kit/foundation/Clock.h"

namespace kit {

// Every coordinate gets the same instant from Clock::current(), and all of them go to
// deliverLocations as one batch.
void FakeLocationProvider::deliver(std::initializer_list<Coordinate> coordinates) {
  std::vector<Location> locations;
  for (const auto& c : coordinates) locations.push_back(Location{c, Clock::current().now(), 5});
  deliverLocations(locations);
}

}  // namespace kit
