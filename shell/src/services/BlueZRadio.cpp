/*
 * BlueZRadio hands each kit request to BlueZBridge::onQt, so every D-Bus call and every signal is
 * handled on the Qt thread, and the bridge's answers come back to kit as BlueZRadio report calls.
 * The bridge reads BlueZ's object tree with GetManagedObjects, takes the first object offering
 * Adapter1 as the adapter, and turns Device1 objects into kit peripherals keyed by object path.
 * Service and characteristic discovery record object paths in maps keyed by peripheral identifier
 * and UUIDs, and reads, writes and notification calls look their paths up there, so discovery has
 * to come first. Writes to one characteristic are queued and sent one after another.
 */
#include "services/BlueZRadio.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <deque>
#include <mutex>

#include "kit/foundation/Console.h"

using ManagedObjects = QMap<QDBusObjectPath, QMap<QString, QVariantMap>>;
// Declared so that QDBusReply and qdbus_cast can carry the GetManagedObjects answer: object path
// to interface name to property map.
Q_DECLARE_METATYPE(ManagedObjects)

namespace shell {
namespace {

const QString kService = QStringLiteral("org.bluez");
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kGattService = QStringLiteral("org.bluez.GattService1");
const QString kGattCharacteristic = QStringLiteral("org.bluez.GattCharacteristic1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");

// The UUID property arrives as a string and is handed to kit::BluetoothUUID as text.
kit::BluetoothUUID uuidOf(const QVariant& value) { return kit::BluetoothUUID(value.toString().toStdString()); }

// Maps BlueZ's Flags strings onto kit's property bits, and any other string adds nothing. For
// example, ["read", "notify"] gives characteristicRead | characteristicNotify.
unsigned propertiesOf(const QStringList& flags) {
  unsigned properties = 0;
  if (flags.contains("broadcast")) properties |= kit::characteristicBroadcast;
  if (flags.contains("read")) properties |= kit::characteristicRead;
  if (flags.contains("write-without-response")) properties |= kit::characteristicWriteWithoutResponse;
  if (flags.contains("write")) properties |= kit::characteristicWrite;
  if (flags.contains("notify")) properties |= kit::characteristicNotify;
  if (flags.contains("indicate")) properties |= kit::characteristicIndicate;
  return properties;
}

// Keeps the D-Bus error's name and message together as "name: message", under the code the caller
// picks for the operation that failed.
kit::BluetoothError errorOf(const QDBusError& error, kit::BluetoothError::Code code) {
  return {code, (error.name() + ": " + error.message()).toStdString()};
}

}  // namespace

// The Qt side: lives on the Qt thread, makes every call and hears every signal.
class BlueZBridge : public QObject {
  Q_OBJECT

 public:
  // Registers the D-Bus types before the first GetManagedObjects reply has to be read. It then
  // finds the adapter at once with a blocking call, and subscribes to PropertiesChanged from any
  // org.bluez object and to InterfacesAdded on the root object manager.
  BlueZBridge(BlueZRadio& radio, QDBusConnection bus) : radio_(radio), bus_(std::move(bus)) {
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    qDBusRegisterMetaType<ManagedObjects>();
    refreshAdapter();
    bus_.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QDBusMessage)));
    bus_.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"), this,
                 SLOT(interfacesAdded(QDBusMessage)));
  }

  // Runs `task` on the Qt thread (at once when already there).
  void onQt(std::function<void()> task) {
    // Compared with the thread the bridge was made on. From that thread the task runs at once and
    // in order; from any other thread it is queued to that thread's event loop and runs later.
    if (QThread::currentThread() == thread()) {
      task();
    } else {
      QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
    }
  }

  // Blocks up to 5000 ms for BlueZ's whole object tree. When there is no answer it logs and
  // returns an empty map, which callers then see as no adapter, no devices and no GATT objects.
  ManagedObjects managedObjects() {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, "/", kObjectManager, "GetManagedObjects");
    QDBusReply<ManagedObjects> reply = bus_.call(call, QDBus::Block, 5000);
    if (!reply.isValid()) kit::console("Bluetooth LE: BlueZ does not answer: " + reply.error().message().toStdString());
    return reply.isValid() ? reply.value() : ManagedObjects();
  }

  // Clears the adapter first, so a failed lookup leaves no stale path. The first object in the
  // map's order that offers Adapter1 wins, and its Powered property seeds powered_.
  void refreshAdapter() {
    adapter_.clear();
    powered_ = false;
    const auto objects = managedObjects();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      if (!it.value().contains(kAdapter)) continue;
      adapter_ = it.key().path();
      powered_ = it.value()[kAdapter].value("Powered").toBool();
      break;
    }
    if (adapter_.isEmpty()) kit::console("Bluetooth LE: no Bluetooth adapter (BlueZ answers with none)");
  }

  // Returns the one kit::Peripheral for an object path, making it on first sight with the device's
  // Name when it has one. Later sightings keep the first object and its name.
  std::shared_ptr<kit::Peripheral> peripheralFor(const QString& path, const QVariantMap& device) {
    std::lock_guard lock(mutex_);
    auto& p = peripherals_[path.toStdString()];
    if (!p) {
      std::optional<std::string> name;
      if (device.contains("Name")) name = device.value("Name").toString().toStdString();
      p = std::make_shared<kit::Peripheral>(path.toStdString(), name, radio_.weak_from_this());
    }
    return p;
  }
  // Looks the path up without creating anything, so signals about devices never advertised give
  // nullptr.
  std::shared_ptr<kit::Peripheral> known(const QString& path) {
    std::lock_guard lock(mutex_);
    auto it = peripherals_.find(path.toStdString());
    return it == peripherals_.end() ? nullptr : it->second;
  }

  // Reports only while scanning and only for devices whose properties include RSSI. Each call
  // reports again, so every RSSI change becomes another advertisement.
  void advertise(const QString& path, const QVariantMap& device) {
    if (!scanning_ || !device.contains("RSSI")) return;
    auto p = peripheralFor(path, device);
    kit::AdvertisementData data;
    if (device.contains("Name")) data.localName = device.value("Name").toString().toStdString();
    for (const auto& uuid : device.value("UUIDs").toStringList()) data.serviceUUIDs.emplace_back(uuid.toStdString());
    radio_.reportAdvertisement(p, data, device.value("RSSI").toInt());
  }

  // Without an adapter the request is dropped. scanning_ is set before BlueZ answers, so RSSI
  // signals arriving meanwhile are already reported. The answer to the filter call is ignored.
  void startScan() {
    if (adapter_.isEmpty()) return;
    scanning_ = true;
    QVariantMap filter{{"Transport", "le"}, {"DuplicateData", true}};
    call(adapter_, kAdapter, "SetDiscoveryFilter", {filter}, [](const QDBusMessage&) {});
    // Once StartDiscovery answers (even with an error, which is only logged), every device BlueZ
    // already holds under this adapter is advertised once. Otherwise such a device would appear
    // only on its next RSSI change.
    call(adapter_, kAdapter, "StartDiscovery", {}, [this](const QDBusMessage& reply) {
      if (reply.type() == QDBusMessage::ErrorMessage)
        kit::console("Bluetooth LE: scan refused: " + reply.errorMessage().toStdString());
      const auto objects = managedObjects();
      for (auto it = objects.begin(); it != objects.end(); ++it) {
        // The adapter_ + "/" prefix keeps to this adapter's devices: with adapter /org/bluez/hci0
        // it takes /org/bluez/hci0/dev_… but not /org/bluez/hci01/dev_….
        if (it.value().contains(kDevice) && it.key().path().startsWith(adapter_ + "/"))
          advertise(it.key().path(), it.value()[kDevice]);
      }
    });
  }
  // A second stop, or a stop with no scan running, sends nothing.
  void stopScan() {
    if (!scanning_) return;
    scanning_ = false;
    call(adapter_, kAdapter, "StopDiscovery", {}, [](const QDBusMessage&) {});
  }

  // An asynchronous call whose answer (reply or error) goes to `done` on the Qt thread.
  void call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments,
            std::function<void(const QDBusMessage&)> done) {
    // The watcher is parented to the bridge and deleted after its answer. The call times out after
    // 30000 ms, and done then gets the error reply.
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, 30000), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
      done(watcher->reply());
      watcher->deleteLater();
    });
  }

  // Where each discovered characteristic lives: kit peripheral + uuid -> object path.
  std::string key(const kit::Peripheral& p, const kit::BluetoothUUID& service, const kit::BluetoothUUID& c) {
    // Joins the three parts with '|' as identifier|service|characteristic. discoverCharacteristics
    // writes characteristicPaths_ under this key, and reads, writes and notify calls look it up.
    return p.identifier() + "|" + service.uuidString() + "|" + c.uuidString();
  }

  // BlueZ makes a device's GATT objects only once it has resolved its services; until then
  // the discovery waits for ServicesResolved.
  void discoverServices(std::shared_ptr<kit::Peripheral> p, std::vector<kit::BluetoothUUID> wanted) {
    // ServicesResolved is checked with a blocking GetAll. If it is false, or BlueZ does not
    // answer, the request waits in waitingForServices_ under the device path. propertiesChanged
    // runs it again when ServicesResolved turns true, or drops it on a disconnect.
    const QString device = QString::fromStdString(p->identifier());
    if (!deviceProperties(device).value("ServicesResolved").toBool()) {
      waitingForServices_[device].push_back({std::move(p), std::move(wanted)});
      return;
    }
    std::vector<kit::BluetoothUUID> found;
    const auto objects = managedObjects();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      if (!it.value().contains(kGattService) || !it.key().path().startsWith(device + "/")) continue;
      const auto uuid = uuidOf(it.value()[kGattService].value("UUID"));
      // An empty wanted list takes every service of the device.
      if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), uuid) == wanted.end()) continue;
      // The service's object path is kept under identifier|uuid for discoverCharacteristics to
      // find.
      servicePaths_[p->identifier() + "|" + uuid.uuidString()] = it.key().path();
      found.push_back(uuid);
    }
    // Reported without an error even when nothing matched and found is empty.
    radio_.reportServices(p, found, std::nullopt);
  }

  void discoverCharacteristics(std::shared_ptr<kit::Peripheral> p, kit::BluetoothUUID service,
                               std::vector<kit::BluetoothUUID> wanted) {
    const QString servicePath = servicePaths_[p->identifier() + "|" + service.uuidString()];
    std::vector<kit::CharacteristicDescription> found;
    const auto objects = managedObjects();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      if (!it.value().contains(kGattCharacteristic)) continue;
      const auto& c = it.value()[kGattCharacteristic];
      // A characteristic belongs to the service whose object path its Service property names.
      if (c.value("Service").value<QDBusObjectPath>().path() != servicePath) continue;
      const auto uuid = uuidOf(c.value("UUID"));
      if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), uuid) == wanted.end()) continue;
      characteristicPaths_[key(*p, service, uuid)] = it.key().path();
      // owners_ maps the path back, so a notified Value can be reported against its peripheral and
      // UUIDs.
      owners_[it.key().path()] = {p->identifier(), service, uuid};
      // The last characteristic seen with an MTU property sets mtu_, which maximumWriteValueLength
      // reads.
      if (c.contains("MTU")) mtu_ = c.value("MTU").toUInt();
      found.push_back({uuid, propertiesOf(c.value("Flags").toStringList())});
    }
    radio_.reportCharacteristics(p, service, found, std::nullopt);
  }

  // What a characteristic's object path belongs to, so a Value change can be turned into a kit
  // report.
  struct Owner {
    std::string peripheral;
    kit::BluetoothUUID service;
    kit::BluetoothUUID characteristic;
  };

  // One queued write. confirmed is true for withResponse writes, which are sent as type "request"
  // and reported when answered. Unconfirmed writes are sent as "command" and never reported.
  struct Write {
    std::shared_ptr<kit::Peripheral> peripheral;
    kit::BluetoothUUID service;
    kit::BluetoothUUID characteristic;
    QByteArray bytes;
    bool confirmed = false;
  };

  // BlueZ refuses a write to a characteristic while the previous one is pending ("InProgress"),
  // so a characteristic's writes go one at a time, each after the previous one's answer.
  void write(const QString& path, Write w) {
    // Only the write that makes the queue one long is sent at once; later ones wait for
    // sendNextWrite after each answer. For example, with three writes queued quickly, the first is
    // sent now, the second after the first's answer, and the third after the second's.
    auto& queue = writes_[path];
    queue.push_back(std::move(w));
    if (queue.size() == 1) sendNextWrite(path);
  }

  void sendNextWrite(const QString& path) {
    auto& queue = writes_[path];
    if (queue.empty()) return;
    const Write& next = queue.front();
    QVariantMap options{{"type", next.confirmed ? "request" : "command"}};
    // On success only the front write is removed. On an error the whole queue is emptied and each
    // confirmed write in it is reported with that same error, so the later pieces are never sent.
    call(path, kGattCharacteristic, "WriteValue", {next.bytes, options}, [this, path](const QDBusMessage& reply) {
      auto& pending = writes_[path];
      if (pending.empty()) return;
      std::optional<kit::BluetoothError> error;
      if (reply.type() == QDBusMessage::ErrorMessage) {
        error = errorOf(QDBusError(reply), kit::BluetoothError::Code::writeNotPermitted);
      }
      // After a failed piece the rest of what waits would reach the printer without it.
      std::deque<Write> answered;
      if (error) {
        answered.swap(pending);
      } else {
        answered.push_back(std::move(pending.front()));
        pending.pop_front();
      }
      for (const auto& w : answered) {
        if (w.confirmed) radio_.reportWrite(w.peripheral, w.service, w.characteristic, error);
      }
      // Sends the next waiting write, or stops when the queue is empty.
      sendNextWrite(path);
    });
  }

  // Properties of devices (found, RSSI, connection) and characteristics (notified values).
 public Q_SLOTS:
  // The arguments are the interface name and then its changed properties. RSSI re-reads the device
  // and advertises it. ServicesResolved becoming true replays waiting discoveries. Connected
  // becoming false drops those waits and reports a disconnect. A characteristic's Value goes to
  // kit as a notified value, and the adapter's Powered updates the state.
  void propertiesChanged(const QDBusMessage& message) {
    const auto arguments = message.arguments();
    if (arguments.size() < 2) return;
    const QString interface = arguments[0].toString();
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments[1]);
    const QString path = message.path();
    if (interface == kDevice) {
      if (changed.contains("RSSI")) {
        QVariantMap device = deviceProperties(path);
        advertise(path, device);
      }
      if (changed.value("ServicesResolved").toBool()) {
        // Moved out and erased before the replay, because discoverServices may add to
        // waitingForServices_ again for the same path.
        auto waiting = std::move(waitingForServices_[path]);
        waitingForServices_.erase(path);
        for (auto& [p, wanted] : waiting) discoverServices(p, wanted);
      }
      if (changed.contains("Connected") && !changed.value("Connected").toBool()) {
        waitingForServices_.erase(path);
        // The state check keeps a peripheral that kit already counts as disconnected from being
        // reported a second time.
        if (auto p = known(path); p && p->state() != kit::PeripheralState::disconnected) {
          radio_.reportDisconnected(p, std::nullopt);
        }
      }
    } else if (interface == kGattCharacteristic && changed.contains("Value")) {
      // Only characteristics found by discoverCharacteristics have an owner; values from any
      // others are ignored.
      auto owner = owners_.find(path);
      if (owner == owners_.end()) return;
      auto p = known(QString::fromStdString(owner->second.peripheral));
      const QByteArray bytes = changed.value("Value").toByteArray();
      if (p)
        radio_.reportValue(p, owner->second.service, owner->second.characteristic, bytes.toStdString(), std::nullopt);
    } else if (interface == kAdapter && changed.contains("Powered")) {
      powered_ = changed.value("Powered").toBool();
      radio_.reportState();
    }
  }

  // A new Device1 is advertised, under advertise's rules. A new Adapter1 is taken up only when
  // there was no adapter before, and kit then hears the state change.
  void interfacesAdded(const QDBusMessage& message) {
    const auto arguments = message.arguments();
    if (arguments.size() < 2) return;
    const QString path = arguments[0].value<QDBusObjectPath>().path();
    const auto interfaces = qdbus_cast<QMap<QString, QVariantMap>>(arguments[1]);
    if (interfaces.contains(kDevice)) advertise(path, interfaces[kDevice]);
    if (interfaces.contains(kAdapter) && adapter_.isEmpty()) {
      refreshAdapter();
      radio_.reportState();
    }
  }

 public:
  // A blocking GetAll of the Device1 properties, waiting up to 5000 ms. On failure it returns an
  // empty map, so ServicesResolved and RSSI then read as absent.
  QVariantMap deviceProperties(const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, "GetAll");
    call.setArguments({kDevice});
    QDBusReply<QVariantMap> reply = bus_.call(call, QDBus::Block, 5000);
    return reply.isValid() ? reply.value() : QVariantMap();
  }

  BlueZRadio& radio_;
  QDBusConnection bus_;
  // Empty when there is no adapter; state() then says unsupported and startScan does nothing.
  QString adapter_;
  // Atomic so that state() can read it off the Qt thread while signals change it on that thread.
  std::atomic<bool> powered_{false};
  bool scanning_ = false;
  // Stays 0 until some characteristic reports an MTU.
  std::atomic<size_t> mtu_{0};
  std::mutex mutex_;  // peripherals_: kit asks from any thread
  std::map<std::string, std::shared_ptr<kit::Peripheral>> peripherals_;
  // Keyed by peripheral identifier|service UUID.
  std::map<std::string, QString> servicePaths_;
  std::map<std::string, QString> characteristicPaths_;
  // Keyed by characteristic object path.
  std::map<QString, Owner> owners_;
  // Qt thread only:
  std::map<QString, std::vector<std::pair<std::shared_ptr<kit::Peripheral>, std::vector<kit::BluetoothUUID>>>>
      waitingForServices_;
  std::map<QString, std::deque<Write>> writes_;
};

// The bridge is made on the calling thread, which becomes the thread onQt sends work to. That is
// why the constructor has to run on the Qt thread.
BlueZRadio::BlueZRadio(QDBusConnection bus) : bridge_(std::make_unique<BlueZBridge>(*this, std::move(bus))) {}
BlueZRadio::~BlueZRadio() = default;

QString BlueZRadio::adapterPath() const { return bridge_->adapter_; }

// With no adapter the radio is unsupported; otherwise the adapter's Powered property decides.
kit::ManagerState BlueZRadio::state() const {
  if (bridge_->adapter_.isEmpty()) return kit::ManagerState::unsupported;
  return bridge_->powered_ ? kit::ManagerState::poweredOn : kit::ManagerState::poweredOff;
}

void BlueZRadio::startScan(kit::CentralManager&) {
  bridge_->onQt([this] { bridge_->startScan(); });
}
void BlueZRadio::stopScan(kit::CentralManager&) {
  bridge_->onQt([this] { bridge_->stopScan(); });
}

// A shared_ptr is taken so the peripheral outlives both the queued task and the pending call. An
// error from Device1.Connect is reported as connectionFailed, and any other answer as a
// connection.
void BlueZRadio::connect(kit::CentralManager&, kit::Peripheral& peripheral) {
  auto p = peripheral.shared_from_this();
  bridge_->onQt([this, p] {
    bridge_->call(QString::fromStdString(p->identifier()), kDevice, "Connect", {},
                  [this, p](const QDBusMessage& reply) {
                    if (reply.type() == QDBusMessage::ErrorMessage) {
                      reportConnectFailed(p, errorOf(QDBusError(reply), kit::BluetoothError::Code::connectionFailed));
                    } else {
                      reportConnected(p);
                    }
                  });
  });
}

// Reports a disconnect on any answer, an error included.
void BlueZRadio::cancelConnection(kit::CentralManager&, kit::Peripheral& peripheral) {
  auto p = peripheral.shared_from_this();
  bridge_->onQt([this, p] {
    bridge_->call(QString::fromStdString(p->identifier()), kDevice, "Disconnect", {},
                  [this, p](const QDBusMessage&) { reportDisconnected(p, std::nullopt); });
  });
}

void BlueZRadio::discoverServices(kit::Peripheral& peripheral, const std::vector<kit::BluetoothUUID>& services) {
  auto p = peripheral.shared_from_this();
  bridge_->onQt([this, p, services] { bridge_->discoverServices(p, services); });
}

void BlueZRadio::discoverCharacteristics(kit::Peripheral& peripheral, kit::Service& service,
                                         const std::vector<kit::BluetoothUUID>& characteristics) {
  auto p = peripheral.shared_from_this();
  bridge_->onQt([this, p, uuid = service.uuid(), characteristics] {
    bridge_->discoverCharacteristics(p, uuid, characteristics);
  });
}

// Without a service the read is dropped and nothing is reported. A failed ReadValue reports empty
// data with readNotPermitted.
void BlueZRadio::readValue(kit::Peripheral& peripheral, kit::Characteristic& characteristic) {
  auto p = peripheral.shared_from_this();
  auto service = characteristic.service();
  if (!service) return;
  bridge_->onQt([this, p, s = service->uuid(), c = characteristic.uuid()] {
    const QString path = bridge_->characteristicPaths_[bridge_->key(*p, s, c)];
    bridge_->call(path, kGattCharacteristic, "ReadValue", {QVariantMap()}, [this, p, s, c](const QDBusMessage& reply) {
      if (reply.type() == QDBusMessage::ErrorMessage) {
        reportValue(p, s, c, {}, errorOf(QDBusError(reply), kit::BluetoothError::Code::readNotPermitted));
      } else {
        reportValue(p, s, c, reply.arguments().value(0).toByteArray().toStdString(), std::nullopt);
      }
    });
  });
}

// Goes through the per-characteristic queue; only withResponse writes are marked confirmed.
void BlueZRadio::writeValue(kit::Peripheral& peripheral, kit::Characteristic& characteristic, const kit::Data& data,
                            kit::WriteType type) {
  auto p = peripheral.shared_from_this();
  auto service = characteristic.service();
  if (!service) return;
  bridge_->onQt([this, p, s = service->uuid(), c = characteristic.uuid(), data, type] {
    const QString path = bridge_->characteristicPaths_[bridge_->key(*p, s, c)];
    bridge_->write(path, {p, s, c, QByteArray::fromStdString(data), type == kit::WriteType::withResponse});
  });
}

// On failure kit is told the state did not change (the opposite of enabled), together with
// notifyNotSupported.
void BlueZRadio::setNotifyValue(kit::Peripheral& peripheral, kit::Characteristic& characteristic, bool enabled) {
  auto p = peripheral.shared_from_this();
  auto service = characteristic.service();
  if (!service) return;
  bridge_->onQt([this, p, s = service->uuid(), c = characteristic.uuid(), enabled] {
    const QString path = bridge_->characteristicPaths_[bridge_->key(*p, s, c)];
    bridge_->call(path, kGattCharacteristic, enabled ? "StartNotify" : "StopNotify", {},
                  [this, p, s, c, enabled](const QDBusMessage& reply) {
                    std::optional<kit::BluetoothError> error;
                    if (reply.type() == QDBusMessage::ErrorMessage) {
                      error = errorOf(QDBusError(reply), kit::BluetoothError::Code::notifyNotSupported);
                    }
                    reportNotificationState(p, s, c, error ? !enabled : enabled, error);
                  });
  });
}

// BlueZ gives the link's MTU on the characteristic; a write carries three bytes less.
size_t BlueZRadio::maximumWriteValueLength(const kit::Peripheral&, kit::WriteType) const {
  // For example, an MTU of 185 allows 182 bytes. With no MTU seen (0), or one of 3 or less, the
  // result falls back to 20.
  const size_t mtu = bridge_->mtu_;
  return mtu > 3 ? mtu - 3 : 20;
}

}  // namespace shell

#include "BlueZRadio.moc"
