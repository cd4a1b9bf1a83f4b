/*
 * Runs the route and client status pop-up. loadView builds the card. popUpDidLoad reads the
 * requested kind, sets its title and message, and defers the reason row until the load has
 * finished. Submit sends the kind's endpoint with the fields statusFields builds from kind_, the
 * stored technician, the explanation, the app's position and the chosen reason. handleStatusReply
 * shows the server's message; on success it marks the pop-up confirmed, clears the kind's flag,
 * dismisses the pop-up and posts the kind's notification. Cancel dismisses the pop-up and, for
 * client rejection or arrival, announces the cancel.
 */
#include "dashboard/PopUpVC.h"

#include <algorithm>
#include <utility>

#include "dashboard/PopUpVC+Kinds.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/StatusPalette.h"
#include "net/ReplyShapes.h"
#include "ui/Controls.h"
#include "ui/Notes.h"
#include "ui/PopUpAppearance.h"
#include "ui/PopUpLayout.h"

namespace {

// The card: title, message, the reason row (as high as its constraint says), the explanation
// and the two buttons, top to bottom.
void layOutCard(PopUpVC& o, kit::View& card) {
  PopUpColumn column(card.bounds().width(), 20);
  column.row(*o.lblPopUpTitle, 24, 8);
  column.row(*o.lblPopUpMessage, 84, 8);
  // A hidden reason row has height 0 and also loses its 8-point gap, so it leaves no blank space
  // between the message and the explanation.
  const double row = o.heightStackView->constant();
  column.row(*o.viewStack, row, row > 0 ? 8 : 0);
  // The field takes the row's width and its own constraint's height; showReasonRow moves both
  // constraints together.
  o.txtFieldSelectReason->setFrame({0, 0, column.width(), o.heightTextFieldConstraint->constant()});
  column.row(*o.txtView, 110, 16);
  column.buttonPair(*o.btnCancel, *o.btnSubmit);
}

// A key with nothing stored reads as an empty string.
std::string storedText(const char* key) { return userDefaults().stringForKey(key).value_or(""); }

}  // namespace

void PopUpVC::loadView() {
  // The layout's own texts, shown when no kind was asked for.
  lblPopUpMessage = kit::View::make<kit::Label>();
  lblPopUpMessage->setText("Please enter your explanation below and tap submit.");
  lblPopUpMessage->setNumberOfLines(0);
  lblPopUpMessage->setFont(kit::Font::system(14));
  lblPopUpMessage->setTextAlignment(kit::TextAlignment::center);

  viewStack = kit::View::make();
  txtFieldSelectReason = kit::View::make<kit::TextField>();
  txtFieldSelectReason->setPlaceholder("Select Reason");
  txtFieldSelectReason->setBorderStyle(kit::TextBorderStyle::roundedRect);
  viewStack->addSubview(txtFieldSelectReason);

  txtView = makeNotesTextView();

  auto parts = buildPopUp({.className = "PopUpCard",
                           .layOut = layOutCard,
                           .cardFrame = kit::Rect{20, 170, kit::Screen::width - 40, 420},
                           .title = PopUpTitle{.text = "Status"},
                           .submit = &PopUpVC::btnSubmitAction,
                           .cancel = &PopUpVC::btnCancelAction},
                          {lblPopUpMessage, viewStack, txtView});
  viewPopUp = parts.card;
  lblPopUpTitle = parts.title;
  btnCancel = parts.cancel;
  btnSubmit = parts.submit;

  // Both heights start at 34, the shown height; showReasonRow later sets them to 34 or 0.
  heightStackView = std::make_shared<kit::LayoutConstraint>(34, "heightStackView");
  heightTextFieldConstraint = std::make_shared<kit::LayoutConstraint>(34, "heightTextFieldConstraint");
  heightStackView->setView(viewPopUp);
  heightTextFieldConstraint->setView(viewPopUp);
  // Being the field's delegate lets the start of editing build the reason wheel.
  txtFieldSelectReason->setDelegate(sharedAs<kit::TextFieldDelegate>());
}

void PopUpVC::popUpDidLoad() {
  // The explanation starts with the placeholder text; textToSend supplies what Submit sends.
  explanation_ = NotesBehaviour::attach(*txtView, kExplanationPlaceholder, kit::Color::lightGray());

  kind_ = requestedPopUpKind();
  // Without a kind, the layout's own texts stay, and Submit and statusFields produce nothing.
  if (!kind_) return;
  const auto& details = detailsOf(*kind_);
  // The reasons are asked for, and the row's visibility applied, once the load has finished:
  // by then the pop-up's view is on screen, so the no-connection alert can be presented on it.
  kit::MainQueue::main().async([self = sharedAs<PopUpVC>(), shown = details.showsReasonRow] {
    if (shown) self->fetchRejectReasons();
    self->showReasonRow(shown);
  });
  lblPopUpTitle->setText(details.title);
  lblPopUpMessage->setText(details.message);
}

void PopUpVC::showReasonRow(bool shown) {
  // The layout is settled before the constants change and again after, so the new heights take
  // effect at once.
  view()->layoutIfNeeded();
  viewStack->setHidden(!shown);
  heightStackView->setConstant(shown ? 34 : 0);
  heightTextFieldConstraint->setConstant(shown ? 34 : 0);
  view()->layoutIfNeeded();
}

void PopUpVC::btnSubmitAction() {
  // confirmed_ is set once an "OK" reply is handled, so a later tap sends nothing a second time.
  if (!kind_ || confirmed_) return;
  // The kind is copied into the reply handler, so the reply is treated as the kind that was sent.
  const auto kind = *kind_;
  sendPopUpRequest([kind](PopUpVC& self, const ServerReply& reply, const FormAnswer& form) {
    self.handleStatusReply(kind, reply, form);
  });
}

FormFields PopUpVC::statusFields() const {
  if (!kind_) return {};
  // The technician's route, or one client's stop in it, is the record each kind sets.
  const FormField techId = naming("tech_id", storedText(SessionKey::techUserId));
  const std::string notes = explanation_->textToSend();
  const FormField latitude = filledIn("latitude", appDelegate().Lat);
  const FormField longitude = filledIn("longitude", appDelegate().Long);
  // reject_reason is sent only for client rejection and end of shift; it holds the id the reason
  // wheel last took.
  const std::string reason = std::to_string(rejectSingleID);
  // A client's status: accept, en route and arrived share one body and differ in status.
  auto clientStatus = [&](OrderStatus status) -> FormFields {
    return {techId,
            naming("client_id", clientId()),
            naming("status", statusText(status)),
            {"statusnotes", notes},
            latitude,
            longitude};
  };
  switch (*kind_) {
    // Rejecting the route sends the position; accepting it sends only the technician and the
    // notes.
    case PopUpKind::rejectRoute: return {techId, {"statusnotes", notes}, latitude, longitude};
    case PopUpKind::acceptRoute: return {techId, {"statusnotes", notes}};
    case PopUpKind::acceptClient: return clientStatus(OrderStatus::accepted);
    case PopUpKind::rejectClient: {
      FormFields fields = clientStatus(OrderStatus::rejected);
      fields.push_back({"reject_reason", reason});
      return fields;
    }
    case PopUpKind::enRoute: return clientStatus(OrderStatus::enRoute);
    case PopUpKind::arrived: return clientStatus(OrderStatus::arrived);
    // End of shift concerns the whole route, so it carries no client id.
    case PopUpKind::endShift: return {techId, {"statusnotes", notes}, {"reject_reason", reason}, latitude, longitude};
  }
  // Reached only when kind_ holds a value that is none of the listed kinds.
  return {};
}

PopUpRequest PopUpVC::submitRequest() const {
  if (!kind_) return {};
  return {detailsOf(*kind_).endpoint, statusFields()};
}

void PopUpVC::btnCancelAction() {
  dismissPopUpAnimated(*this);
  // Only these two flags post the cancel, which dashboards answer with a reload.
  if (popUpRejectClient == valueOf(PopUpKind::rejectClient) || popUpArrived == valueOf(PopUpKind::arrived)) {
    kit::NotificationCenter::defaultCenter().post(NotificationName::pickerNotifiedCancel);
  }
}

void PopUpVC::handleStatusReply(PopUpKind kind, const ServerReply& reply, const FormAnswer& form) {
  const auto& details = detailsOf(kind);
  handleMessageFirstReply(
      form.sayOn(reply.isOK()).get(), reply, ReplyShapeOptions{ReplyToast{details.toastDuration}}, [&] {
        form.succeeded({.onTheForm =
                            [&] {
                              // Marking the pop-up confirmed before it is dismissed blocks any
                              // further Submit.
                              confirmed_ = true;
                              popUpFlag(kind) = "";
                              dismissPopUpAnimated(*this);
                            },
                        .serverNowHolds =
                            [&] {
                              // The pop-up itself goes as the notification's object, so an
                              // observer can read what it sent.
                              kit::NotificationCenter::defaultCenter().post(
                                  details.notification, std::shared_ptr<kit::ViewController>(shared_from_this()));
                            }});
      });
}
