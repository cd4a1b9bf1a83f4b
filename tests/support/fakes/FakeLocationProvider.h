#pragma once

// A position source that tests script. Install it, then answer the permission prompt, switch
// location services, and deliver positions or failures; turn the main queue to see them.
//
//   auto location = std::make_shared<kit::FakeLocationProvider>();
//   auto installed = kit::LocationProvider::install(location);
//   ... screen creates a manager and asks for permission ...
//   location->setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
//   location->deliver({{45.0, 7.5}});
//   clock->runUntilIdle();

#include <initializer_list>
#include <vector>

#include "kit/location/LocationProvider.h"

namespace kit {

class FakeLocationProvider : public LocationProvider {
 public:
  // Positions at these coordinates, stamped with the current clock time.
  void deliver(std::initializer_list<Coordinate> coordinates);

  // Permission prompts the managers asked for, oldest first (only while not determined).
  const std::vector<AuthorizationRequest>& authorizationRequests() const { return requests_; }
  // How many times the demand for positions changed (a manager started or stopped asking).
  int demandChanges() const { return demandChanges_; }
  bool isReadingPositions() const { return hasDemand(); }

 protected:
  void authorizationRequested(AuthorizationRequest kind) override { requests_.push_back(kind); }
  void demandChanged() override { ++demandChanges_; }

 private:
  std::vector<AuthorizationRequest> requests_;
  int demandChanges_ = 0;
};

}  // namespace kit
