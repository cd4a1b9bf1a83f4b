/*
 * Binds the two messaging controller types to their storyboard identifiers, so the storyboard can
 * create either one by that name.
 */
#include "messaging/MessagingScreens.h"

#include "kit/ui/Storyboard.h"
#include "messaging/MessageListVC.h"
#include "messaging/MessageVC.h"

void registerMessagingScreens(kit::Storyboard& storyboard) {
  storyboard.registerController<MessageVC>("MessageVC");
  storyboard.registerController<MessageListVC>("MessageListVC");
}
