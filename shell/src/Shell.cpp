/*
 * Builds the desktop's kit services and hosts the launched application's window. installServices
 * adds one install after another to a single collection: some are always added, and the position,
 * geocoder and tile cache are added only when their setting is non-empty. Problems are handed to
 * the main queue as notices rather than shown at once. ShellSession owns the phone widget, the
 * media bridge and the event loop. Its constructor hooks the media check, notices and widget
 * refreshes into them through raw widget and media pointers, and its destructor takes them down in
 * a fixed order.
 */
#include "Shell.h"

#include <QGuiApplication>
#include <QScreen>

#include "QtTextMeasurer.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "kit/location/Geocoder.h"
#include "kit/location/LocationProvider.h"
#include "kit/media/ImagePickerController.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "services/DeskNotice.h"
#include "services/DeskPrinters.h"
#include "services/DesktopLocationProvider.h"
#include "services/HttpGeocodingService.h"
#include "services/LinkOpener.h"
#include "services/TileCache.h"

namespace shell {

kit::ServiceInstalls installServices(const AppSettings& app, const ShellSettings& settings) {
  kit::ServiceInstalls installs;
  installs.add(QtTextMeasurer::install());
  // The laboratory server counts: a stand-in on loopback is reachable without a network.
  installs.add(kit::Reachability::install(std::make_shared<kit::LinuxReachability>("/proc/net", app.apiBaseURL)));
  if (!settings.position.empty()) {
    std::string problem;
    if (auto provider = DesktopLocationProvider::fromSetting(settings.position, problem)) {
      installs.add(kit::LocationProvider::install(provider));
    } else {
      // Said on the main queue, once the window listens, so the person at the desk sees it too.
      kit::MainQueue::main().async([problem] { deskNotice(problem); });
    }
  }
  // A refused settings file or value: the console has each line; the window says it too.
  if (!app.refusals.empty()) {
    // One refusal shows its own text; three show as "3 settings were refused, their defaults used:
    // the console names them".
    const std::string notice = app.refusals.size() == 1 ? app.refusals.front()
                                                        : std::to_string(app.refusals.size()) +
                                                              " settings were refused, their defaults used: the "
                                                              "console names them";
    kit::MainQueue::main().async([notice] { deskNoticeOfConsoleLine(notice); });
  }
  if (!settings.geocoderURL.empty()) {
    installs.add(kit::GeocodingService::install(
        std::make_shared<HttpGeocodingService>(settings.geocoderURL, app.mapServiceApiKey)));
  }
  if (!settings.tileURL.empty()) {
    installs.add(TileCache::install(std::make_shared<TileCache>(settings.tileURL, settings.tileAttribution,
                                                                TileCache::defaultFolder(settings.tileURL))));
  }
  installs.add(LinkOpener::install(settings.settingsFile));
  // Bluetooth printing is asked for only when the setting is exactly "bluez"; any other value,
  // empty included, passes false.
  installs.add(DeskPrinters::install(settings.labelFolder, settings.printer, settings.bluetooth == "bluez"));
  // A desk has no camera.
  kit::ImagePickerController::setSourceTypeAvailable(kit::ImagePickerSourceType::camera, false);
  // Ties the reset of the camera availability set above to the returned collection, alongside the
  // other services.
  installs.add(kit::ServiceInstall([] { kit::ImagePickerController::resetSourceTypeAvailability(); }));
  return installs;
}

ShellSession::ShellSession(std::shared_ptr<kit::Window> window)
    : widget_(std::make_unique<PhoneWidget>(std::move(window))), media_(std::make_unique<MediaBridge>(widget_.get())) {
  PhoneWidget* widget = widget_.get();
  MediaBridge* media = media_.get();
  // Captures raw pointers, so these callbacks rely on widget_ and media_ outliving them; the
  // destructor's order keeps that.
  widget_->setBeforeFrame([widget, media] {
    if (widget->window()) media->check(*widget->window());
  });
  // Notices come from any thread (a label is printed off the main one): the widget shows them on its own.
  notices_ = listenToDeskNotices([widget](const std::string& text) {
    // A queued call runs showNotice on the widget's own thread, whichever thread raised the
    // notice.
    QMetaObject::invokeMethod(
        widget, [widget, text] { widget->showNotice(text); }, Qt::QueuedConnection);
  });
  loop_ = std::make_unique<EventLoop>([widget] { widget->refresh(); });
  loop_->start();
}

// Notices stop first, so no queued call can reach a widget being torn down. The loop goes before
// the widget whose refresh it calls, and media before the widget it was built with.
ShellSession::~ShellSession() {
  notices_.restore();
  loop_.reset();
  media_.reset();
  widget_.reset();
}

void ShellSession::show() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen the widget is sized at scale 1.
  double scale = screen ? PhoneWidget::fittingScale(screen->availableGeometry().size()) : 1.0;
  widget_->resize(PhoneWidget::sizeFor(scale));
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
}

void ShellSession::reportFirstFrame(QElapsedTimer start) {
  // The flag sits behind a shared pointer so every copy of the observer sees the same value; only
  // the first frame is logged.
  auto reported = std::make_shared<bool>(false);
  widget_->setFrameObserver([start, reported](double) {
    if (*reported) return;
    *reported = true;
    kit::console("First frame drawn " + std::to_string(start.elapsed()) + " ms after start");
  });
}

}  // namespace shell
