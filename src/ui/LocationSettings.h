#pragma once

// The position steps that the dashboard and the nearby hubs map take alike: continuous updates
// on a fresh manager with the checks of the authorisation, the "CORVANE" alert that offers the
// settings page, and the second look after a position failure.
//
//   startContinuousLocationUpdates(locationManager, sharedAs<kit::LocationManagerDelegate>(),
//                                  [this](const std::string& m) { showLocationSettingsAlert(m); });
//   // in showLocationSettingsAlert: presentLocationSettingsAlert(*this, message);
//   // 0.4 s after a failure: recheckLocationServices(*locationManager, alert);

#include <functional>
#include <memory>
#include <string>

#include "kit/location/LocationManager.h"

namespace kit {
class ViewController;
}

using LocationAlert = std::function<void(const std::string& message)>;

// With location services off: the alert "Please enable location service" and nothing else.
// Otherwise `manager` is replaced by a new one (ending the old one's updates) that reports to
// `delegate`, asks for always authorisation, best accuracy, and starts updates and significant-
// change monitoring; then, by the authorisation: restricted or denied give the permission alert
// (denied also prints "Denied."), the rest start the updates again.
void startContinuousLocationUpdates(std::shared_ptr<kit::LocationManager>& manager,
                                    std::weak_ptr<kit::LocationManagerDelegate> delegate, const LocationAlert& alert);

// Authorised with the services on: updates start again and the last known position is printed.
// Otherwise the alert "Location services are not enabled" (also printed when the services are off).
void recheckLocationServices(kit::LocationManager& manager, const LocationAlert& alert);

// The alert titled "CORVANE" with `message`, "Settings" (opens the application's settings page
// when the system can) and "cancel", presented by `screen`.
void presentLocationSettingsAlert(kit::ViewController& screen, const std::string& message);
