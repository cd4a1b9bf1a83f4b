#include "client/ClientScreens.h"

#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "client/OrderDetailVC.h"
#include "client/OrderVC.h"
#include "kit/ui/Storyboard.h"

void registerClientScreens(kit::Storyboard& storyboard) {
  registerClientCellNibs();
  storyboard.registerController<ClientVC>("ClientVC");
  storyboard.registerController<OrderVC>("OrderVC");
  storyboard.registerController<OrderDetailVC>("OrderDetailVC");
}
