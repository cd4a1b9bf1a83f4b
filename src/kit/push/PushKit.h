#pragma once

// The push-notification kit: set up once at launch, asks the user for permission, and tells
// subscription observers (held weakly) when the device's push subscription changes. Answers
// and changes are delivered on the main queue.
//
// PushKit itself is the kit with no push service behind it (the desktop has none): it keeps
// its settings, answers the permission prompt with "not accepted" and has no subscription.
// Tests install a FakePushKit and drive it. The application id is configuration of the
// deployment; the kit never prints it.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/ServiceSlot.h"

namespace kit {

enum class PushLogLevel { none, fatal, error, warn, info, debug, verbose };
enum class InFocusDisplayType { none, inAppAlert, notification };

struct PushSettings {
  bool autoPrompt = true;      // ask for permission at initialisation
  bool inAppLaunchURL = true;  // open notification links inside the application
  friend bool operator==(const PushSettings&, const PushSettings&) = default;
};

struct SubscriptionState {
  std::optional<std::string> userId;  // the device's id with the push service
  std::optional<std::string> pushToken;
  bool subscribed = false;
  std::string description() const;
  friend bool operator==(const SubscriptionState&, const SubscriptionState&) = default;
};

struct SubscriptionStateChange {
  SubscriptionState from;
  SubscriptionState to;
  std::string description() const;
};

class SubscriptionObserver {
 public:
  virtual ~SubscriptionObserver() = default;
  virtual void onSubscriptionChange(const SubscriptionStateChange& change) = 0;
};

class PushKit : public std::enable_shared_from_this<PushKit> {
 public:
  PushKit() = default;
  virtual ~PushKit() = default;
  PushKit(const PushKit&) = delete;
  PushKit& operator=(const PushKit&) = delete;

  static PushKit& shared();
  // Until the guard goes; nullptr restores the kit without a service.
  [[nodiscard]] static ServiceInstall install(std::shared_ptr<PushKit> kit);

  void setLogLevel(PushLogLevel console, PushLogLevel visual);
  // Starts the kit for `appId` (no handler for notification actions).
  void initialize(const std::string& appId, const PushSettings& settings);
  void setInFocusDisplayType(InFocusDisplayType type);
  // Asks the user; `completion` gets the answer on the main queue.
  void promptForPushNotifications(std::function<void(bool accepted)> completion);

  // Adding an observer twice keeps one registration.
  void addSubscriptionObserver(std::weak_ptr<SubscriptionObserver> observer);
  void removeSubscriptionObserver(const SubscriptionObserver* observer);
  // The subscription, once the service has one.
  std::optional<SubscriptionState> subscriptionState() const;

  PushLogLevel consoleLogLevel() const;
  PushLogLevel visualLogLevel() const;
  InFocusDisplayType inFocusDisplayType() const;
  std::optional<PushSettings> settings() const;  // set by initialize
  bool isInitialized() const;

 protected:
  // What a service does with the prompt: answer through answerPrompt, now or later.
  virtual void prompt(std::function<void(bool)> completion);
  // Calls a prompt's completion on the main queue.
  static void answerPrompt(std::function<void(bool)> completion, bool accepted);
  // A new subscription state: observers hear the change on the main queue.
  void changeSubscription(SubscriptionState to);
  std::string appId() const {
    std::lock_guard lock(mutex_);
    return appId_;
  }

 private:
  void log(PushLogLevel level, const std::string& line) const;

  mutable std::mutex mutex_;  // services may report from their own thread
  PushLogLevel consoleLevel_ = PushLogLevel::warn;
  PushLogLevel visualLevel_ = PushLogLevel::none;
  InFocusDisplayType displayType_ = InFocusDisplayType::inAppAlert;
  std::optional<PushSettings> settings_;
  std::string appId_;
  std::optional<SubscriptionState> state_;
  std::vector<std::weak_ptr<SubscriptionObserver>> observers_;
};

}  // namespace kit
