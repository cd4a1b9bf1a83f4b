#include "dashboard/StartShiftMapPopUPVC.h"

#include <utility>

#include "dashboard/HomeVC.h"
#include "dashboard/PopUpVC+Kinds.h"
#include "kit/foundation/Console.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/Palette.h"
#include "ui/PopUpAppearance.h"
#include "ui/PopUpLayout.h"
#include "ui/Wiring.h"

namespace {

bool isDashboard(const kit::ViewController& controller) { return dynamic_cast<const HomeVC*>(&controller) != nullptr; }

}  // namespace

void StartShiftMapPopUPVC::loadView() {
  auto root = kit::View::make(kit::Screen::bounds());
  root->setAutoresizingMask(kit::flexibleWidth | kit::flexibleHeight);

  const double width = kit::Screen::width - 40;
  viewStarShiftPopUp = makePopUpCard(kit::Rect{20, 250, width, 260});
  viewStarShiftPopUp->setAutoresizingMask(kit::flexibleLeftMargin | kit::flexibleRightMargin | kit::flexibleTopMargin |
                                          kit::flexibleBottomMargin);
  root->addSubview(viewStarShiftPopUp);

  txtView = makeNotesTextView();
  btnCancel = makeButton("Cancel", kit::Color::gray());
  btnSumbit = makeButton("Submit", Palette::brandBlue());
  PopUpColumn column(width, 20);
  column.row(*txtView, 150, 24);
  column.buttonPair(*btnCancel, *btnSumbit);
  viewStarShiftPopUp->addSubview(txtView);
  viewStarShiftPopUp->addSubview(btnCancel);
  viewStarShiftPopUp->addSubview(btnSumbit);

  wire(*btnSumbit, *this, &StartShiftMapPopUPVC::btnSubmitAction);
  wire(*btnCancel, *this, &StartShiftMapPopUPVC::btnCancelAction);
  setView(root);
}

void StartShiftMapPopUPVC::viewDidLoad() {
  kit::console("lat_startShift_Value: " + lat_startShift_Value);
  kit::console("long_startShift_Value: " + long_startShift_Value);

  note_ = NotesBehaviour::attach(*txtView, notePlaceholder, kit::Color::lightGray());
  txtView->layer().cornerRadius = 6;

  showPopUpCard(*this, *viewStarShiftPopUp, {btnSumbit.get(), btnCancel.get()});
}

void StartShiftMapPopUPVC::btnSubmitAction() {
  postAcceptAllRoute(storedTechId(), note_->textToSend(), appDelegate().Lat, appDelegate().Long);
}

void StartShiftMapPopUPVC::btnCancelAction() { dismissPopUpAnimated(*this); }

void StartShiftMapPopUPVC::postAcceptAllRoute(const std::string& techId, const std::string& notes,
                                              const std::string& latitude, const std::string& longitude) {
  sendFormRequest(
      *this, "dashboardacceptedallroute",
      {{"tech_id", techId}, {"statusnotes", notes}, {"latitude", latitude}, {"longitude", longitude}},
      [self = sharedAs<StartShiftMapPopUPVC>()](const ServerReply& reply) { self->applyAcceptAllRouteReply(reply); });
}

void StartShiftMapPopUPVC::applyAcceptAllRouteReply(const ServerReply& reply) {
  handleMessageFirstReply(*this, reply, ReplyShapeOptions{ReplyToast{toastDuration}}, [this] {
    dismissPopUpAnimated(*this,
                         {redirectDelay, [self = sharedAs<StartShiftMapPopUPVC>()] { self->RedirectToSiteList(); }});
  });
}

void StartShiftMapPopUPVC::RedirectToSiteList() {
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& controller : navigation->viewControllers()) {
    if (controller && isDashboard(*controller)) {
      navigation->popToViewController(*controller, true);
      return;
    }
  }
}
