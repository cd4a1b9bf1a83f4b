#pragma once

// The running application: its delegate, its key window, its state (active or in the
// background) and the opening of URLs in other applications.
//
// Opening a URL goes through an opener: the desktop shell installs one that hands the link to
// the desktop (xdg-open); by default nothing leaves the process and every opened URL is
// recorded for tests. A URL that opens sends the application to the background, as another
// application takes the screen; enterForeground() brings it back and posts
// willEnterForegroundNotification through the default notification centre.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"

namespace kit {

class Application;
class Window;

using LaunchOptions = UserInfo;

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunchingWithOptions(Application&, const LaunchOptions&) { return true; }
  virtual void applicationDidEnterBackground(Application&) {}
  virtual void applicationWillEnterForeground(Application&) {}
};

enum class ApplicationState { active, inactive, background };

class Application {
 public:
  static Application& shared();

  // Opens the application's page of the system settings.
  static inline const std::string openSettingsURLString = "app-settings:";
  static inline const std::string willEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
  static inline const std::string didEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";

  // Installs the delegate (held strongly, as the application's entry point does) and tells it
  // that launching has finished. Returns what the delegate answers.
  bool launch(std::shared_ptr<ApplicationDelegate> delegate, const LaunchOptions& options = {});
  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

  std::shared_ptr<Window> keyWindow() const;

  ApplicationState applicationState() const { return state_; }
  // Another application took the screen. Nothing happens when already in the background.
  void enterBackground();
  // The person came back: posts willEnterForegroundNotification, then the application is
  // active. Nothing happens unless it was in the background.
  void enterForeground();

  // Whether some application handles the URL: by default http, https, tel, mailto, maps and
  // the settings URL; an opener's own answer once one is installed.
  bool canOpenURL(const std::string& url) const;
  // Opens the URL with no options and no completion; records it when it opened.
  void openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return opened_; }
  // Forgets the URLs recorded so far.
  void forgetOpenedURLs() { std::vector<std::string>().swap(opened_); }

  struct Opener {
    std::function<bool(const std::string&)> canOpen;
    std::function<bool(const std::string&)> open;  // true when it opened
  };
  // Replaces the default opener; an empty Opener restores it.
  void setOpener(Opener opener) { opener_ = std::move(opener); }

  // Forgets the delegate, the recorded URLs and the opener; the state becomes active.
  void reset();

 private:
  Application() = default;

  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::active;
  std::vector<std::string> opened_;
  Opener opener_;
};

}  // namespace kit
