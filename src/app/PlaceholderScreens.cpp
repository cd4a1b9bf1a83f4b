/*
 * Loads the placeholder screens' views and registers the screens in a storyboard. Six identifiers
 * get their own subclass, which holds the properties their openers set. The identifiers in
 * kPlainIdentifiers share the plain PlaceholderScreen, built with its identifier.
 */
#include "app/PlaceholderScreens.h"

#include "kit/ui/Storyboard.h"
#include "kit/ui/View.h"

namespace placeholder {

void PlaceholderScreen::viewDidLoad() {
  setTitle(identifier_);
  view()->setBackgroundColor(kit::Color::white());
  lblIdentifier = kit::View::make<kit::Label>();
  // This leaves a 20-point margin on each side: on a 375-wide view the label is 335 wide.
  lblIdentifier->setFrame(kit::Rect{20, 120, view()->frame().width() - 40, 30});
  lblIdentifier->setText(identifier_);
  view()->addSubview(lblIdentifier);
}

namespace {

const char* const kPlainIdentifiers[] = {"CollectedVC",        "NearByViewController", "MapViewController",
                                         "DropOffVC",          "PopUpVC",              "OrderVC",
                                         "ChangeOrderPopUpVC", "RejectOrderPopUp",     "NewCollectedScreenVC",
                                         "NewCollectedViewVC"};

}  // namespace

bool registerPlaceholderScreen(kit::Storyboard& storyboard, const std::string& identifier) {
  if (identifier == "HomeVC") {
    storyboard.registerController<HomeVC>(identifier);
  } else if (identifier == "ClientVC") {
    storyboard.registerController<ClientVC>(identifier);
  } else if (identifier == "MessageVC") {
    storyboard.registerController<MessageVC>(identifier);
  } else if (identifier == "StartShiftMapPopUPVC") {
    storyboard.registerController<StartShiftMapPopUPVC>(identifier);
  } else if (identifier == "OrderDetailVC") {
    storyboard.registerController<OrderDetailVC>(identifier);
  } else if (identifier == "BatchPopUpVC") {
    storyboard.registerController<BatchPopUpVC>(identifier);
  } else {
    bool known = false;
    for (const char* plain : kPlainIdentifiers) known = known || identifier == plain;
    // An unknown identifier returns false before anything is registered.
    if (!known) return false;
    // The identifier is captured by value, so the factory keeps its own copy after this call
    // returns.
    storyboard.registerController(identifier, [identifier](kit::Storyboard&) {
      return std::make_shared<PlaceholderScreen>(identifier);
    });
  }
  return true;
}

// Every identifier passed here is known, so each call would return true and none of the results is
// checked.
void registerPlaceholderScreens(kit::Storyboard& storyboard) {
  for (const char* identifier : {"HomeVC", "ClientVC", "MessageVC", "StartShiftMapPopUPVC", "OrderDetailVC",
                                 "BatchPopUpVC"}) {
    registerPlaceholderScreen(storyboard, identifier);
  }
  for (const char* identifier : kPlainIdentifiers) registerPlaceholderScreen(storyboard, identifier);
}

}  // namespace placeholder
