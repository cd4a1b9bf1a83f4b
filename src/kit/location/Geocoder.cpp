/*
 * Sends each Geocoder request to the installed GeocodingService with a wrapped completion that
 * hops to the main queue and runs the caller's completion at most once. Each request's shared
 * state is held both by its Geocoder and by its wrapper, so it outlives the Geocoder. Whichever of
 * the service's answer and cancelGeocode claims the request first decides the result; the other is
 * dropped. Without an installed service, the slot's default refuses every request with an
 * "unavailable" error.
 */
#include "kit/location/Geocoder.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "kit/foundation/MainQueue.h"

namespace kit {
namespace {

class UnavailableGeocodingService : public GeocodingService {
 public:
  void reverseGeocode(const Location&, GeocodeCompletion completion) override { refuse(std::move(completion)); }
  void geocodeAddress(const std::string&, GeocodeCompletion completion) override { refuse(std::move(completion)); }

 private:
  // Calls the completion at once, on the caller's thread; the wrapper from track then moves it to
  // the main queue.
  static void refuse(GeocodeCompletion completion) {
    completion({}, GeocodeError{GeocodeError::Code::unavailable, "No geocoding service is available"});
  }
};

ServiceSlot<GeocodingService>& slot() {
  static auto* s = new ServiceSlot<GeocodingService>([]() -> std::shared_ptr<GeocodingService> {
    return std::make_shared<UnavailableGeocodingService>();
  });  // lives for the process
  return *s;
}

}  // namespace

GeocodingService& GeocodingService::shared() { return slot().current(); }

ServiceInstall GeocodingService::install(std::shared_ptr<GeocodingService> service) {
  return slot().install(std::move(service));
}

struct Geocoder::Request {
  std::atomic<bool> finished{false};  // set once, by whichever of answer and cancel comes first
  GeocodeCompletion completion;
};

// Finished requests are pruned here, so the list does not grow over many requests. The queued task
// copies placemarks and error, as the service's references need not live until it runs.
GeocodeCompletion Geocoder::track(GeocodeCompletion completion) {
  std::erase_if(requests_, [](const auto& r) { return r->finished.load(); });
  auto request = std::make_shared<Request>();
  request->completion = std::move(completion);
  requests_.push_back(request);
  return [request](const std::vector<Placemark>& placemarks, const std::optional<GeocodeError>& error) {
    MainQueue::main().async([request, placemarks, error] {
      // exchange claims the request: an answer that arrives after cancelGeocode finds true and is
      // dropped.
      if (request->finished.exchange(true)) return;
      if (request->completion) request->completion(placemarks, error);
    });
  };
}

void Geocoder::reverseGeocodeLocation(const Location& location, GeocodeCompletion completion) {
  GeocodingService::shared().reverseGeocode(location, track(std::move(completion)));
}

void Geocoder::geocodeAddressString(const std::string& address, GeocodeCompletion completion) {
  GeocodingService::shared().geocodeAddress(address, track(std::move(completion)));
}

// finished is only set inside main-queue tasks, so this stays true until the answer's task has
// run.
bool Geocoder::isGeocoding() const {
  return std::ranges::any_of(requests_, [](const auto& r) { return !r->finished.load(); });
}

void Geocoder::cancelGeocode() {
  for (const auto& request : requests_) {
    if (request->finished.exchange(true)) continue;
    auto completion = request->completion;
    MainQueue::main().async([completion] {
      if (completion) completion({}, GeocodeError{GeocodeError::Code::cancelled, "The geocoding was cancelled"});
    });
  }
  // Only this geocoder's references go; wrappers still held by the service keep their requests
  // alive.
  requests_.clear();
}

}  // namespace kit
