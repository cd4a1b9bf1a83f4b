// The collection pop-up's layout and set-up, its order rows, its wheels, its notes and its
// photo.

#include "client/ChangeOrderPopUpVC.h"

#include <algorithm>
#include <any>
#include <initializer_list>
#include <utility>

#include "client/ChangeOrderPopUpVC+Values.h"
#include "client/RejectOrderPopUp.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "model/NotificationNames.h"
#include "ui/Controls.h"
#include "ui/DrawMoment.h"
#include "ui/LayerProperties.h"
#include "ui/PopUpLayout.h"
#include "ui/RejectReason.h"
#include "ui/ViewSetup.h"
#include "ui/Wiring.h"

namespace {

constexpr double kMargin = kPopUpMargin;
constexpr double kFieldHeight = 36;
constexpr double kGap = 8;
constexpr double kNotesHeight = 80;
constexpr double kPhotoHeight = 80;
constexpr double kPhotoWidth = 110;
constexpr double kCameraSide = 44;
// The order button is a square of this side, and loadView rounds its corners by half of it, so it
// shows as a circle.
constexpr double kOrderRowHeight = 30;

// The pop-up's full-screen view: the dim with the card in its middle. The card's rows are laid
// out top to bottom; the Others row is as high as its constraint, and hidden order rows take
// no room.
void layOutChangeOrderPopUp(ChangeOrderPopUpVC& o, kit::View& root) {
  // buildPopUp receives this function before loadView stores the card in viewPopUps, so a layout
  // pass can come before there is any card to place.
  if (!o.viewPopUps) return;
  // The card takes the narrower of the root and the screen, less a margin on each side. For
  // example, a 375-wide root on a 414-wide screen gives 375 - 2 * kMargin.
  const double cardWidth = std::min(root.bounds().width(), kit::Screen::width) - 2 * kMargin;
  PopUpColumn column(cardWidth, kMargin);
  const double inner = column.width();
  column.row(*o.lblTitelPatientName, 44, kGap);
  column.row(*o.txtFieldLocality, kFieldHeight, kGap);
  // The constraint is 0 until a Done on the locality wheel lands on "OTHER" (49). The gap is added
  // only while the row is shown, so a hidden Others row leaves no blank strip.
  const double othersHeight = o.heightConstraintView->constant();
  column.row(*o.viewOthers, othersHeight, othersHeight > 0 ? kGap : 0);
  // The free-text field is always full height; while the row is 0 high, the clipping set in
  // loadView hides it.
  o.txtFieldOthers->setFrame({0, 0, inner, kFieldHeight});
  column.row(*o.txtIFieldDrawDate, kFieldHeight, kGap);
  column.row(*o.txtFieldDrawTime, kFieldHeight, kGap);
  column.row(*o.txtView, kNotesHeight, kGap);
  // The photo row takes no room on the road that sends no photo.
  if (!o.btnSelectImage->isHidden()) {
    const double photoY = column.y();
    o.btnSelectImage->setFrame({kMargin, photoY, kPhotoWidth, kPhotoHeight});
    // The camera button sits 2 * kGap to the right of the photo button and is centred on it:
    // photoY + (80 - 44) / 2 = photoY + 18.
    o.btnCamera->setFrame(
        {kMargin + kPhotoWidth + 2 * kGap, photoY + (kPhotoHeight - kCameraSide) / 2, kCameraSide, kCameraSide});
    column.skip(kPhotoHeight + kGap);
  }
  const auto buttons = o.orderButtons();
  const auto labels = o.orderLabels();
  for (size_t i = 0; i < buttons.size(); ++i) {
    // Hidden rows are skipped, so the rows that are shown pack together with no holes. The label
    // starts at kMargin + 30 + 8, and each row advances y by 30 + 4 = 34.
    if (buttons[i]->isHidden()) continue;
    buttons[i]->setFrame({kMargin, column.y(), kOrderRowHeight, kOrderRowHeight});
    labels[i]->setFrame(
        {kMargin + kOrderRowHeight + kGap, column.y(), inner - kOrderRowHeight - kGap, kOrderRowHeight});
    column.skip(kOrderRowHeight + kGap / 2);
  }
  // This adds a full gap between the last order row and the Cancel and Update pair.
  column.skip(kGap);
  column.buttonPair(*o.btnCancel, *o.btnUpdate);
  // The card's height is where the column ended plus a bottom margin, and the card is centred in
  // the root's bounds.
  o.viewPopUps->setFrame(centredCard(root.bounds(), kMargin, cardWidth, column.y() + kMargin));
}

// A new formatter is made for each call. The pattern uses the formatter's date-format syntax, for
// example "yyyy-MM-dd" or "HH:mm:ss".
std::string formatted(kit::Date date, const char* pattern) {
  kit::DateFormatter formatter;
  formatter.setDateFormat(pattern);
  return formatter.stringFromDate(date);
}

}  // namespace

// Element k is button k. showOrders and the layout index this array and orderLabels() in step, up
// to kOrderButtonCount, so the 7 here and that constant must agree.
std::array<std::shared_ptr<kit::Button>, 7> ChangeOrderPopUpVC::orderButtons() const {
  return {btnOrderOne, btnOrderTwo, btnOrderThree, btnOrderFour, btnOrderFive, btnOrderSix, btnOrderSeven};
}

std::array<std::shared_ptr<kit::Label>, 7> ChangeOrderPopUpVC::orderLabels() const {
  return {lblOrderOne, lblOrderTwo, lblOrderThree, lblOrderFour, lblOrderFive, lblOrderSix, lblOrderSeven};
}

// ---- Layout: what the storyboard scene holds and connects

void ChangeOrderPopUpVC::loadView() {
  txtFieldLocality = makeTextField("Draw Locality");
  viewOthers = kit::View::make();
  viewOthers->setClipsToBounds(true);  // a row of height 0 shows nothing
  txtFieldOthers = makeTextField("Others");
  viewOthers->addSubview(txtFieldOthers);
  txtIFieldDrawDate = makeTextField("Draw Date");
  txtFieldDrawTime = makeTextField("Draw Time");

  txtView = makeNotesTextView();
  txtView->setFont(kit::Font::system(15));

  // These frames only give the buttons a size until the layout function places them.
  btnSelectImage = kit::View::make<kit::Button>(kit::ButtonType::custom);
  btnSelectImage->setFrame({0, 0, kPhotoWidth, kPhotoHeight});
  btnSelectImage->setImage(kit::Image::named("gallery"), kit::ControlState::normal);
  btnCamera = kit::View::make<kit::Button>(kit::ButtonType::custom);
  btnCamera->setFrame({0, 0, kCameraSide, kCameraSide});
  btnCamera->setImage(kit::Image::named("camera"), kit::ControlState::normal);

  // buildPopUp hands back the card, the title label and the Cancel and Update buttons, with Update
  // routed to btnUpdateAction. The order rows below are added to the card, so they can only be
  // made after this call.
  auto parts = buildPopUp(
      {.className = "ChangeOrderPopUp",
       .layOut = layOutChangeOrderPopUp,
       .title = PopUpTitle{.wraps = true},
       .submitTitle = "Update",
       .submit = &ChangeOrderPopUpVC::btnUpdateAction},
      {txtFieldLocality, viewOthers, txtIFieldDrawDate, txtFieldDrawTime, txtView, btnSelectImage, btnCamera});
  viewPopUps = parts.card;
  lblTitelPatientName = parts.title;
  btnCancel = parts.cancel;
  btnUpdate = parts.submit;

  // These three arrays share index k. The member filled at k is wired to the action at k, and that
  // action opens the rejection pop-up for entry k of the order list.
  std::shared_ptr<kit::Button>* buttons[] = {&btnOrderOne,  &btnOrderTwo, &btnOrderThree, &btnOrderFour,
                                             &btnOrderFive, &btnOrderSix, &btnOrderSeven};
  std::shared_ptr<kit::Label>* labels[] = {&lblOrderOne,  &lblOrderTwo, &lblOrderThree, &lblOrderFour,
                                           &lblOrderFive, &lblOrderSix, &lblOrderSeven};
  using Action = void (ChangeOrderPopUpVC::*)();
  const Action actions[] = {&ChangeOrderPopUpVC::btnOrderOneAction,   &ChangeOrderPopUpVC::btnOrderTwoAction,
                            &ChangeOrderPopUpVC::btnOrderThreeAction, &ChangeOrderPopUpVC::btnOrderFourAction,
                            &ChangeOrderPopUpVC::btnOrderFiveAction,  &ChangeOrderPopUpVC::btnOrderSixAction,
                            &ChangeOrderPopUpVC::btnOrderSevenAction};
  for (size_t i = 0; i < kOrderButtonCount; ++i) {
    auto button = kit::View::make<kit::Button>(kit::ButtonType::custom);
    button->setImage(kit::Image::named("close"), kit::ControlState::normal);
    button->setBackgroundColor(kit::Color::systemRed());
    // The radius of 15 is half of the 30-point side, which makes the red close button round.
    setCornerRadius(*button, kOrderRowHeight / 2);
    wire(*button, *this, actions[i]);
    auto label = kit::View::make<kit::Label>();
    label->setFont(kit::Font::system(14));
    viewPopUps->addSubview(button);
    viewPopUps->addSubview(label);
    *buttons[i] = std::move(button);
    *labels[i] = std::move(label);
  }

  // The constraint starts at 49, but popUpDidLoad sets it to 0, so the Others row opens hidden.
  heightConstraintView = std::make_shared<kit::LayoutConstraint>(kOthersRowHeight, "heightConstraintView");
  heightConstraintView->setView(view());

  // What the scene connects: the text fields' delegate and the buttons' actions.
  for (const auto& field : {txtFieldLocality, txtFieldOthers, txtIFieldDrawDate, txtFieldDrawTime}) {
    // Only these four fields get the delegate. textFieldShouldChangeCharacters then lets only the
    // Others field accept typing.
    field->setDelegate(sharedAs<kit::TextFieldDelegate>());
  }
}

void ChangeOrderPopUpVC::popUpDidLoad() {
  // The road is read first because the photo buttons further down are hidden or shown by it.
  origin_ = readCollectOrigin(collectOpenedFrom);

  notes_ = NotesBehaviour::attach(*txtView, kNotesPlaceholder, kit::Color::darkGray());

  // One moment serves every purpose: the fields' first text, the starting chosen date and time,
  // and each wheel's maximum date. It must be set before setUpDrawDatePickers, which reads it as
  // that maximum.
  setUpMoment_ = kit::Date::now();
  chosenDrawDate_ = setUpMoment_;
  chosenDrawTime_ = setUpMoment_;
  txtIFieldDrawDate->setText(formatted(setUpMoment_, "yyyy-MM-dd"));
  txtFieldDrawTime->setText(formatted(setUpMoment_, "HH:mm:ss"));

  // The Others row stays hidden until a Done on the locality wheel lands on "OTHER".
  heightConstraintView->setConstant(0);

  setUpDrawDatePickers();
  setUpLocalityPicker();

  localityArray = drawLocalityCodes();
  lblTitelPatientName->setText(patientName);

  // This fills the order rows and, with them, ordersIDS. It runs before observeRejections, so a
  // rejection always finds the rows already built.
  showOrders(orderListArray);
  observeRejections();

  addDashedBorder(*btnSelectImage, kit::Color::darkGray(), {2, 4}, 1, 0);
  wire(*btnSelectImage, *this, &ChangeOrderPopUpVC::btnSelectImageActionWithSender);
  wire(*btnCamera, *this, &ChangeOrderPopUpVC::btnCameraActionWithSender);
  // One order from the order detail goes as a form request, which carries no photo: a photo
  // taken there would be dropped without a word, so there is none to take.
  const bool photoSent = origin_ != CollectOrigin::orderDetail;
  btnSelectImage->setHidden(!photoSent);
  // The camera button is also hidden on a device that has no camera source, even on the road that
  // sends a photo.
  btnCamera->setHidden(!photoSent ||
                       !kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::camera));
  // The layout is forced now so that the card's height already reflects the hidden photo and order
  // rows.
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

// ---- Order rows

void ChangeOrderPopUpVC::showOrders(const nlohmann::json& list) {
  const auto buttons = orderButtons();
  const auto labels = orderLabels();
  for (size_t i = 0; i < kOrderButtonCount; ++i) {
    // Every row is hidden first, so a shorter list never leaves stale rows. For example, when a
    // rejection shrinks 4 orders to 3, rows 0–2 are shown and row 3 is hidden.
    buttons[i]->setHidden(true);
    labels[i]->setHidden(true);
  }
  if (list.is_array()) {
    // A list of 9 orders shows rows 0–6 only. A list that is not an array shows none.
    for (size_t i = 0; i < std::min(list.size(), kOrderButtonCount); ++i) {
      buttons[i]->setHidden(false);
      labels[i]->setHidden(false);
      labels[i]->setText(orderLineText(list[i]));
    }
  }
  // Orders past the seventh get no button but are collected all the same.
  allOrderIDsToDeleteArray = orderIdsOf(list);
  // The whole list is used, not only the rows shown. For example, entries with ids 501, 502 and
  // one with none give "501,502".
  ordersIDS = joinedOrderIds(allOrderIDsToDeleteArray);
  // showOrders also runs from RejectedOrder. The layout is renewed only when the view exists.
  if (auto root = viewIfLoaded()) root->setNeedsLayout();
}

// ---- Wheels

void ChangeOrderPopUpVC::setUpDrawDatePickers() {
  auto makePicker = [this](kit::DatePickerMode mode) {
    auto picker = kit::View::make<kit::DatePicker>(kit::Rect{0, 0, kit::Screen::width, 216});
    picker->setBackgroundColor(kit::Color::white());
    picker->setDatePickerMode(mode);
    picker->setPreferredDatePickerStyle(kit::DatePickerStyle::wheels);
    // Neither wheel can go past the moment the pop-up was set up.
    picker->setMaximumDate(setUpMoment_);
    return picker;
  };
  pickerDrawDate = makePicker(kit::DatePickerMode::date);
  // The wheel takes the keyboard's place; the toolbar above it carries Cancel and Done.
  txtIFieldDrawDate->setInputView(pickerDrawDate);
  txtIFieldDrawDate->setInputAccessoryView(
      makeReasonPickerToolbar(targetAction(*this, &ChangeOrderPopUpVC::dateCancelPicker),
                              targetAction(*this, &ChangeOrderPopUpVC::dateDonePicker)));

  pickerDrawTime = makePicker(kit::DatePickerMode::time);
  txtFieldDrawTime->setInputView(pickerDrawTime);
  txtFieldDrawTime->setInputAccessoryView(
      makeReasonPickerToolbar(targetAction(*this, &ChangeOrderPopUpVC::TimeCancelPicker),
                              targetAction(*this, &ChangeOrderPopUpVC::TimeDonePicker)));
}

void ChangeOrderPopUpVC::setUpLocalityPicker() {
  pickerLocality = kit::View::make<kit::PickerView>();
  // This pop-up is both the wheel's delegate and its data source; its rows come from
  // localityArray.
  pickerLocality->setDelegate(sharedAs<kit::PickerViewDelegate>());
  pickerLocality->setDataSource(sharedAs<kit::PickerViewDataSource>());
  txtFieldLocality->setInputView(pickerLocality);
  txtFieldLocality->setInputAccessoryView(
      makeReasonPickerToolbar(targetAction(*this, &ChangeOrderPopUpVC::localityCancelPicker),
                              targetAction(*this, &ChangeOrderPopUpVC::localityDonePicker)));
}

int ChangeOrderPopUpVC::numberOfComponentsInPickerView(kit::PickerView&) { return 1; }

int ChangeOrderPopUpVC::pickerViewNumberOfRowsInComponent(kit::PickerView&, int) {
  // This is 0 until popUpDidLoad fills localityArray.
  return static_cast<int>(localityArray.size());
}

std::string ChangeOrderPopUpVC::pickerViewTitleForRow(kit::PickerView&, int row, int) {
  // A row outside the codes gets an empty title rather than an out-of-range read.
  if (row < 0 || static_cast<size_t>(row) >= localityArray.size()) return "";
  return localityArray[static_cast<size_t>(row)];
}

void ChangeOrderPopUpVC::pickerViewDidSelectRow(kit::PickerView&, int row, int) {
  if (row < 0 || static_cast<size_t>(row) >= localityArray.size()) return;
  // Turning the wheel only records the code; the field and the Others row change on Done.
  LocalityString = localityArray[static_cast<size_t>(row)];
}

void ChangeOrderPopUpVC::localityDonePicker() {
  if (LocalityString.empty()) {
    // Done on an untouched wheel takes the code it shows; the Others row stays as it is.
    LocalityString = kDefaultDrawLocality;
    txtFieldLocality->setText(LocalityString);
  } else {
    txtFieldLocality->setText(LocalityString);
    // For example, "OTHER" opens the row to 49, and any other code closes it to 0.
    heightConstraintView->setConstant(othersRowHeight(LocalityString));
  }
  txtFieldLocality->resignFirstResponder();
}

void ChangeOrderPopUpVC::localityCancelPicker() { txtFieldLocality->resignFirstResponder(); }

void ChangeOrderPopUpVC::dateDonePicker() {
  chosenDrawDate_ = pickerDrawDate->date();
  // From here on, the date field shows the time of day as well, unlike the "yyyy-MM-dd" text it
  // had at set-up.
  txtIFieldDrawDate->setText(formatted(chosenDrawDate_, "yyyy-MM-dd HH:mm:ss"));
  // The time wheel turns on the chosen day: a draw made yesterday afternoon can be entered this
  // morning, and a time chosen for an earlier day stops at the opening moment on the opening day.
  if (auto capped = followChosenDay(*pickerDrawTime, chosenDrawDate_, chosenDrawTime_, setUpMoment_)) {
    // The time changes only when followChosenDay returns a value; otherwise the earlier chosen
    // time stays.
    chosenDrawTime_ = *capped;
    txtFieldDrawTime->setText(mediumTimeText(chosenDrawTime_));
  }
  txtIFieldDrawDate->resignFirstResponder();
}

void ChangeOrderPopUpVC::dateCancelPicker() { txtIFieldDrawDate->resignFirstResponder(); }

void ChangeOrderPopUpVC::TimeDonePicker() {
  // The time comes straight from the wheel, whose maximum date is the set-up moment.
  chosenDrawTime_ = pickerDrawTime->date();
  txtFieldDrawTime->setText(mediumTimeText(chosenDrawTime_));
  txtFieldDrawTime->resignFirstResponder();
}

void ChangeOrderPopUpVC::TimeCancelPicker() { txtFieldDrawTime->resignFirstResponder(); }

// ---- Text fields

bool ChangeOrderPopUpVC::textFieldShouldReturn(kit::TextField& field) { return field.resignFirstResponder(); }

bool ChangeOrderPopUpVC::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange, const std::string&) {
  // The locality, date and time fields take their text from their wheels only, as on the phone
  // where the wheel stands in for the keyboard.
  return &field == txtFieldOthers.get();
}

// ---- Photo

void ChangeOrderPopUpVC::btnSelectImageActionWithSender() {
  presentImagePicker(kit::ImagePickerSourceType::photoLibrary);
}

void ChangeOrderPopUpVC::btnCameraActionWithSender() {
  // A device without a camera shows no camera button (see popUpDidLoad).
  if (!kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::camera)) {
    // The check repeats popUpDidLoad's test, so a tap without a camera only logs and presents
    // nothing.
    kit::console("Camera not available");
    return;
  }
  presentImagePicker(kit::ImagePickerSourceType::camera);
}

void ChangeOrderPopUpVC::presentImagePicker(kit::ImagePickerSourceType source) {
  auto picker = kit::ViewController::make<kit::ImagePickerController>();
  picker->setSourceType(source);
  // The picked image arrives unedited in imagePickerControllerDidFinishPicking, which this pop-up
  // receives as the picker's delegate.
  picker->setAllowsEditing(false);
  picker->setDelegate(sharedAs<kit::ImagePickerControllerDelegate>());
  presentViewController(picker, true);
}

void ChangeOrderPopUpVC::imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                                               const kit::ImagePickerInfo& info) {
  // The image is captured before the dismissal starts, and the pop-up is held only weakly. If the
  // pop-up is gone when the dismissal ends, nothing happens.
  picker.dismissViewController(true, [weak = weakSelf(*this), image = info.originalImage] {
    auto self = weak.lock();
    if (!self) return;
    if (!image) {
      kit::console("Image not found!");
      return;
    }
    self->btnSelectImage->setImage(image, kit::ControlState::normal);
    // The button shows the photo, and captureImage is what submitRequest attaches on the client
    // screen's road. A later pick replaces it.
    self->captureImage = image;
  });
}

// ---- Rejections heard while open

void ChangeOrderPopUpVC::observeRejections() {
  // The weak reference keeps the observer from holding the pop-up alive; once the pop-up is gone,
  // its notifications do nothing.
  auto weak = weakSelf(*this);
  // The order is the one the rejection that posts this was sent for, not the one opened last.
  kit::NotificationCenter::defaultCenter().addObserver(
      weak, NotificationName::patientOrderRejected, [weak](const kit::Notification& notification) {
        auto self = weak.lock();
        // The pointer form of any_cast yields null when the object is not a shared view
        // controller. Then rejection is null, and RejectedOrder falls back to the shared rejection
        // state.
        const auto* sender = std::any_cast<std::shared_ptr<kit::ViewController>>(&notification.object);
        auto rejection = sender ? std::dynamic_pointer_cast<RejectOrderPopUp>(*sender) : nullptr;
        if (self) self->RejectedOrder(rejection.get());
      });
}
