/*
 * A scripted radio for tests. Each device is a SimulatedDevice script keyed by identifier, paired
 * with one Peripheral, a connect answer and a map of subscribed characteristics. Kit requests
 * arrive through the radio overrides. Each one describes itself to requested(), checks the script
 * and any injectedFailure, and reports its answer at once. Test methods such as advertise, notify,
 * disconnect and setState push events that start on the device side. Every method works on
 * devices_ and state_ under mutex_, copies out what it needs, and calls the report helpers only
 * after releasing the lock.
 */
#include "kit/bluetooth/SimulatedBluetoothRadio.h"

#include <algorithm>

namespace kit {
namespace {

std::string join(const std::vector<BluetoothUUID>& uuids) {
  // join({}) gives "any"; join({180A, 180D}) gives "180A,180D".
  if (uuids.empty()) return "any";
  std::string text;
  for (const auto& u : uuids) {
    if (!text.empty()) text += ',';
    text += u.uuidString();
  }
  return text;
}

bool wanted(const std::vector<BluetoothUUID>& filter, const BluetoothUUID& uuid) {
  // An empty filter wants everything, matching the kit's rule that an empty list asks for all.
  return filter.empty() || std::ranges::find(filter, uuid) != filter.end();
}

}  // namespace

ManagerState SimulatedBluetoothRadio::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void SimulatedBluetoothRadio::setState(ManagerState state) {
  std::vector<std::shared_ptr<Peripheral>> lost;
  {
    std::lock_guard lock(mutex_);
    // Setting the current state again reports nothing.
    if (state_ == state) return;
    state_ = state;
    if (state != ManagerState::poweredOn) {
      for (auto& [id, d] : devices_) {
        // Leaving poweredOn drops every subscription. Each peripheral not already disconnected is
        // reported lost, and only then is the new state reported.
        d.subscribed.clear();
        if (d.peripheral->state() != PeripheralState::disconnected) lost.push_back(d.peripheral);
      }
    }
  }
  for (const auto& p : lost) reportLost(p);
  reportState();
}

// Takes no lock: every caller shown holds mutex_ while it uses the returned pointer.
SimulatedBluetoothRadio::Device* SimulatedBluetoothRadio::device(const std::string& identifier) {
  auto it = devices_.find(identifier);
  return it == devices_.end() ? nullptr : &it->second;
}

const SimulatedBluetoothRadio::Device* SimulatedBluetoothRadio::device(const std::string& identifier) const {
  auto it = devices_.find(identifier);
  return it == devices_.end() ? nullptr : &it->second;
}

std::pair<const SimulatedService*, SimulatedCharacteristic*> SimulatedBluetoothRadio::lookup(
    Device& d, const BluetoothUUID& uuid) {
  for (auto& s : d.script.services) {
    for (auto& c : s.characteristics) {
      // The first match across all services wins, so a characteristic UUID used in two services
      // resolves to the earlier service.
      if (c.uuid == uuid) return {&s, &c};
    }
  }
  return {nullptr, nullptr};
}

std::shared_ptr<Peripheral> SimulatedBluetoothRadio::addDevice(SimulatedDevice script) {
  std::lock_guard lock(mutex_);
  auto& d = devices_[script.identifier];
  // Adding a known identifier again keeps its Peripheral, connect answer and subscriptions, and
  // replaces only the script. The Peripheral keeps the name it was made with.
  if (!d.peripheral) d.peripheral = std::make_shared<Peripheral>(script.identifier, script.name, weak_from_this());
  d.script = std::move(script);
  return d.peripheral;
}

std::shared_ptr<Peripheral> SimulatedBluetoothRadio::peripheral(const std::string& identifier) const {
  std::lock_guard lock(mutex_);
  const Device* d = device(identifier);
  return d ? d->peripheral : nullptr;
}

void SimulatedBluetoothRadio::advertise(const std::string& identifier, int rssi,
                                        std::optional<AdvertisementData> data) {
  std::shared_ptr<Peripheral> p;
  AdvertisementData advertised;
  {
    std::lock_guard lock(mutex_);
    Device* d = device(identifier);
    // Unknown devices, and any state other than poweredOn, advertise nothing.
    if (!d || state_ != ManagerState::poweredOn) return;
    p = d->peripheral;
    if (data) {
      // Explicit data is sent as given. Otherwise the advertisement is the script's name plus its
      // services' UUIDs in script order.
      advertised = *data;
    } else {
      advertised.localName = d->script.name;
      for (const auto& s : d->script.services) advertised.serviceUUIDs.push_back(s.uuid);
    }
  }
  reportAdvertisement(p, advertised, rssi);
}

void SimulatedBluetoothRadio::setConnectAnswer(const std::string& identifier, ConnectAnswer answer) {
  std::lock_guard lock(mutex_);
  if (Device* d = device(identifier)) d->answer = answer;
}

void SimulatedBluetoothRadio::completeConnection(const std::string& identifier) {
  // Reports regardless of the peripheral's or the radio's state.
  if (auto p = peripheral(identifier)) reportConnected(p);
}

void SimulatedBluetoothRadio::failConnection(const std::string& identifier, BluetoothError error) {
  if (auto p = peripheral(identifier)) reportConnectFailed(p, error);
}

void SimulatedBluetoothRadio::disconnect(const std::string& identifier, std::optional<BluetoothError> error) {
  std::shared_ptr<Peripheral> p;
  {
    std::lock_guard lock(mutex_);
    Device* d = device(identifier);
    if (!d) return;
    // Subscriptions end with the link, so a later notify returns false until setNotifyValue is
    // called again.
    d->subscribed.clear();
    p = d->peripheral;
  }
  // A null error reports a disconnect without an error.
  reportDisconnected(p, error);
}

void SimulatedBluetoothRadio::setValue(const std::string& identifier, const BluetoothUUID& characteristic, Data value) {
  std::lock_guard lock(mutex_);
  Device* d = device(identifier);
  if (!d) return;
  // Changes only the stored value and makes no report, but a later readValue answers with it. An
  // unknown characteristic is ignored.
  if (auto [s, c] = lookup(*d, characteristic); c) c->value = std::move(value);
}

bool SimulatedBluetoothRadio::notify(const std::string& identifier, const BluetoothUUID& characteristic, Data value) {
  std::shared_ptr<Peripheral> p;
  BluetoothUUID service;
  {
    std::lock_guard lock(mutex_);
    Device* d = device(identifier);
    // operator[] adds a false entry for a characteristic never subscribed, so the check returns
    // false for it too.
    if (!d || !d->subscribed[characteristic]) return false;
    auto [s, c] = lookup(*d, characteristic);
    if (!c) return false;
    // The notified value also becomes what later reads return.
    c->value = value;
    service = s->uuid;
    p = d->peripheral;
  }
  reportValue(p, service, characteristic, std::move(value), std::nullopt);
  return true;
}

bool SimulatedBluetoothRadio::isSubscribed(const std::string& identifier, const BluetoothUUID& characteristic) const {
  std::lock_guard lock(mutex_);
  const Device* d = device(identifier);
  if (!d) return false;
  // Uses find instead of operator[], so this const check adds no entry.
  auto it = d->subscribed.find(characteristic);
  return it != d->subscribed.end() && it->second;
}

void SimulatedBluetoothRadio::startScan(CentralManager& central) {
  std::lock_guard lock(mutex_);
  // Only records the request; advertisements come from advertise(). With no filter and duplicates
  // allowed, the text is "scan any duplicates".
  requested("scan " + join(central.scanServices()) + (central.scanOptions().allowDuplicates ? " duplicates" : ""));
}

void SimulatedBluetoothRadio::stopScan(CentralManager&) {
  std::lock_guard lock(mutex_);
  requested("stop scan");
}

void SimulatedBluetoothRadio::connect(CentralManager&, Peripheral& peripheral) {
  ConnectAnswer answer;
  std::shared_ptr<Peripheral> p;
  {
    std::lock_guard lock(mutex_);
    requested("connect " + peripheral.identifier());
    Device* d = device(peripheral.identifier());
    if (!d) return;
    answer = d->answer;
    p = d->peripheral;
  }
  // accept and fail are answered at once. Any other answer reports nothing, leaving the peripheral
  // connecting until completeConnection or failConnection is called.
  if (answer == ConnectAnswer::accept) reportConnected(p);
  if (answer == ConnectAnswer::fail) {
    reportConnectFailed(p, BluetoothError{BluetoothError::Code::connectionFailed, "Failed to connect"});
  }
}

void SimulatedBluetoothRadio::cancelConnection(CentralManager&, Peripheral& peripheral) {
  std::shared_ptr<Peripheral> p;
  {
    std::lock_guard lock(mutex_);
    requested("cancel " + peripheral.identifier());
    Device* d = device(peripheral.identifier());
    if (!d) return;
    // For a known device, cancelling ends its subscriptions and reports a disconnect without an
    // error.
    d->subscribed.clear();
    p = d->peripheral;
  }
  reportDisconnected(p, std::nullopt);
}

void SimulatedBluetoothRadio::discoverServices(Peripheral& peripheral, const std::vector<BluetoothUUID>& filter) {
  std::vector<BluetoothUUID> found;
  std::optional<BluetoothError> error;
  std::shared_ptr<Peripheral> p;
  {
    std::lock_guard lock(mutex_);
    requested("discover services " + peripheral.identifier() + " " + join(filter));
    Device* d = device(peripheral.identifier());
    if (!d) return;
    p = d->peripheral;
    error = injectedFailure(Operation::discoverServices);
    for (const auto& s : d->script.services) {
      if (wanted(filter, s.uuid)) found.push_back(s.uuid);
    }
  }
  // An injected failure reports an empty list, even when the script has matching services.
  reportServices(p, error ? std::vector<BluetoothUUID>{} : found, error);
}

void SimulatedBluetoothRadio::discoverCharacteristics(Peripheral& peripheral, Service& service,
                                                      const std::vector<BluetoothUUID>& filter) {
  std::vector<CharacteristicDescription> found;
  std::optional<BluetoothError> error;
  std::shared_ptr<Peripheral> p;
  {
    std::lock_guard lock(mutex_);
    requested("discover characteristics " + peripheral.identifier() + " " + service.uuid().uuidString() + " " +
              join(filter));
    Device* d = device(peripheral.identifier());
    if (!d) return;
    p = d->peripheral;
    error = injectedFailure(Operation::discoverCharacteristics);
    for (const auto& s : d->script.services) {
      // Only the requested service is searched; an unknown service gives an empty list with no
      // error.
      if (s.uuid != service.uuid()) continue;
      for (const auto& c : s.characteristics) {
        if (wanted(filter, c.uuid)) found.push_back({c.uuid, c.properties});
      }
    }
  }
  reportCharacteristics(p, service.uuid(), error ? std::vector<CharacteristicDescription>{} : found, error);
}

void SimulatedBluetoothRadio::readValue(Peripheral& peripheral, Characteristic& characteristic) {
  Data value;
  std::optional<BluetoothError> error;
  BluetoothUUID service;
  std::shared_ptr<Peripheral> p;
  {
    std::lock_guard lock(mutex_);
    requested("read " + peripheral.identifier() + " " + characteristic.uuid().uuidString());
    Device* d = device(peripheral.identifier());
    if (!d) return;
    p = d->peripheral;
    auto [s, c] = lookup(*d, characteristic.uuid());
    // A characteristic missing from the script gets no answer at all.
    if (!c) return;
    service = s->uuid;
    error = injectedFailure(Operation::read);
    // An injected failure takes precedence over the permission check.
    if (!error && !(c->properties & characteristicRead)) {
      error = BluetoothError{BluetoothError::Code::readNotPermitted, "Reading is not permitted"};
    }
    // On any error the value stays empty, and reportValue does not keep it.
    if (!error) value = c->value;
  }
  reportValue(p, service, characteristic.uuid(), std::move(value), error);
}

void SimulatedBluetoothRadio::writeValue(Peripheral& peripheral, Characteristic& characteristic, const Data& data,
                                         WriteType type) {
  const bool withResponse = type == WriteType::withResponse;
  std::optional<BluetoothError> error;
  BluetoothUUID service;
  std::shared_ptr<Peripheral> p;
  {
    std::lock_guard lock(mutex_);
    requested("write " + peripheral.identifier() + " " + characteristic.uuid().uuidString() + " " +
              std::to_string(data.size()) + " bytes " + (withResponse ? "with response" : "without response"));
    Device* d = device(peripheral.identifier());
    if (!d) return;
    p = d->peripheral;
    auto [s, c] = lookup(*d, characteristic.uuid());
    if (!c) return;
    service = s->uuid;
    error = injectedFailure(Operation::write);
    // A write with response needs characteristicWrite, and one without needs
    // characteristicWriteWithoutResponse; each type has its own size limit.
    const unsigned needed = withResponse ? characteristicWrite : characteristicWriteWithoutResponse;
    const size_t limit = withResponse ? d->script.maxWriteWithResponse : d->script.maxWriteWithoutResponse;
    if (!error && !(c->properties & needed)) {
      error = BluetoothError{BluetoothError::Code::writeNotPermitted, "Writing is not permitted"};
    }
    // With maxWriteWithoutResponse 20, a 21-byte write without response fails here, since 21 > 20.
    if (!error && data.size() > limit) {
      error = BluetoothError{BluetoothError::Code::invalidAttributeValueLength, "The value's length is invalid"};
    }
    // Only writes that pass every check reach accepted().
    if (!error) accepted(Write{peripheral.identifier(), characteristic.uuid(), data, type});
  }
  // Writes without response get no report, so a failed check on one is never seen by the delegate.
  if (withResponse) reportWrite(p, service, characteristic.uuid(), error);
}

void SimulatedBluetoothRadio::setNotifyValue(Peripheral& peripheral, Characteristic& characteristic, bool enabled) {
  std::optional<BluetoothError> error;
  BluetoothUUID service;
  std::shared_ptr<Peripheral> p;
  {
    std::lock_guard lock(mutex_);
    requested(std::string("notify ") + (enabled ? "on " : "off ") + peripheral.identifier() + " " +
              characteristic.uuid().uuidString());
    Device* d = device(peripheral.identifier());
    if (!d) return;
    p = d->peripheral;
    auto [s, c] = lookup(*d, characteristic.uuid());
    if (!c) return;
    service = s->uuid;
    error = injectedFailure(Operation::setNotify);
    // Either notify or indicate permits subscribing.
    if (!error && !(c->properties & (characteristicNotify | characteristicIndicate))) {
      error = BluetoothError{BluetoothError::Code::notifyNotSupported, "The characteristic does not notify"};
    }
    // The subscription changes only on success; disabling stores false rather than removing the
    // entry.
    if (!error) d->subscribed[characteristic.uuid()] = enabled;
  }
  // The report carries the state asked for, even when error is set.
  reportNotificationState(p, service, characteristic.uuid(), enabled, error);
}

size_t SimulatedBluetoothRadio::maximumWriteValueLength(const Peripheral& peripheral, WriteType type) const {
  std::lock_guard lock(mutex_);
  const Device* d = device(peripheral.identifier());
  if (!d) return 0;
  // Unknown devices give 0. Otherwise this is the script's limit for the type, the same limit
  // writeValue enforces.
  return type == WriteType::withResponse ? d->script.maxWriteWithResponse : d->script.maxWriteWithoutResponse;
}

}  // namespace kit
