#include "dashboard/HomeVC.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientVC.h"
#include "dashboard/HomeCell.h"
#include "dashboard/HomeVC+Internal.h"
#include "dashboard/PopUpVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/URL.h"
#include "kit/net/ImageDecoder.h"
#include "kit/net/URLSession.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedInstances.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/Palette.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

using homevc::kToastDuration;

// The header's buttons: custom buttons with a white title on a solid colour, unclipped.
std::shared_ptr<kit::Button> makeHeaderButton(kit::Rect frame, const std::string& title, kit::Color background) {
  auto button = kit::View::make<kit::Button>(frame);
  button->setTitle(title, kit::ControlState::normal);
  button->setTitleColor(kit::Color::white(), kit::ControlState::normal);
  button->setBackgroundColor(background);
  return button;
}

}  // namespace

// ---- Screen

void HomeVC::loadView() {
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::systemGroupedBackground());
  setView(root);
  const double width = kit::Screen::width;
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight + 8;

  imgProfile = kit::View::make<kit::ImageView>(kit::Rect{15, top, 60, 60});
  imgProfile->setClipsToBounds(true);
  imgProfile->setContentMode(kit::ContentMode::scaleAspectFill);
  lblContactName = makeLabel({85, top, 200, 22}, kit::Font::boldSystem(17));
  lblContactNumber = makeLabel({85, top + 22, 200, 20}, kit::Font::system(14));
  lblDate = makeLabel({85, top + 42, 200, 18}, kit::Font::system(13));
  btnLogout = makeHeaderButton({width - 90, top, 75, 28}, "Logout", themePinkColor());
  btnMapView = makeHeaderButton({width - 90, top + 34, 75, 28}, "Map", Palette::brandBlue());

  lblStops = makeLabel({15, top + 68, 110, 20}, kit::Font::system(14));
  lblOrders = makeLabel({140, top + 68, 110, 20}, kit::Font::system(14));
  lblPatients = makeLabel({265, top + 68, 110, 20}, kit::Font::system(14));

  viewCurrentLocatin = kit::View::make(kit::Rect{15, top + 94, width - 30, 44});
  viewCurrentLocatin->setBackgroundColor(kit::Color::white());
  lblLocation = makeLabel({10, 0, width - 90, 44}, kit::Font::system(12));
  lblLocation->setNumberOfLines(2);
  btnRefresh = makeImageButton(kit::Rect{width - 72, 7, 30, 30}, "refresh");
  viewCurrentLocatin->addSubview(lblLocation);
  viewCurrentLocatin->addSubview(btnRefresh);

  const double buttonsY = top + 146;
  const double buttonWidth = (width - 50) / 3;
  btnAcceptRoute = makeHeaderButton({15, buttonsY, buttonWidth, 34}, "Accept Route", Palette::brandBlue());
  btnRejectRoute =
      makeHeaderButton({25 + buttonWidth, buttonsY, buttonWidth, 34}, "Reject Route", kit::Color::rgb(249, 71, 85));
  btnEndShift =
      makeHeaderButton({35 + 2 * buttonWidth, buttonsY, buttonWidth, 34}, "End Shift", kit::Color::rgb(51, 33, 142));
  viewStartShift = kit::View::make(kit::Rect{15, buttonsY, width - 30, 34});
  btnStartShift = makeHeaderButton({0, 0, width - 30, 34}, "Start Shift", kit::Color::systemGreen());
  viewStartShift->addSubview(btnStartShift);

  const double tableY = buttonsY + 42;
  tblListOrders = kit::View::make<kit::TableView>(kit::Rect{0, tableY, width, kit::Screen::height - tableY});
  tblListOrders->setRowHeight(HomeCell::height);
  tblListOrders->setSeparatorStyle(kit::TableViewCellSeparatorStyle::singleLine);
  tblListOrders->registerClass<HomeCell>(HomeCell::reuseIdentifier);
  noDataFound = makeLabel({20, tableY + 40, width - 40, 30}, kit::Font::system(16));
  noDataFound->setTextAlignment(kit::TextAlignment::center);

  for (const std::shared_ptr<kit::View>& part : std::initializer_list<std::shared_ptr<kit::View>>{
           imgProfile, lblContactName, lblContactNumber, lblDate, btnLogout, btnMapView, lblStops, lblOrders,
           lblPatients, viewCurrentLocatin, btnAcceptRoute, btnRejectRoute, btnEndShift, viewStartShift, tblListOrders,
           noDataFound}) {
    root->addSubview(part);
  }

  wire(*btnLogout, *this, &HomeVC::btnLogOutAction);
  wire(*btnMapView, *this, &HomeVC::btnMapViewClicked);
  wire(*btnRefresh, *this, &HomeVC::btnRefreshAction);
  wire(*btnAcceptRoute, *this, &HomeVC::btnAcceptAction);
  wire(*btnRejectRoute, *this, &HomeVC::btnRejectAction);
  wire(*btnEndShift, *this, &HomeVC::btnEndShiftAction);
  wire(*btnStartShift, *this, &HomeVC::btnStartShiftAction);
}

void HomeVC::viewDidLoad() {
  SideMenuViewController::viewDidLoad();
  tblListOrders->setDataSource(sharedAs<kit::TableViewDataSource>());
  tblListOrders->setDelegate(sharedAs<kit::TableViewDelegate>());

  viewStartShift->setHidden(true);
  for (kit::View* view : {viewCurrentLocatin.get(), static_cast<kit::View*>(btnRefresh.get()),
                          static_cast<kit::View*>(btnLogout.get())}) {
    view->layer().cornerRadius = 5;
  }
  auto& panel = viewCurrentLocatin->layer();
  panel.shadowColor = kit::Color::darkGray();
  panel.shadowOpacity = 1.0;
  panel.shadowOffset = kit::Size{0, 0};
  panel.shadowRadius = 5;
  lblLocation->setText("");

  kit::MainQueue::main().async([weak = weakSelf(*this)] {
    if (auto self = weak.lock(); self && !self->signedOut_) self->registerObservers();
  });
  kit::NotificationCenter::defaultCenter().addObserver(weakSelf(*this), NotificationName::signedOut,
                                                       [weak = weakSelf(*this)](const kit::Notification&) {
                                                         if (auto self = weak.lock()) self->endSignedInWork();
                                                       });

  refreshControl->setAttributedTitle(kit::AttributedTitle{"Pull to refresh", std::nullopt});
  wire(*refreshControl, *this, &HomeVC::refresh, kit::ControlEvent::valueChanged);
  tblListOrders->addSubview(refreshControl);
}

void HomeVC::viewWillAppear(bool animated) {
  SideMenuViewController::viewWillAppear(animated);
  setUpLocationTracking();
  updateCurrentAddress();
  if (auto technicianId = userDefaults().stringForKey(SessionKey::techUserId)) reloadDashboard(*technicianId);
  lblContactName->setText(userDefaults().stringForKey(SessionKey::userName).value_or(""));
  lblContactNumber->setText(userDefaults().stringForKey(SessionKey::techContact).value_or(""));
  loadImage(*imgProfile, ProfileImage);
  imgProfile->layer().cornerRadius = imgProfile->frame().height() / 2;
}

// ---- The list

void HomeVC::refresh(kit::Control&) { refreshDashboard(); }

void HomeVC::refreshDashboard() {
  if (auto technicianId = userDefaults().stringForKey(SessionKey::techUserId)) reloadDashboard(*technicianId);
}

void HomeVC::reloadDashboard(const std::string& technicianId) {
  // Always a later turn, so a reload asked for by a notification runs after the current work.
  kit::MainQueue::main().async([self = sharedAs<HomeVC>(), technicianId] { self->postDashboardOrders(technicianId); });
}

void HomeVC::postDashboardOrders(const std::string& technicianId) {
  if (signedOut_) return;
  auto self = sharedAs<HomeVC>();
  sendFormRequest(*this, "dashboardorders", {{"tech_id", technicianId}},
                  [self](const ServerReply& reply) { self->handleDashboardReply(reply); },
                  {.onUnreadableReply = [self] { self->noDataFound->setText("No Orders Found"); },
                   // However the request ends (also by a transport failure), the pull-to-refresh spinner stops.
                   .onFinished =
                       [weak = std::weak_ptr<HomeVC>(self)] {
                         if (auto screen = weak.lock()) screen->refreshControl->endRefreshing();
                       }});
}

void HomeVC::handleDashboardReply(const ServerReply& reply) {
  if (auto value = reply.text("tech_background_location_status")) {
    lblLocation->setFont(kit::Font::system(12));
    // Whatever the reply's status; a value other than the three changes nothing further.
    if (auto shift = backgroundLocationStatus(*value)) {
      switch (*shift) {
        case BackgroundLocationStatus::shiftOff:
          viewStartShift->setHidden(true);
          btnEndShift->setHidden(true);
          break;
        case BackgroundLocationStatus::shiftOn:
          viewStartShift->setHidden(true);
          btnEndShift->setHidden(false);
          setUpLocationTracking();
          break;
        case BackgroundLocationStatus::locationPrivate:
          lblLocation->setFont(kit::Font::boldSystem(18));
          lblLocation->setText(homevc::kPrivateLocationText);
          btnEndShift->setHidden(true);
          viewStartShift->setHidden(true);
          // Significant-change monitoring goes on, so large moves still arm uploads.
          locationManager->stopUpdatingLocation();
          break;
      }
      // A place no longer private: "Private" left by an earlier reply gives way to the address.
      if (*shift != BackgroundLocationStatus::locationPrivate && lblLocation->text() == homevc::kPrivateLocationText) {
        lblLocation->setText("");
        updateCurrentAddress();
      }
    }
  }
  refreshControl->endRefreshing();
  homevc::logReplyInBackground(reply);
  handleStatusFirstReply(
      *this, reply, ReplyShapeOptions{.toast = {kToastDuration, kit::ToastPosition::centre}, .printReply = false},
      [this, &reply] {
        if (reply["Client_Details"].isList()) {
          dataReply_ = reply;
          dataArray = (*dataReply_)["Client_Details"].elements();
        }
        noDataFound->setText("");
        if (auto text = totalText(reply["total_stops"], " Stops")) lblStops->setText(*text);
        if (auto text = totalText(reply["total_orders"], " Orders")) lblOrders->setText(*text);
        if (auto text = totalText(reply["total_patients"], " Patients")) lblPatients->setText(*text);
        lblDate->setText(reply.text("todaydate").value_or(""));
        tblListOrders->reloadData();
      },
      [this] {
        dataArray.clear();
        dataReply_.reset();
        tblListOrders->reloadData();
        noDataFound->setText("No Orders Found");
      });
}

int HomeVC::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(dataArray.size()); }

std::optional<JsonValue> HomeVC::rowAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= dataArray.size()) return std::nullopt;
  return dataArray[static_cast<size_t>(index)];
}

std::optional<JsonValue> HomeVC::rowOfClient(const std::string& clientId) const {
  if (clientId.empty()) return std::nullopt;
  for (const JsonValue& row : dataArray) {
    if (row["client_id"].text() == clientId) return row;
  }
  return std::nullopt;
}

// ---- Opening a client

void HomeVC::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  auto row = rowAt(indexPath.row);
  if (!row || !row->isObject()) return;
  kit::console(row->description());

  auto client = homevc::storyboardOf(*this).instantiate("ClientVC");
  if (!client) return;
  DashboardRow values(*row);
  const std::string latitude = appDelegate().Lat;
  const std::string longitude = appDelegate().Long;
  kit::console("Current Lattitude " + latitude);
  kit::console("Current Longitude " + longitude);
  // What the client screen is told about the row it opens.
  if (auto screen = std::dynamic_pointer_cast<::ClientVC>(client)) {
    screen->contactsPerson = values.text("client_phone");
    screen->selected_patient = values.text("client_id");
    screen->latt_client_Value = latitude;
    screen->long_client_Value = longitude;
    screen->vistorIDs = values.integer("visit_client_id");
    screen->orderiDss = values.text("order_ids");
  }

  if (auto clientId = values.optionalText("client_id")) {
    userDefaults().setString(SessionKey::selectedClientId, *clientId);
  } else {
    userDefaults().removeObject(SessionKey::selectedClientId);
  }
  if (auto navigation = navigationController()) navigation->pushViewController(client, true);
}

// ---- Notifications

void HomeVC::registerObservers() {
  auto& center = kit::NotificationCenter::defaultCenter();
  auto weak = weakSelf(*this);
  auto observe = [&](const std::string& name, void (HomeVC::*selector)()) {
    center.addObserver(weak, name, [weak, selector](const kit::Notification&) {
      if (auto self = weak.lock()) ((*self).*selector)();
    });
  };
  observe(NotificationName::allAccepted, &HomeVC::Allaccepted);
  observe(NotificationName::allRejected, &HomeVC::AllRejected);
  observe(NotificationName::individualAccept, &HomeVC::IndividualAccept);
  observe(NotificationName::individualReject, &HomeVC::IndividualReject);
  center.addObserver(weak, NotificationName::enRoute, [weak](const kit::Notification& notification) {
    if (auto self = weak.lock()) self->EnRoutess(notification);
  });
  observe(NotificationName::arrived, &HomeVC::Arrivedss);
  observe(NotificationName::endShift, &HomeVC::Endshift);
  observe(kit::Application::willEnterForegroundNotification, &HomeVC::appMovedToForeground);
  observe(NotificationName::dropOffReCall, &HomeVC::DropOffReCall);
  center.addObserver(weak, NotificationName::pickerNotifiedCancel, [weak](const kit::Notification& notification) {
    if (auto self = weak.lock()) self->getCancelEventWithNotification(notification);
  });
}

void HomeVC::Allaccepted() { refreshDashboard(); }
void HomeVC::AllRejected() { refreshDashboard(); }
void HomeVC::IndividualAccept() { refreshDashboard(); }
void HomeVC::IndividualReject() { refreshDashboard(); }
void HomeVC::EnRoutess(const kit::Notification& notification) {
  // The stop is the one the request named, not the row touched last: the status pop-up that
  // posts this carries the client it was opened for. Directions open only for a pop-up that took
  // its reply; one cancelled or changed on the way asks for the list again alone.
  std::string clientId;
  if (const auto* sender = std::any_cast<std::shared_ptr<kit::ViewController>>(&notification.object)) {
    if (auto popUp = std::dynamic_pointer_cast<PopUpVC>(*sender); popUp && popUp->confirmed()) {
      clientId = popUp->clientId();
    }
  }
  openEnRouteDirections(clientId);
}
void HomeVC::Arrivedss() { refreshDashboard(); }
void HomeVC::Endshift() { refreshDashboard(); }
void HomeVC::DropOffReCall() { refreshDashboard(); }

void HomeVC::appMovedToForeground() {
  kit::console("App moved to ForeGround!");
  refreshDashboard();
}

void HomeVC::getCancelEventWithNotification(const kit::Notification&) { handlePopUpCancel(); }

void HomeVC::handlePopUpCancel() {
  // Whatever was cancelled (a status pop-up or the shared picker), a picker road is over.
  endPickerRoad();
  refreshDashboard();
  popUpEndShift = "";
  popUpAcceptClient = "";
  popUpRejectClient = "";
  popUpAcceptRoute = "";
  popUpRejectRoute = "";
  popUpEnRoute = "";
}

// ---- The picture

namespace {

// The technician's picture, kept once downloaded as the platform's URL cache would keep it: every
// appearance of every dashboard shows it again without asking the server until the address
// changes. While it comes, the views that asked wait for it with a spinner each.
struct ProfilePicture {
  struct Waiting {
    std::weak_ptr<kit::ImageView> view;
    std::shared_ptr<kit::ActivityIndicator> spinner;  // none when the view already showed an image
  };
  std::string address;
  bool loaded = false;
  // The body was too long for a picture: not asked for again, and the views keep what they show.
  bool refused = false;
  std::shared_ptr<kit::Image> image;  // what the reply held; none when it held no picture
  std::vector<Waiting> waiting;
};

std::unique_ptr<ProfilePicture>& profilePictureSlot() {
  static std::unique_ptr<ProfilePicture> slot;
  return slot;
}

ProfilePicture& profilePicture() {
  auto& slot = profilePictureSlot();
  if (!slot) {
    slot = std::make_unique<ProfilePicture>();
    registerSharedInstanceReset("ProfilePicture", [] { profilePictureSlot().reset(); });
  }
  return *slot;
}

void waitForPicture(ProfilePicture& picture, kit::ImageView& imageView) {
  ProfilePicture::Waiting waiting{std::static_pointer_cast<kit::ImageView>(imageView.shared_from_this()), nullptr};
  if (!imageView.image()) {
    auto frame = imageView.frame();
    waiting.spinner = kit::View::make<kit::ActivityIndicator>(kit::Rect{0, 0, frame.width(), frame.height()},
                                                              kit::ActivityIndicatorStyle::gray);
    waiting.spinner->startAnimating();
    imageView.addSubview(waiting.spinner);
  }
  picture.waiting.push_back(std::move(waiting));
}

// Ends the download of `address` (an image, or none when `failed`): every waiting view loses its
// spinner, and gets the picture when there is one to show. A failure is tried again by the next
// appearance unless the body was `refused`.
void finishPicture(const std::string& address, bool failed, std::shared_ptr<kit::Image> image, bool refused = false) {
  auto& picture = profilePicture();
  if (picture.address != address) return;  // another address was asked for meanwhile
  auto waiting = std::move(picture.waiting);
  picture.waiting.clear();
  if (failed && refused) {
    picture.refused = true;
  } else if (failed) {
    picture.address.clear();  // the next appearance tries again
  } else {
    picture.loaded = true;
    picture.image = image;
  }
  for (auto& entry : waiting) {
    if (entry.spinner) entry.spinner->removeFromSuperview();
    if (auto view = entry.view.lock(); view && !failed) view->setImage(image);
  }
}

}  // namespace

void loadImage(kit::ImageView& imageView, const std::string& address) {
  auto url = kit::URL::fromString(address);
  if (!url || !url->isHttpOrHttps()) return;

  auto& picture = profilePicture();
  if (picture.address == address) {
    if (picture.refused) return;
    if (picture.loaded) {
      imageView.setImage(picture.image);
    } else {
      waitForPicture(picture, imageView);
    }
    return;
  }
  // A new address: what was on its way for the old one no longer matters to these views.
  finishPicture(picture.address, true, nullptr);
  picture = ProfilePicture{};
  picture.address = address;
  waitForPicture(picture, imageView);

  // The picture only ever fills this small circle: a large photo is decoded reduced to it.
  const kit::Rect frame = imageView.frame();
  const int shownSide = int(std::ceil(std::max(frame.width(), frame.height()) * kit::Screen::scale));
  kit::URLRequest request(url->string());
  request.maximumBodyLength = kMaxPictureBytes;
  kit::URLSession::shared()->dataTask(
      std::move(request), [address, shownSide](kit::Result<kit::DataResponse, kit::URLError> result) {
        if (!result.ok()) {
          // A body too long for any picture is no picture, and asking again brings the same (the
          // session has said so on the console).
          const bool refused = result.error().kind == kit::URLError::Kind::dataLengthExceedsMaximum;
          if (!refused) kit::console("Image download error: " + result.error().description);
          kit::MainQueue::main().async([address, refused] { finishPicture(address, true, nullptr, refused); });
          return;
        }
        // Whatever the server calls the picture, its bytes say whether it is a PNG or a JPEG. Bytes
        // that are neither, or a damaged picture, end the wait all the same, with no picture, and
        // are not fetched again for every appearance.
        auto image = kit::decodeImage(result->data, shownSide);
        if (!image) kit::console("Image could not be decoded (" + std::to_string(result->data.size()) + " bytes)");
        kit::MainQueue::main().async([address, image] { finishPicture(address, false, image); });
      });
}
