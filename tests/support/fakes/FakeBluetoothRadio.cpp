/*
 * Records what the simulated radio hands to these overridden hooks (request lines and accepted
 * writes) and holds one-shot failures keyed by operation, all under one mutex so background
 * callers and the test thread share them; readers get copies.
 */
#include "support/fakes/FakeBluetoothRadio.h"

namespace kit {

void FakeBluetoothRadio::failNext(Operation operation, BluetoothError error) {
  std::lock_guard lock(recordMutex_);
  // Assignment replaces any error still waiting for this kind, so the last failNext before a
  // request wins.
  failures_[operation] = std::move(error);
}

std::vector<FakeBluetoothRadio::Write> FakeBluetoothRadio::writes() const {
  std::lock_guard lock(recordMutex_);
  return writes_;
}

std::vector<std::string> FakeBluetoothRadio::events() const {
  std::lock_guard lock(recordMutex_);
  return events_;
}

void FakeBluetoothRadio::requested(std::string line) {
  std::lock_guard lock(recordMutex_);
  events_.push_back(std::move(line));
}

std::optional<BluetoothError> FakeBluetoothRadio::injectedFailure(Operation operation) {
  std::lock_guard lock(recordMutex_);
  auto it = failures_.find(operation);
  if (it == failures_.end()) return std::nullopt;
  BluetoothError error = it->second;
  // The failure is erased once returned, so only the next request of this kind fails.
  failures_.erase(it);
  return error;
}

void FakeBluetoothRadio::accepted(const Write& write) {
  std::lock_guard lock(recordMutex_);
  writes_.push_back(write);
}

}  // namespace kit
