/*
 * Implements the push kit that has no service behind it. All of its state sits behind one mutex.
 * log and changeSubscription copy what they need under the lock and release it before they write
 * to the console or post to the main queue. initialize stores the settings and, when autoPrompt is
 * on, goes through the virtual prompt, whose base version answers false. Subclasses report a new
 * subscription through changeSubscription, which hands a snapshot of the observers to the main
 * queue.
 */
#include "kit/push/PushKit.h"

#include <algorithm>

#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"

namespace kit {
namespace {

// The default kit is a plain PushKit, so nothing is ever subscribed until a subclass is installed.
ServiceSlot<PushKit>& slot() {
  static auto* s = new ServiceSlot<PushKit>(
      []() -> std::shared_ptr<PushKit> { return std::make_shared<PushKit>(); });  // lives for the process
  return *s;
}

}  // namespace

std::string SubscriptionState::description() const {
  return std::string("{subscribed: ") + (subscribed ? "true" : "false") + ", userId: " + userId.value_or("none") +
         ", pushToken: " + pushToken.value_or("none") + "}";
}

std::string SubscriptionStateChange::description() const {
  return "from: " + from.description() + "\nto: " + to.description();
}

PushKit& PushKit::shared() { return slot().current(); }

ServiceInstall PushKit::install(std::shared_ptr<PushKit> kit) { return slot().install(std::move(kit)); }

// The threshold is read under the lock but written out after the lock is released. A line passes
// when its level is not none and comes at or before the console level in the enum order. With the
// default warn, fatal, error and warn lines pass, and info lines do not.
void PushKit::log(PushLogLevel level, const std::string& line) const {
  PushLogLevel threshold;
  {
    std::lock_guard lock(mutex_);
    threshold = consoleLevel_;
  }
  if (level != PushLogLevel::none && level <= threshold) console("PushKit: " + line);
}

// The visual level is only stored here, and visualLogLevel reads it back.
void PushKit::setLogLevel(PushLogLevel consoleLevel, PushLogLevel visual) {
  std::lock_guard lock(mutex_);
  consoleLevel_ = consoleLevel;
  visualLevel_ = visual;
}

// The settings are stored before the automatic prompt, so a prompt override already sees
// isInitialized as true. Calling this again overwrites the settings and prompts again when
// autoPrompt is on. The answer to the automatic prompt is thrown away.
void PushKit::initialize(const std::string& appId, const PushSettings& settings) {
  {
    std::lock_guard lock(mutex_);
    appId_ = appId;
    settings_ = settings;
  }
  log(PushLogLevel::verbose, std::string("initialized; automatic prompt ") + (settings.autoPrompt ? "on" : "off") +
                                 ", in-app launch URL " + (settings.inAppLaunchURL ? "on" : "off"));
  if (settings.autoPrompt) prompt([](bool) {});
}

void PushKit::setInFocusDisplayType(InFocusDisplayType type) {
  std::lock_guard lock(mutex_);
  displayType_ = type;
}

void PushKit::promptForPushNotifications(std::function<void(bool)> completion) {
  log(PushLogLevel::verbose, "prompting for push notifications");
  prompt(std::move(completion));
}

void PushKit::prompt(std::function<void(bool)> completion) { answerPrompt(std::move(completion), false); }

// An empty completion is dropped without posting anything. Otherwise the answer is captured by
// value and posted to the main queue instead of being called here.
void PushKit::answerPrompt(std::function<void(bool)> completion, bool accepted) {
  if (!completion) return;
  MainQueue::main().async([completion = std::move(completion), accepted] { completion(accepted); });
}

// An observer that has already expired is ignored. Each add first prunes expired entries, then
// compares by the object the pointer owns, so adding the same observer twice keeps one
// registration.
void PushKit::addSubscriptionObserver(std::weak_ptr<SubscriptionObserver> observer) {
  auto strong = observer.lock();
  if (!strong) return;
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [](const auto& o) { return o.expired(); });
  const bool known = std::ranges::any_of(observers_, [&](const auto& o) { return o.lock() == strong; });
  if (!known) observers_.push_back(std::move(observer));
}

// Removes by address and prunes expired entries in the same pass; an unknown or null pointer only
// prunes.
void PushKit::removeSubscriptionObserver(const SubscriptionObserver* observer) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [&](const auto& o) {
    auto strong = o.lock();
    return !strong || strong.get() == observer;
  });
}

std::optional<SubscriptionState> PushKit::subscriptionState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

PushLogLevel PushKit::consoleLogLevel() const {
  std::lock_guard lock(mutex_);
  return consoleLevel_;
}

PushLogLevel PushKit::visualLogLevel() const {
  std::lock_guard lock(mutex_);
  return visualLevel_;
}

InFocusDisplayType PushKit::inFocusDisplayType() const {
  std::lock_guard lock(mutex_);
  return displayType_;
}

std::optional<PushSettings> PushKit::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

bool PushKit::isInitialized() const {
  std::lock_guard lock(mutex_);
  return settings_.has_value();
}

// When there was no state, from is a default SubscriptionState: not subscribed and with no ids.
// The observers are copied under the lock and only locked when the posted block runs. So an
// observer released in between is skipped, and one added after this call does not hear this
// change. Both captures are copies, so a later change cannot alter what this one delivers.
void PushKit::changeSubscription(SubscriptionState to) {
  SubscriptionStateChange change;
  std::vector<std::weak_ptr<SubscriptionObserver>> observers;
  {
    std::lock_guard lock(mutex_);
    change.from = state_.value_or(SubscriptionState{});
    change.to = to;
    state_ = std::move(to);
    observers = observers_;
  }
  MainQueue::main().async([observers, change] {
    for (const auto& weak : observers) {
      if (auto o = weak.lock()) o->onSubscriptionChange(change);
    }
  });
}

}  // namespace kit
