/*
 * Keeps the state of the one process-wide application and passes launch, background and foreground
 * moves to its delegate and then to notification observers. URLs go through a replaceable opener.
 * Without one, a fixed list of schemes decides, and each URL that opens is recorded and sends the
 * application to the background.
 */
#include "kit/ui/Application.h"

#include <algorithm>
#include <cctype>

#include "kit/ui/Window.h"

namespace kit {
namespace {

std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme = url.substr(0, colon);
  bool valid = std::isalpha(static_cast<unsigned char>(scheme[0])) &&
               std::all_of(scheme.begin(), scheme.end(),
                           [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
  if (!valid) return {};
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

bool defaultCanOpen(const std::string& url) {
  static const char* const kSchemes[] = {"http", "https", "tel", "mailto", "maps", "app-settings"};
  std::string scheme = schemeOf(url);
  return std::any_of(std::begin(kSchemes), std::end(kSchemes), [&](const char* s) { return scheme == s; });
}

}  // namespace

Application& Application::shared() {
  static Application application;
  return application;
}

// The state becomes active even when there is no delegate; in that case the call returns false.
// The local copy keeps the delegate alive even if didFinishLaunching replaces delegate_.
bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const LaunchOptions& options) {
  delegate_ = std::move(delegate);
  state_ = ApplicationState::active;
  if (!delegate_) return false;
  auto keep = delegate_;
  return keep->didFinishLaunchingWithOptions(*this, options);
}

std::shared_ptr<Window> Application::keyWindow() const { return Window::keyWindow(); }

// A second call while in the background does nothing. The delegate hears the move before the
// notification is posted.
void Application::enterBackground() {
  if (state_ == ApplicationState::background) return;
  state_ = ApplicationState::background;
  if (auto d = delegate_) d->applicationDidEnterBackground(*this);
  NotificationCenter::defaultCenter().post(didEnterBackgroundNotification);
}

// Only moves out of the background. The state is inactive while the delegate and observers hear
// the move, and active afterwards.
void Application::enterForeground() {
  if (state_ != ApplicationState::background) return;
  state_ = ApplicationState::inactive;
  if (auto d = delegate_) d->applicationWillEnterForeground(*this);
  NotificationCenter::defaultCenter().post(willEnterForegroundNotification);
  state_ = ApplicationState::active;
}

bool Application::canOpenURL(const std::string& url) const {
  if (url.empty()) return false;
  if (opener_.canOpen) return opener_.canOpen(url);
  return defaultCanOpen(url);
}

void Application::openURL(const std::string& url) {
  if (!canOpenURL(url)) return;
  // With no open function, a URL that passed canOpenURL counts as opened. A refused open records
  // nothing and leaves the state alone.
  bool opened = opener_.open ? opener_.open(url) : true;
  if (!opened) return;
  opened_.push_back(url);
  enterBackground();
}

void Application::reset() {
  delegate_.reset();
  state_ = ApplicationState::active;
  opened_.clear();
  opener_ = {};
}

}  // namespace kit
