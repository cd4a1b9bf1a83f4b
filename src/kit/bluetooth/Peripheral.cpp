/*
 * Implements a peripheral's requests and the changes radios apply to it. Each request must pass
 * usable(), which needs the connected state and a live radio, and then goes to the radio. The
 * radio's report helpers feed answers back through the private setName, setState, applyServices,
 * applyCharacteristics, find and resetAfterDisconnect. The state is atomic and is read without a
 * lock, while mutex_ guards the name, the delegate and the service list.
 */
#include "kit/bluetooth/Peripheral.h"

#include <algorithm>

#include "kit/bluetooth/BluetoothRadio.h"
#include "kit/foundation/Console.h"

namespace kit {

Peripheral::Peripheral(std::string identifier, std::optional<std::string> name, std::weak_ptr<BluetoothRadio> radio)
    : identifier_(std::move(identifier)), radio_(std::move(radio)), name_(std::move(name)) {}

std::optional<std::string> Peripheral::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void Peripheral::setName(std::optional<std::string> name) {
  std::lock_guard lock(mutex_);
  name_ = std::move(name);
}

void Peripheral::setDelegate(std::weak_ptr<PeripheralDelegate> d) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(d);
}

std::shared_ptr<PeripheralDelegate> Peripheral::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

std::vector<std::shared_ptr<Service>> Peripheral::services() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, so the caller can iterate it while reports change
  // services_.
  return services_;
}

std::shared_ptr<Service> Peripheral::service(const BluetoothUUID& uuid) const {
  std::lock_guard lock(mutex_);
  for (const auto& s : services_) {
    if (s->uuid() == uuid) return s;
  }
  return nullptr;
}

bool Peripheral::usable(const char* what) const {
  // Both conditions are needed: a connected state whose radio is gone also counts as misuse.
  if (state() == PeripheralState::connected && radio()) return true;
  console(std::string("Bluetooth API misuse: ") + what + " on a peripheral that is not connected");
  return false;
}

void Peripheral::discoverServices(const std::vector<BluetoothUUID>& services) {
  if (!usable("discoverServices")) return;
  radio()->discoverServices(*this, services);
}

void Peripheral::discoverCharacteristics(const std::vector<BluetoothUUID>& characteristics,
                                         const std::shared_ptr<Service>& service) {
  // A null service or characteristic is dropped before usable(), so it gets no warning; the
  // requests below follow the same rule.
  if (!service || !usable("discoverCharacteristics")) return;
  radio()->discoverCharacteristics(*this, *service, characteristics);
}

void Peripheral::readValue(const std::shared_ptr<Characteristic>& characteristic) {
  if (!characteristic || !usable("readValue")) return;
  radio()->readValue(*this, *characteristic);
}

void Peripheral::writeValue(const Data& data, const std::shared_ptr<Characteristic>& characteristic, WriteType type) {
  if (!characteristic || !usable("writeValue")) return;
  radio()->writeValue(*this, *characteristic, data, type);
}

void Peripheral::setNotifyValue(bool enabled, const std::shared_ptr<Characteristic>& characteristic) {
  if (!characteristic || !usable("setNotifyValue")) return;
  radio()->setNotifyValue(*this, *characteristic, enabled);
}

size_t Peripheral::maximumWriteValueLength(WriteType type) const {
  auto r = radio();
  // Zero when the radio is gone.
  return r ? r->maximumWriteValueLength(*this, type) : 0;
}

void Peripheral::resetAfterDisconnect() {
  // The state is atomic, so it is stored before the lock is taken.
  state_.store(PeripheralState::disconnected);
  std::lock_guard lock(mutex_);
  services_.clear();  // handles are void after a disconnect: the next connection discovers again
}

void Peripheral::applyServices(const std::vector<BluetoothUUID>& services) {
  std::lock_guard lock(mutex_);
  for (const auto& uuid : services) {
    // Duplicates are skipped by UUID. With 180A known, a report of {180A, 180F} appends only 180F,
    // and the existing Service objects keep their characteristics.
    const bool known = std::ranges::any_of(services_, [&](const auto& s) { return s->uuid() == uuid; });
    // Every service made here is marked primary.
    if (!known) services_.push_back(std::make_shared<Service>(uuid, true, weak_from_this()));
  }
}

void Peripheral::applyCharacteristics(const BluetoothUUID& serviceUUID,
                                      const std::vector<CharacteristicDescription>& found) {
  std::lock_guard lock(mutex_);
  for (const auto& s : services_) {
    // Only the first service with this UUID is filled; if there is none, the report changes
    // nothing.
    if (s->uuid() != serviceUUID) continue;
    for (const auto& d : found) {
      // Known characteristics keep their objects, values and notify state.
      if (!s->characteristic(d.uuid))
        s->characteristics_.push_back(std::make_shared<Characteristic>(d.uuid, d.properties, s));
    }
    return;
  }
}

std::shared_ptr<Characteristic> Peripheral::find(const BluetoothUUID& serviceUUID,
                                                 const BluetoothUUID& characteristicUUID) const {
  std::lock_guard lock(mutex_);
  for (const auto& s : services_) {
    // Returns null when either the service or the characteristic is unknown, including after
    // resetAfterDisconnect has cleared the services.
    if (s->uuid() == serviceUUID) return s->characteristic(characteristicUUID);
  }
  return nullptr;
}

}  // namespace kit
