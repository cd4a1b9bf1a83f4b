/*
 * Sets up push notifications after launch. startPushKit configures the shared push kit with the
 * application's push app id and asks for permission. The answer goes to
 * handlePushPermissionAnswer, which logs it, registers the delegate for subscription changes
 * whether or not permission was given, and logs the current device id. Each subscription change is
 * logged and, when it carries a user id, stored under SessionKey::playerId in the user defaults.
 */
#include "app/AppDelegate.h"
#include "app/AppSettings.h"
#include "kit/foundation/Console.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"

void AppDelegate::startPushKit() {
  auto& push = kit::PushKit::shared();
  push.setLogLevel(kit::PushLogLevel::verbose, kit::PushLogLevel::none);
  kit::PushSettings settings;
  settings.autoPrompt = false;
  settings.inAppLaunchURL = false;
  push.initialize(AppSettings::current().pushAppId, settings);
  push.setInFocusDisplayType(kit::InFocusDisplayType::notification);
  // The weak capture keeps the prompt from holding the delegate alive; an answer that arrives
  // after the delegate is gone is ignored.
  push.promptForPushNotifications([weak = weak_from_this()](bool accepted) {
    if (auto self = weak.lock()) self->handlePushPermissionAnswer(accepted);
  });
}

void AppDelegate::handlePushPermissionAnswer(bool accepted) {
  kit::console(std::string("User accepted notifications: ") + (accepted ? "true" : "false"));
  auto& push = kit::PushKit::shared();
  push.addSubscriptionObserver(weak_from_this());
  if (auto state = push.subscriptionState()) kit::console("Push device id: " + state->userId.value_or(""));
}

void AppDelegate::handleSubscriptionChange(const kit::SubscriptionStateChange& change) {
  if (!change.from.subscribed && change.to.subscribed) kit::console("Subscribed for push notifications!");
  kit::console("SubscriptionStateChange: \n" + change.description());
  // A change without a user id leaves the stored value as it was.
  if (change.to.userId) {
    userDefaults().setString(SessionKey::playerId, *change.to.userId);
    kit::console("Current playerId " + *change.to.userId);
  }
}
