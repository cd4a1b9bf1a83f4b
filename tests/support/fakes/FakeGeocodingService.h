#pragma once

// A geocoding service that holds every request until the test answers it, in any order.
//
//   auto geo = std::make_shared<kit::FakeGeocodingService>();
//   auto installed = kit::GeocodingService::install(geo);
//   ... two reverse geocodings start ...
//   geo->complete(1, {placemark});   // the newer one first
//   geo->fail(0, {kit::GeocodeError::Code::network, "offline"});
//   clock->runUntilIdle();           // completions run on the main queue

#include <mutex>
#include <vector>

#include "kit/location/Geocoder.h"

namespace kit {

class FakeGeocodingService : public GeocodingService {
 public:
  struct Request {
    enum class Kind { reverse, forward };
    Kind kind = Kind::reverse;
    Location location;    // reverse requests
    std::string address;  // forward requests
  };

  void reverseGeocode(const Location& location, GeocodeCompletion completion) override;
  void geocodeAddress(const std::string& address, GeocodeCompletion completion) override;

  // Requests still waiting, oldest first; `index` below counts in this list.
  std::vector<Request> pending() const;
  size_t pendingCount() const;
  // Every request ever made, oldest first.
  std::vector<Request> history() const;
  // Forgets the history (the waiting requests stay).
  void forgetHistory() {
    std::lock_guard lock(mutex_);
    std::vector<Request>().swap(history_);
  }

  // Answers a waiting request (it leaves the pending list). Out-of-range indexes do nothing.
  void complete(size_t index, std::vector<Placemark> placemarks);
  void fail(size_t index, GeocodeError error);
  // Answers every waiting request with these placemarks, oldest first.
  void completeAll(const std::vector<Placemark>& placemarks);

 private:
  struct Waiting {
    Request request;
    GeocodeCompletion completion;
  };
  void answer(size_t index, std::vector<Placemark> placemarks, std::optional<GeocodeError> error);

  mutable std::mutex mutex_;
  std::vector<Waiting> waiting_;
  std::vector<Request> history_;
};

}  // namespace kit
