// The dashboard's buttons: the status, contact, transfer and drop-off buttons of a row, the
// route buttons, the map, menu and logout buttons, the status pop-up openings, and the driving
// directions once the server has confirmed en route.

#include "collection/DropOffVC.h"
#include "dashboard/DashboardRows.h"
#include "dashboard/HomeVC+Internal.h"
#include "dashboard/HomeVC.h"
#include "dashboard/PopUpVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/URL.h"
#include "kit/location/Geocoder.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "model/StatusPalette.h"
#include "ui/Logout.h"
#include "ui/PopUpAppearance.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

void HomeVC::openStatusPopUp(PopUpKind kind, const std::string& clientId) {
  // The pop-up kind is requested before the controller is instantiated, so it is already set even
  // when "PopUpVC" cannot be made.
  requestPopUpKind(kind);
  auto popup = kit::Storyboard::named("Main").instantiate("PopUpVC");
  if (!popup) return;
  // A controller that is not a PopUpVC is still added, just without a client id.
  if (auto status = std::dynamic_pointer_cast<PopUpVC>(popup)) status->clientID = clientId;
  addPopUpAsChild(*this, popup);
}

void HomeVC::storeClientIdOfRow(const JsonValue& row) {
  // A row without a client id removes the stored one.
  if (auto clientId = row["client_id"].text()) {
    userDefaults().setString(SessionKey::clientId, *clientId);
  } else {
    userDefaults().removeObject(SessionKey::clientId);
  }
}

// ---- Row buttons

void HomeVC::EnRouteActionWithSender(kit::Control& sender) {
  // When rowAt finds nothing for the button's tag, the tap changes nothing.
  auto row = rowAt(sender.tag());
  if (!row) return;
  // The tag is recorded before the object check. openEnRouteDirections treats −1 as "no
  // selection".
  selectedEnRouteTab = sender.tag();
  if (!row->isObject()) {
    kit::console("there is no data enRoute");
    return;
  }
  // An accepted stop opens the en-route pop-up, and an en-route stop opens the arrived pop-up.
  // Both store the row's client id first.
  const auto status = orderStatusFromText(DashboardRow(*row).text("status"));
  if (status == OrderStatus::accepted) {
    storeClientIdOfRow(*row);
    openStatusPopUp(PopUpKind::enRoute, DashboardRow(*row).text("client_id"));
  } else if (status == OrderStatus::enRoute) {
    storeClientIdOfRow(*row);
    ArrivedAction(DashboardRow(*row).text("client_id"));
  }
  // Other statuses: the button does nothing (a rejected or accepted-only stop shows a pin).
}

void HomeVC::ArrivedAction(const std::string& clientId) {
  kit::console("Arrived");
  openStatusPopUp(PopUpKind::arrived, clientId);
}

void HomeVC::ContactButtonActionWithSender(kit::Control& sender) {
  auto row = rowAt(sender.tag());
  if (!row) return;
  selectedContactTab = sender.tag();
  if (!row->isObject()) {
    kit::console("Invalid operation");
    return;
  }
  phoneNumber = DashboardRow(*row).text("client_phone");
  auto url = kit::URL::fromString(contactLink(phoneNumber));
  if (!url) return;
  // Only a link the application reports it can open is opened; otherwise the only effect is a
  // console line.
  if (application.canOpenURL(url->string())) {
    application.openURL(url->string());
  } else {
    kit::console("contact pad Not Open");
  }
}

void HomeVC::clientTrnsferClickedWithSender(kit::Control& sender) { startTransferRoad(sender.tag()); }

void HomeVC::btnDropOffActionWithSender(kit::Control& sender) { openDropOff(sender.tag()); }

void HomeVC::openDropOff(int index) {
  auto row = rowAt(index);
  if (!row || !row->isObject()) {
    kit::console("INVALID operation");
    return;
  }
  auto dropOff = kit::Storyboard::named("Main").instantiate<DropOffVC>("DropOffVC");
  if (!dropOff) return;
  DashboardRow values(*row);
  dropOff->clientID = values.text("client_id");
  // A missing or non-integral visit id reaches the drop-off screen as 0.
  dropOff->visitClientID = values.integer("visit_client_id");
  dropOff->isFromClientListORDashBoard = valueOf(DropOffOrigin::dashboard);
  addPopUpAsChild(*this, dropOff);
}

// ---- Route buttons

void HomeVC::btnAcceptAction(kit::Control&) { openStatusPopUp(PopUpKind::acceptRoute); }
void HomeVC::btnRejectAction(kit::Control&) { openStatusPopUp(PopUpKind::rejectRoute); }
void HomeVC::btnEndShiftAction(kit::Control&) { openStatusPopUp(PopUpKind::endShift); }

void HomeVC::btnMapViewClicked(kit::Control&) {
  auto navigation = navigationController();
  // The route map is pushed only when the screen is inside a navigation controller.
  if (!navigation) return;
  auto routeMap = homevc::storyboardOf(*this).instantiate("MapViewController");
  if (routeMap) navigation->pushViewController(routeMap, true);
}

void HomeVC::btnMenuAction(kit::Control&) { openSideMenu(kit::Color::white()); }

// logoutFromDashboard is passed to askToLogout as the action. The sign-in ends only through that
// action.
void HomeVC::btnLogOutAction(kit::Control&) { askToLogout(*this, targetAction(*this, &HomeVC::logoutFromDashboard)); }

void HomeVC::logoutFromDashboard() { endSignIn(*this); }

// ---- Directions once en route is confirmed

void HomeVC::openEnRouteDirections(const std::string& clientId) {
  // With no tapped row or no client id, the dashboard is refreshed and no directions open.
  if (selectedEnRouteTab == -1 || clientId.empty()) {
    refreshDashboard();
    return;
  }
  // By the client, wherever the list has put its row since the tap.
  auto row = rowOfClient(clientId);
  // A client no longer in the list clears the selection, as the geocoder callback does after it
  // runs.
  if (!row) {
    kit::console("there is no data");
    selectedEnRouteTab = -1;
    refreshDashboard();
    return;
  }
  const std::string address = DashboardRow(*row).text("address");
  if (address.empty()) {
    refreshDashboard();
    showToast(*this, "Address should not be nil", homevc::kToastDuration);
    return;
  }
  kit::Geocoder geocoder;
  // The callback holds the screen weakly, so a dismissed screen neither opens directions nor
  // refreshes. The address is copied into the callback, so it does not depend on the row still
  // being in the list.
  geocoder.geocodeAddressString(address,
                                [weak = weakSelf(*this), address](const std::vector<kit::Placemark>& placemarks,
                                                                  const std::optional<kit::GeocodeError>&) {
                                  auto self = weak.lock();
                                  if (!self) return;
                                  // An address the geocoder cannot place opens no directions (rather than directions to
                                  // 0,0).
                                  if (!placemarks.empty() && placemarks.front().location) {
                                    const kit::Coordinate destination = placemarks.front().location->coordinate;
                                    self->openDirections(address, destination.latitude, destination.longitude);
                                  }
                                  // The selection is cleared and the list refreshed whether or not
                                  // directions opened.
                                  self->selectedEnRouteTab = -1;
                                  self->refreshDashboard();
                                });
}
