/*
 * Lets a storyboard build the login screen under the name "LoginVC".
 */
#include "session/SessionScreens.h"

#include "kit/ui/Storyboard.h"
#include "session/LoginVC.h"

void registerSessionScreens(kit::Storyboard& storyboard) { storyboard.registerController<LoginVC>("LoginVC"); }
