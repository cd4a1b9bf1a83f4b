#pragma once

// Putting the desktop together. installServices gives kit the desktop's services before the
// application launches (text measuring on real fonts, the position, the geocoder, link opening,
// the printers, no camera); a ShellSession then shows the launched application's window and runs
// kit's main queue on the Qt event loop until the window closes.

#include <QElapsedTimer>
#include <memory>

#include "EventLoop.h"
#include "PhoneWidget.h"
#include "app/AppSettings.h"
#include "kit/foundation/ServiceSlot.h"
#include "services/MediaBridge.h"
#include "services/ShellSettings.h"

namespace shell {

// Needs a QGuiApplication. Console lines name what is missing; nothing is fatal. The services
// are in force while the caller holds what this returns.
[[nodiscard]] kit::ServiceInstalls installServices(const AppSettings& app, const ShellSettings& settings);

class ShellSession {
 public:
  explicit ShellSession(std::shared_ptr<kit::Window> window);
  ~ShellSession();

  PhoneWidget& widget() { return *widget_; }
  EventLoop& loop() { return *loop_; }
  MediaBridge& media() { return *media_; }

  // Sizes the window to fit the screen and shows it.
  void show();
  // Says in the console how long the first frame took from `start` (once).
  void reportFirstFrame(QElapsedTimer start);

 private:
  std::unique_ptr<PhoneWidget> widget_;
  std::unique_ptr<MediaBridge> media_;
  std::unique_ptr<EventLoop> loop_;
  kit::ServiceInstall notices_;
};

}  // namespace shell
