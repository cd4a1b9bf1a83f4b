/*
 * Registers the client visit's controllers under their storyboard identifiers, after first
 * registering the strip header and footer nibs they use.
 */
#include "client/ClientScreens.h"

#include "client/ChangeOrderPopUpVC.h"
#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "client/OrderDetailVC.h"
#include "client/OrderVC.h"
#include "client/RejectOrderPopUp.h"
#include "kit/ui/Storyboard.h"

void registerClientScreens(kit::Storyboard& storyboard) {
  registerClientCellNibs();
  storyboard.registerController<ClientVC>("ClientVC");
  storyboard.registerController<OrderVC>("OrderVC");
  storyboard.registerController<OrderDetailVC>("OrderDetailVC");
  storyboard.registerController<ChangeOrderPopUpVC>("ChangeOrderPopUpVC");
  storyboard.registerController<RejectOrderPopUp>("RejectOrderPopUp");
}
