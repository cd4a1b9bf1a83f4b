#include "app/AppDelegate.h"

void AppDelegate::startPushKit() {}

void AppDelegate::handlePushPermissionAnswer(bool) {}
