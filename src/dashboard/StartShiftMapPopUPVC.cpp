/*
 * Builds the route-map pop-up that accepts the whole route and handles its reply. loadView lays
 * out the note and the two buttons, and popUpDidLoad attaches the note's placeholder behaviour.
 * Submit sends submitRequest through sendPopUpRequest, and the reply comes back to
 * applyAcceptAllRouteReply. That method shows the server's message and, on success while the
 * pop-up is still on screen, dismisses it and later pops the navigation stack back to the
 * dashboard.
 */
#include "dashboard/StartShiftMapPopUPVC.h"

#include <utility>

#include "dashboard/HomeVC.h"
#include "dashboard/PopUpVC+Kinds.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "ui/Controls.h"
#include "ui/PopUpAppearance.h"
#include "ui/PopUpLayout.h"

namespace {

// A dynamic_cast test, so any subclass of HomeVC also counts as the dashboard.
bool isDashboard(const kit::ViewController& controller) { return dynamic_cast<const HomeVC*>(&controller) != nullptr; }

}  // namespace

void StartShiftMapPopUPVC::loadView() {
  // The card is inset 20 on each side, so on a 375-wide screen it is 335 wide.
  const double width = kit::Screen::width - 40;
  txtView = makeNotesTextView();
  // txtView must exist before this call because it is handed in as the card's content. The submit
  // button is wired here to btnSubmitAction.
  auto parts = buildPopUp(
      {.cardFrame = kit::Rect{20, 250, width, 260}, .submit = &StartShiftMapPopUPVC::btnSubmitAction}, {txtView});
  viewStarShiftPopUp = parts.card;
  btnCancel = parts.cancel;
  btnSumbit = parts.submit;
  PopUpColumn column(width, 20);
  column.row(*txtView, 150, 24);
  column.buttonPair(*btnCancel, *btnSumbit);
}

void StartShiftMapPopUPVC::popUpDidLoad() {
  // The handed-over position is only logged; the request takes the application's current Lat/Long
  // instead.
  kit::console("lat_startShift_Value: " + lat_startShift_Value);
  kit::console("long_startShift_Value: " + long_startShift_Value);

  // note_ must be attached before any Submit, because submitRequest dereferences it.
  note_ = NotesBehaviour::attach(*txtView, notePlaceholder, kit::Color::lightGray());
  txtView->layer().cornerRadius = 6;
}

void StartShiftMapPopUPVC::btnSubmitAction() { postAcceptAllRoute(); }

PopUpRequest StartShiftMapPopUPVC::submitRequest() const {
  // The position is read when the request is built, at each Submit, so a retry after a failure
  // sends the latest position.
  return {"dashboardacceptedallroute",
          {naming("tech_id", storedTechId()),
           {"statusnotes", note_->textToSend()},
           filledIn("latitude", appDelegate().Lat),
           filledIn("longitude", appDelegate().Long)}};
}

void StartShiftMapPopUPVC::postAcceptAllRoute() {
  sendPopUpRequest([](StartShiftMapPopUPVC& self, const ServerReply& reply, const FormAnswer& form) {
    self.applyAcceptAllRouteReply(reply, form);
  });
}

void StartShiftMapPopUPVC::applyAcceptAllRouteReply(const ServerReply& reply, const FormAnswer& form) {
  // The closure is the success path. The message toast lasts toastDuration, 0.6 s, wherever sayOn
  // places it.
  handleMessageFirstReply(form.sayOn(reply.isOK()).get(), reply, ReplyShapeOptions{ReplyToast{toastDuration}}, [&] {
    // Nothing beneath needs telling: the dashboard under the map asks for its list again as it
    // appears, whether this pop-up takes it there or the person goes back.
    form.succeeded({.onTheForm = [this] {
      // A shared pointer to the pop-up keeps it alive through its dismissal until the redirect
      // runs redirectDelay (0.8 s) later.
      dismissPopUpAnimated(*this,
                           {redirectDelay, [self = sharedAs<StartShiftMapPopUPVC>()] { self->RedirectToSiteList(); }});
    }});
  });
}

void StartShiftMapPopUPVC::RedirectToSiteList() {
  auto navigation = navigationController();
  if (!navigation) return;
  // Walks from the bottom of the stack and stops at the first dashboard, so a deeper dashboard is
  // never the target.
  for (const auto& controller : navigation->viewControllers()) {
    if (controller && isDashboard(*controller)) {
      navigation->popToViewController(*controller, true);
      return;
    }
  }
}
