/*
 * A process-wide, replaceable radio that turns reports from the platform side into state changes
 * and delegate calls on CentralManagers and Peripherals. Every report is deferred to the main
 * queue, and there it rechecks that its objects still exist and are in the expected state, since
 * either may have changed since the report. Centrals are held only weakly, so the radio keeps none
 * alive. Peripheral and characteristic state is updated before the delegate is called, so the
 * delegate already reads the new values.
 */
#include "kit/bluetooth/BluetoothRadio.h"

#include <algorithm>
#include <mutex>

#include "kit/foundation/MainQueue.h"
#include "kit/foundation/ServiceSlot.h"

namespace kit {
namespace {

ServiceSlot<BluetoothRadio>& slot() {
  // The slot is given a maker for a plain BluetoothRadio; install swaps in another through the
  // returned ServiceInstall.
  static auto* s = new ServiceSlot<BluetoothRadio>(
      []() -> std::shared_ptr<BluetoothRadio> { return std::make_shared<BluetoothRadio>(); });  // lives for the process
  return *s;
}

}  // namespace

BluetoothRadio& BluetoothRadio::shared() { return slot().current(); }

std::shared_ptr<BluetoothRadio> BluetoothRadio::sharedPtr() { return slot().shared(); }

ServiceInstall BluetoothRadio::install(std::shared_ptr<BluetoothRadio> radio) {
  return slot().install(std::move(radio));
}

// Every report passes through here; async means a delegate is never called inside the reporting
// call.
void BluetoothRadio::onMain(std::function<void()> task) { MainQueue::main().async(std::move(task)); }

std::shared_ptr<CentralManager> BluetoothRadio::makeCentral(std::weak_ptr<CentralManagerDelegate> delegate) {
  auto central = std::make_shared<CentralManager>(CentralManager::Key{}, weak_from_this(), std::move(delegate));
  {
    std::lock_guard lock(centralsMutex_);
    // Expired entries are pruned on each creation, so dead centrals do not pile up.
    std::erase_if(centrals_, [](const auto& c) { return c.expired(); });
    centrals_.push_back(central);
  }
  std::weak_ptr<CentralManager> weak = central;
  std::weak_ptr<BluetoothRadio> self = weak_from_this();
  onMain([weak, self] {
    auto c = weak.lock();
    auto radio = self.lock();
    if (!c || !radio) return;
    c->state_ = radio->state();  // the state when the report runs, after the creator's set-up
    if (auto d = c->delegate()) d->centralManagerDidUpdateState(*c);
  });
  return central;
}

// Only live centrals are returned, as strong pointers in creation order.
std::vector<std::shared_ptr<CentralManager>> BluetoothRadio::centrals() const {
  std::lock_guard lock(centralsMutex_);
  std::vector<std::shared_ptr<CentralManager>> live;
  for (const auto& w : centrals_) {
    if (auto c = w.lock()) live.push_back(std::move(c));
  }
  return live;
}

void BluetoothRadio::reportState() {
  // The centrals of now: one made after this change hears the state in its creation report.
  std::vector<std::weak_ptr<CentralManager>> centrals;
  {
    std::lock_guard lock(centralsMutex_);
    // The list is copied under the lock and delivered later, so a central made after the copy is
    // left out of this report.
    centrals = centrals_;
  }
  const ManagerState state = this->state();
  onMain([centrals, state] {
    for (const auto& weak : centrals) {
      auto c = weak.lock();
      if (!c) continue;
      c->state_ = state;
      // Leaving poweredOn clears scanning before the delegate hears, so a delegate never sees a
      // scan running without power.
      if (state != ManagerState::poweredOn) c->scanning_ = false;
      if (auto d = c->delegate()) d->centralManagerDidUpdateState(*c);
    }
  });
}

void BluetoothRadio::reportAdvertisement(const std::shared_ptr<Peripheral>& peripheral, const AdvertisementData& data,
                                         int rssi) {
  std::weak_ptr<BluetoothRadio> self = weak_from_this();
  onMain([self, peripheral, data, rssi] {
    auto radio = self.lock();
    if (!radio) return;
    // The advertised local name only fills a peripheral that has no name; an existing name is
    // kept.
    if (data.localName && !peripheral->name()) peripheral->setName(data.localName);
    for (const auto& c : radio->centrals()) {
      // Only centrals that accept this advertisement are told of it.
      if (!c->acceptAdvertisement(*peripheral, data)) continue;
      if (auto d = c->delegate()) d->centralManagerDidDiscoverPeripheral(*c, peripheral, data, rssi);
    }
  });
}

void BluetoothRadio::reportConnected(const std::shared_ptr<Peripheral>& peripheral) {
  onMain([peripheral] {
    if (peripheral->state() != PeripheralState::connecting) return;  // cancelled meanwhile
    peripheral->setState(PeripheralState::connected);
    // If the owning central is gone, the peripheral is still marked connected, but no one is told.
    auto c = peripheral->central_.lock();
    if (!c) return;
    if (auto d = c->delegate()) d->centralManagerDidConnectPeripheral(*c, peripheral);
  });
}

void BluetoothRadio::reportConnectFailed(const std::shared_ptr<Peripheral>& peripheral, const Error& error) {
  onMain([peripheral, error] {
    // A failed connect resets the peripheral whatever its state.
    peripheral->resetAfterDisconnect();
    auto c = peripheral->central_.lock();
    if (!c) return;
    if (auto d = c->delegate()) d->centralManagerDidFailToConnectPeripheral(*c, peripheral, error);
  });
}

void BluetoothRadio::reportDisconnected(const std::shared_ptr<Peripheral>& peripheral, const Error& error) {
  onMain([peripheral, error] {
    // A second disconnect report for an already disconnected peripheral is dropped, so the
    // delegate hears at most once.
    if (peripheral->state() == PeripheralState::disconnected) return;
    peripheral->resetAfterDisconnect();
    auto c = peripheral->central_.lock();
    if (!c) return;
    if (auto d = c->delegate()) d->centralManagerDidDisconnectPeripheral(*c, peripheral, error);
  });
}

void BluetoothRadio::reportLost(const std::shared_ptr<Peripheral>& peripheral) {
  // A lost peripheral is reset without any delegate call.
  onMain([peripheral] { peripheral->resetAfterDisconnect(); });
}

void BluetoothRadio::reportServices(const std::shared_ptr<Peripheral>& peripheral, std::vector<BluetoothUUID> services,
                                    const Error& error) {
  onMain([peripheral, services = std::move(services), error] {
    // Service reports for a peripheral that is no longer connected are dropped.
    if (peripheral->state() != PeripheralState::connected) return;
    // On error nothing is applied, but the delegate is still called with the error.
    if (!error) peripheral->applyServices(services);
    if (auto d = peripheral->delegate()) d->peripheralDidDiscoverServices(*peripheral, error);
  });
}

void BluetoothRadio::reportCharacteristics(const std::shared_ptr<Peripheral>& peripheral, BluetoothUUID service,
                                           std::vector<CharacteristicDescription> found, const Error& error) {
  onMain([peripheral, service, found = std::move(found), error] {
    if (peripheral->state() != PeripheralState::connected) return;
    auto s = peripheral->service(service);
    // A report for a service the peripheral does not list is dropped without a callback.
    if (!s) return;
    if (!error) peripheral->applyCharacteristics(service, found);
    if (auto d = peripheral->delegate()) d->peripheralDidDiscoverCharacteristicsForService(*peripheral, *s, error);
  });
}

void BluetoothRadio::reportValue(const std::shared_ptr<Peripheral>& peripheral, BluetoothUUID service,
                                 BluetoothUUID characteristic, Data value, const Error& error) {
  onMain([peripheral, service, characteristic, value = std::move(value), error] {
    if (peripheral->state() != PeripheralState::connected) return;
    auto c = peripheral->find(service, characteristic);
    if (!c) return;
    // On error the characteristic keeps its previous value.
    if (!error) c->value_ = value;
    if (auto d = peripheral->delegate()) d->peripheralDidUpdateValueForCharacteristic(*peripheral, *c, error);
  });
}

void BluetoothRadio::reportNotificationState(const std::shared_ptr<Peripheral>& peripheral, BluetoothUUID service,
                                             BluetoothUUID characteristic, bool notifying, const Error& error) {
  onMain([peripheral, service, characteristic, notifying, error] {
    if (peripheral->state() != PeripheralState::connected) return;
    auto c = peripheral->find(service, characteristic);
    if (!c) return;
    // On error the notifying flag keeps its previous value.
    if (!error) c->notifying_ = notifying;
    if (auto d = peripheral->delegate()) {
      d->peripheralDidUpdateNotificationStateForCharacteristic(*peripheral, *c, error);
    }
  });
}

void BluetoothRadio::reportWrite(const std::shared_ptr<Peripheral>& peripheral, BluetoothUUID service,
                                 BluetoothUUID characteristic, const Error& error) {
  onMain([peripheral, service, characteristic, error] {
    if (peripheral->state() != PeripheralState::connected) return;
    auto c = peripheral->find(service, characteristic);
    if (!c) return;
    // A write report changes no state; it only tells the delegate.
    if (auto d = peripheral->delegate()) d->peripheralDidWriteValueForCharacteristic(*peripheral, *c, error);
  });
}

}  // namespace kit
