/*
 * Holds each reverse or forward request with its completion until the test answers it by index
 * into the waiting list, while history keeps every request regardless of answers. answer takes the
 * completion out under the lock and runs it after releasing it, so a completion that starts a new
 * request can take the lock again.
 */
#include "support/fakes/FakeGeocodingService.h"

namespace kit {

void FakeGeocodingService::reverseGeocode(const Location& location, GeocodeCompletion completion) {
  std::lock_guard lock(mutex_);
  Request request{Request::Kind::reverse, location, {}};
  history_.push_back(request);
  waiting_.push_back(Waiting{request, std::move(completion)});
}

void FakeGeocodingService::geocodeAddress(const std::string& address, GeocodeCompletion completion) {
  std::lock_guard lock(mutex_);
  Request request{Request::Kind::forward, {}, address};
  history_.push_back(request);
  waiting_.push_back(Waiting{request, std::move(completion)});
}

std::vector<FakeGeocodingService::Request> FakeGeocodingService::pending() const {
  std::lock_guard lock(mutex_);
  std::vector<Request> requests;
  for (const auto& w : waiting_) requests.push_back(w.request);
  return requests;
}

size_t FakeGeocodingService::pendingCount() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

std::vector<FakeGeocodingService::Request> FakeGeocodingService::history() const {
  std::lock_guard lock(mutex_);
  return history_;
}

void FakeGeocodingService::answer(size_t index, std::vector<Placemark> placemarks, std::optional<GeocodeError> error) {
  GeocodeCompletion completion;
  {
    std::lock_guard lock(mutex_);
    if (index >= waiting_.size()) return;
    completion = std::move(waiting_[index].completion);
    // Erasing shifts later requests down: with three waiting, answering 0 makes the old index 2
    // become 1.
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  if (completion) completion(placemarks, error);
}

void FakeGeocodingService::complete(size_t index, std::vector<Placemark> placemarks) {
  answer(index, std::move(placemarks), std::nullopt);
}

void FakeGeocodingService::fail(size_t index, GeocodeError error) { answer(index, {}, std::move(error)); }

// The count is rechecked each turn, so a request that a completion adds during the loop is
// answered too.
void FakeGeocodingService::completeAll(const std::vector<Placemark>& placemarks) {
  while (pendingCount() > 0) complete(0, placemarks);
}

}  // namespace kit
