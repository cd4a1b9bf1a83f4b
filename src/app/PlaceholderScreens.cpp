#include "app/PlaceholderScreens.h"

#include "kit/ui/Storyboard.h"
#include "kit/ui/View.h"

namespace placeholder {

void PlaceholderScreen::viewDidLoad() {
  setTitle(identifier_);
  view()->setBackgroundColor(kit::Color::white());
  lblIdentifier = kit::View::make<kit::Label>();
  lblIdentifier->setFrame(kit::Rect{20, 120, view()->frame().width() - 40, 30});
  lblIdentifier->setText(identifier_);
  view()->addSubview(lblIdentifier);
}

void registerPlaceholderScreens(kit::Storyboard& storyboard) {
  storyboard.registerController<HomeVC>("HomeVC");
  storyboard.registerController<ClientVC>("ClientVC");
  storyboard.registerController<MessageVC>("MessageVC");
  storyboard.registerController<StartShiftMapPopUPVC>("StartShiftMapPopUPVC");
  storyboard.registerController<OrderDetailVC>("OrderDetailVC");
  storyboard.registerController<BatchPopUpVC>("BatchPopUpVC");
  for (const char* identifier :
       {"CollectedVC", "NearByViewController", "MapViewController", "DropOffVC", "PopUpVC", "OrderVC",
        "ChangeOrderPopUpVC", "RejectOrderPopUp", "NewCollectedScreenVC", "NewCollectedViewVC"}) {
    storyboard.registerController(identifier, [identifier](kit::Storyboard&) {
      return std::make_shared<PlaceholderScreen>(identifier);
    });
  }
}

}  // namespace placeholder
