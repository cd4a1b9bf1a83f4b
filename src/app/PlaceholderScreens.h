#pragma once

// Stand-ins for the screens of later subsystems, registered in the storyboard "Main" under the
// real identifiers so that every road that opens them works before they are built. Each shows
// its identifier as title and label (so a test and a person can see it was reached) and takes
// the properties its openers set. A subsystem's own registration, made after these, replaces
// the placeholder; the classes live in their own namespace so the real ones can share the name.

#include <cstdint>
#include <memory>
#include <string>

#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Storyboard;
}

namespace placeholder {

class PlaceholderScreen : public kit::ViewController {
 public:
  explicit PlaceholderScreen(std::string identifier) : identifier_(std::move(identifier)) {}
  const char* className() const override { return identifier_.c_str(); }
  const std::string& identifier() const { return identifier_; }
  std::shared_ptr<kit::Label> lblIdentifier;

  void viewDidLoad() override;

 private:
  std::string identifier_;
};

class HomeVC : public PlaceholderScreen {
 public:
  HomeVC() : PlaceholderScreen("HomeVC") {}
  std::string ProfileImage;  // the technician's image link, handed over by the login
};

class ClientVC : public PlaceholderScreen {
 public:
  ClientVC() : PlaceholderScreen("ClientVC") {}
  std::string contactsPerson;
  std::string selected_patient;
  int64_t vistorIDs = 0;
  std::string orderiDss;
  std::string latt_client_Value;
  std::string long_client_Value;
};

class MessageVC : public PlaceholderScreen {
 public:
  MessageVC() : PlaceholderScreen("MessageVC") {}
  std::string screenType;
  std::string orderID;
  std::string orderRef;
};

class StartShiftMapPopUPVC : public PlaceholderScreen {
 public:
  StartShiftMapPopUPVC() : PlaceholderScreen("StartShiftMapPopUPVC") {}
  std::string lat_startShift_Value;
  std::string long_startShift_Value;
};

class OrderDetailVC : public PlaceholderScreen {
 public:
  OrderDetailVC() : PlaceholderScreen("OrderDetailVC") {}
  std::string selected_order;
  std::string orderRef;
};

class BatchPopUpVC : public PlaceholderScreen {
 public:
  BatchPopUpVC() : PlaceholderScreen("BatchPopUpVC") {}
  std::string clientID;
  int64_t orderID = 0;
};

// Registers a placeholder under every identifier of a screen of a later subsystem.
void registerPlaceholderScreens(kit::Storyboard& storyboard);
// Registers the placeholder of one identifier again, in place of whatever is registered (a test
// that is about another screen keeps this one out of its way). False for an unknown identifier.
bool registerPlaceholderScreen(kit::Storyboard& storyboard, const std::string& identifier);

}  // namespace placeholder

using placeholder::registerPlaceholderScreen;
using placeholder::registerPlaceholderScreens;
