// The compose pop-up: built in code over the screen's view, its pick list, the supply alert,
// the message placeholder, and closing and clearing the form.

#include <initializer_list>

#include "kit/foundation/CompilerWarnings.h"
#include "kit/ui/Font.h"
#include "messaging/MessageVC.h"
#include "ui/LayerProperties.h"
#include "ui/ViewSetup.h"
#include "ui/Wiring.h"

namespace {

// This duration is passed to kit::View::animate for every fade of the pop-up and the pick list.
constexpr double kFade = 0.4;
constexpr const char* kMessagePlaceholder = "Message";
// kMargin is the left inset of every row in the pop-up. kGap is the default space between stacked
// rows.
constexpr double kMargin = 10;
constexpr double kGap = 5;

kit::Color dim(double alpha) { return kit::Color::black().withAlpha(alpha); }

std::shared_ptr<kit::Label> titleLabel(const std::string& text) {
  auto label = kit::View::make<kit::Label>();
  setUpLabel(*label, {}, kit::Color::clear(), text, kit::Color::darkGray(), kit::Font::system(11),
             kit::TextAlignment::left);
  return label;
}

std::shared_ptr<kit::TextField> whiteField(const std::string& placeholder, kit::Rect frame) {
  auto field = kit::View::make<kit::TextField>();
  setFrameAndColors(*field, frame, kit::Color::black(), kit::Color::white());
  field->setPlaceholder(placeholder);
  field->setFont(kit::Font::system(13));
  setCornerRadius(*field, 8);
  setLeftPadding(*field, 8);
  return field;
}

// A transparent button over `field` with the arrow that says it opens a list.
std::shared_ptr<kit::Button> listButton(kit::Rect frame, std::shared_ptr<kit::ImageView>& arrow) {
  auto button = kit::View::make<kit::Button>();
  setUpButton(*button, frame, kit::Color::clear(), "", kit::Color::clear());
  // The arrow is a square a third of the field's height, centred vertically, with its left edge
  // three quarters of a height from the right. For a 300 by 36 frame it sits at x 273, y 12 with
  // side 12.
  const double side = frame.height() / 3;
  arrow = kit::View::make<kit::ImageView>();
  setUpImageView(*arrow, {frame.width() - frame.height() * 0.75, side, side, side}, kit::Image::named("down.png"));
  button->addSubview(arrow);
  return button;
}

kit::Rect below(const kit::View& above, double height, double width, double gap = kGap) {
  // The rect sits just under `above`'s current frame, so each view must be placed before the next
  // one is measured from it.
  return {kMargin, above.frame().maxY() + gap, width, height};
}

void fade(const std::initializer_list<kit::View*>& views, double alpha) {
  // All views fade in one animation, so the backdrop and its panel move together.
  kit::View::animate(kFade, [views, alpha] {
    for (kit::View* view : views) view->setAlpha(alpha);
  });
}

}  // namespace

void MessageVC::buildComposePopup() {
  const double W = screenWidth;
  const double H = screenHeight;
  // B is the base length for every row height. On an 800-point-high screen it is 480, so a subject
  // field is 480/13.5, about 35.6 points, tall.
  const double B = H * 0.5 + 80;
  const bool general = family() == MessageFamily::general;
  auto& root = *view();

  hidePopupButton = kit::View::make<kit::Button>();
  setUpButton(*hidePopupButton, {0, 0, W, H}, kit::Color::white(), "", dim(0.5));
  hidePopupButton->setAlpha(0);
  root.addSubview(hidePopupButton);

  popupView = kit::View::make();
  // The general pop-up is B/6 taller and raised by B/13 to fit the supply alert row. With B = 480
  // and H = 800 that is 560 high at y of about 83.1, while the per-order pop-up is 480 high at y
  // 120.
  const double popupY = general ? H * 0.25 - 80 - B / 13 : H * 0.25 - 80;
  const double popupHeight = general ? B + B / 6 : B;
  setUpView(*popupView, {25, popupY, W - 50, popupHeight}, kit::Color::systemGroupedBackground(), 8,
            kit::Color::clear(), 0);
  popupView->setAlpha(0);
  root.addSubview(popupView);
  auto& popup = *popupView;
  const double PW = popup.frame().width();
  const double inner = PW - 2 * kMargin;

  messageHeadingLabel = kit::View::make<kit::Label>();
  setUpLabel(*messageHeadingLabel, {0, 5, PW, B * 0.0625}, kit::Color::clear(), "Message", themeCyanColor(),
             kit::Font::system(15), kit::TextAlignment::center);

  subjectTitleLabel = titleLabel("Subject");
  subjectTitleLabel->setFrame(below(*messageHeadingLabel, B / 18.5, inner));
  subjectTextField = whiteField("Subject", below(*subjectTitleLabel, B / 13.5, inner));

  messageTitleLabel = titleLabel("Message");
  messageTitleLabel->setFrame(below(*subjectTextField, B / 18.5, inner));
  messageTextView = kit::View::make<kit::TextView>();
  setUpTextView(*messageTextView, below(*messageTitleLabel, B / 6.5, inner), kit::Color::white(), "",
                kMessagePlaceholder, kit::Color::lightGray(), 8);
  messageTextView->setFont(subjectTextField->font());
  messageTextView->setTextContainerInset({3, 8, 4, 5});

  selectRecLabel = titleLabel("Select Receiver");
  selectRecLabel->setFrame(below(*messageTextView, B / 18.5, inner));
  selectRecTextField = whiteField("Select Admin", below(*selectRecLabel, B / 13.5, inner));
  // The field only displays the chosen receiver, and taps go to the transparent button laid over
  // it.
  selectRecTextField->setUserInteractionEnabled(false);
  // The button gets the field's popup-space frame because both are added to the pop-up, and it is
  // added after the field so it sits on top.
  selectRecButton = listButton(selectRecTextField->frame(), downImage);

  for (const std::shared_ptr<kit::View>& part : std::initializer_list<std::shared_ptr<kit::View>>{
           messageHeadingLabel, subjectTitleLabel, subjectTextField, messageTitleLabel, messageTextView, selectRecLabel,
           selectRecTextField, selectRecButton}) {
    popup.addSubview(part);
  }

  selectFileLabel = titleLabel("Select File");
  // The supply alert and service hub controls are built only for the general family. Other code
  // tells the families apart by checking whether these pointers are null.
  if (general) {
    supplyAlertButton = kit::View::make<kit::Button>();
    setUpButton(*supplyAlertButton, below(*selectRecTextField, B / 18.5, PW / 2), kit::Color::clear(), "",
                kit::Color::clear());
    const double side = supplyAlertButton->frame().height();
    supplyImage = kit::View::make<kit::ImageView>();
    setUpImageView(*supplyImage, {2, 2, side - 4, side - 4}, kit::Image::named("unchecked.png"));
    supplyLabel = kit::View::make<kit::Label>();
    setUpLabel(*supplyLabel, {side + 7, 0, supplyAlertButton->frame().width() - (side + 11), side}, kit::Color::clear(),
               "Supply Alert", kit::Color::darkGray(), kit::Font::system(11), kit::TextAlignment::left);
    supplyLabel->setAdjustsFontSizeToFitWidth(true);
    supplyLabel->setUserInteractionEnabled(false);
    supplyAlertButton->addSubview(supplyImage);
    supplyAlertButton->addSubview(supplyLabel);

    // The hub field sits 2 points under the alert row and starts hidden. It is shown only while
    // the alert is ticked.
    selectServiceTextField = whiteField("Select Service hub", below(*supplyAlertButton, B / 13.5, inner, 2));
    selectServiceTextField->setAlpha(0);
    // The button uses bounds here, not frame, because it is a subview of the hub field rather than
    // of the pop-up.
    selectServiceButton = listButton(selectServiceTextField->bounds(), downServiceImage);
    selectServiceTextField->addSubview(selectServiceButton);
    popup.addSubview(supplyAlertButton);
    popup.addSubview(selectServiceTextField);
  }
  // The y of 0 is only a placeholder. placeFileLabel() sets the real y from the rows above.
  selectFileLabel->setFrame({kMargin, 0, inner, B / 18.5});
  placeFileLabel();

  selectFileView = kit::View::make();
  setUpView(*selectFileView, {kMargin, 0, B / 9, B / 9.5}, kit::Color::white(), 0, kit::Color::clear(), 0);
  const double box = selectFileView->frame().height();
  plusImage = kit::View::make<kit::ImageView>();
  setUpImageView(*plusImage, {(selectFileView->frame().width() - box / 3) / 2, box / 3, box / 3, box / 3},
                 kit::Image::named("plus.png"));
  selectFileButton = kit::View::make<kit::Button>();
  setUpButton(*selectFileButton, selectFileView->bounds(), kit::Color::clear(), "", kit::Color::clear());
  selectFileView->addSubview(plusImage);
  selectFileView->addSubview(selectFileButton);
  addDashedBorder(*selectFileView, kit::Color::darkGray(), {2, 4}, 3, 0);

  orLabel = kit::View::make<kit::Label>();
  setUpLabel(*orLabel, selectFileView->frame(), kit::Color::clear(), "Or", kit::Color::darkGray(),
             kit::Font::system(11), kit::TextAlignment::center);
  cameraPopupButton = kit::View::make<kit::Button>();
  // The camera button starts at the file box's frame, and restackBelowFileLabel() moves it to the
  // right of "Or".
  setUpButton(*cameraPopupButton, selectFileView->frame(), kit::Color::clear(), "", kit::Color::clear());
  cameraImage = kit::View::make<kit::ImageView>();
  const kit::Size cameraSize = cameraPopupButton->frame().size;
  setUpImageView(*cameraImage, {(cameraSize.width - cameraSize.height) / 2, 0, cameraSize.height, cameraSize.height},
                 kit::Image::named("camera.png"));
  cameraPopupButton->addSubview(cameraImage);

  filenameButton = kit::View::make<kit::Button>();
  setUpButton(*filenameButton, {kMargin, 0, inner, B * 0.0625}, kit::Color::darkGray(), "", dim(0.3));
  filenameButton->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::left);
  filenameButton->setTitleEdgeInsets({0, 8, 0, 0});
  filenameButton->titleLabel()->setFont(kit::Font::system(12));
  setCornerRadius(*filenameButton, 5);
  filenameButton->setAlpha(0);
  const double chip = filenameButton->frame().height();
  auto closeImage = kit::View::make<kit::ImageView>();
  // The close mark is a circle 70% of the chip's height, inset 15% from the top and 5 points from
  // the chip's right edge.
  setUpBorderedImageView(*closeImage, {inner - 5 - chip * 0.7, chip * 0.15, chip * 0.7, chip * 0.7},
                         kit::Color::white(), chip * 0.35, kit::Color::clear(), 0, kit::Image::named("close-1"));
  setImageTint(*closeImage, themePinkColor());
  filenameButton->addSubview(closeImage);

  cancelPopupButton = kit::View::make<kit::Button>();
  addMessagePopupButton = kit::View::make<kit::Button>();
  for (auto& [button, title] :
       {std::pair{&cancelPopupButton, "Cancel"}, std::pair{&addMessagePopupButton, "Add Message"}}) {
    // Both buttons share one size, a third of the pop-up's width, and are placed by
    // restackBelowFileLabel().
    setUpButton(**button, {kMargin, 0, PW / 3, B / 14}, kit::Color::white(), title, themeCyanColor());
    (*button)->titleLabel()->setFont(kit::Font::system(10));
    setCornerRadius(**button, B / 28);
  }
  addMessagePopupButton->setConfirmsEditing(true);  // the message typed last is the one sent
  // This runs only after the file box, "Or", camera, chip and buttons all exist, because it reads
  // and moves each of them.
  restackBelowFileLabel();

  for (const std::shared_ptr<kit::View>& part :
       std::initializer_list<std::shared_ptr<kit::View>>{selectFileLabel, selectFileView, orLabel, cameraPopupButton,
                                                         filenameButton, cancelPopupButton, addMessagePopupButton}) {
    popup.addSubview(part);
  }

  hideDropDownButton = kit::View::make<kit::Button>();
  // This button covers the whole pop-up and is added after every part except the pick list. While
  // the list is shown, a tap anywhere outside it hides the list.
  setUpButton(*hideDropDownButton, popup.bounds(), kit::Color::clear(), "", kit::Color::clear());
  hideDropDownButton->setAlpha(0);
  popup.addSubview(hideDropDownButton);

  const kit::Rect receiver = selectRecTextField->frame();
  adminDropDownView = kit::View::make();
  // The list starts 10 points right of and 5 below the receiver field and stretches to 10 points
  // above the pop-up's bottom. Its row height of a fifth of that shows five rows.
  setUpView(*adminDropDownView,
            {receiver.x() + 10, receiver.maxY() + 5, receiver.width() * 0.75,
             popup.frame().height() - (receiver.maxY() + 15)},
            kit::Color::white(), 0, kit::Color::lightGray(), 0.6);
  setShadowRadius(*adminDropDownView, 10);
  setShadowOpacity(*adminDropDownView, 0.3f);
  adminDropDownView->setAlpha(0);
  adminListTableView = kit::View::make<kit::TableView>(adminDropDownView->bounds());
  adminListTableView->setBounces(false);
  adminListTableView->setRowHeight(adminDropDownView->frame().height() / 5);
  adminListTableView->registerClass<kit::TableViewCell>("cell");
  adminListTableView->setDataSource(sharedAs<kit::TableViewDataSource>());
  adminListTableView->setDelegate(sharedAs<kit::TableViewDelegate>());
  adminDropDownView->addSubview(adminListTableView);
  popup.addSubview(adminDropDownView);

  // What the pop-up's controls do.
  subjectTextField->setDelegate(sharedAs<kit::TextFieldDelegate>());
  chainTextFields({subjectTextField});
  messageTextView->setDelegate(sharedAs<kit::TextViewDelegate>());
  wire(*hidePopupButton, *this, &MessageVC::hidePopupButtonAction);
  wire(*selectRecButton, *this, &MessageVC::selectRecButtonAction);
  if (general) {
    wire(*supplyAlertButton, *this, &MessageVC::supplyAlertButtonAction);
    wire(*selectServiceButton, *this, &MessageVC::selectServiceButtonAction);
  }
  wire(*selectFileButton, *this, &MessageVC::selectFileButtonAction);
  wire(*cameraPopupButton, *this, &MessageVC::openCamera);
  wire(*filenameButton, *this, &MessageVC::filenameButtonAction);
  wire(*cancelPopupButton, *this, &MessageVC::hidePopupButtonAction);
  wire(*addMessagePopupButton, *this, &MessageVC::addMessagePopupButtonAction);
  wire(*hideDropDownButton, *this, &MessageVC::hideDropDownButtonAction);

  // The list request is made only after the table and its data source and delegate are in place.
  postAdminList();
}

void MessageVC::placeFileLabel() {
  kit::Rect frame = selectFileLabel->frame();
  // There are three placements. With no hub field the label goes under the receiver. With the
  // alert ticked it goes under the hub field. Otherwise it takes the hidden hub field's place.
  if (!selectServiceTextField) {
    frame.origin.y = selectRecTextField->frame().maxY() + kGap;
  } else if (supplyChecked == "1") {
    frame.origin.y = selectServiceTextField->frame().maxY() + kGap;
  } else {
    frame.origin.y = selectServiceTextField->frame().minY() + kGap;
  }
  selectFileLabel->setFrame(frame);
}

void MessageVC::restackBelowFileLabel() {
  auto place = [](kit::View& view, double x, double y) {
    kit::Rect frame = view.frame();
    frame.origin = {x, y};
    view.setFrame(frame);
  };
  // Each view is placed from the one before it: box, then "Or", then camera, then chip, then
  // buttons. Any change to the file label's y must be followed by a call here.
  place(*selectFileView, kMargin, selectFileLabel->frame().maxY() + kGap);
  const kit::Rect box = selectFileView->frame();
  place(*orLabel, box.maxX() + 10, box.y());
  place(*cameraPopupButton, orLabel->frame().maxX() + 10, box.y());
  place(*filenameButton, box.x(), cameraPopupButton->frame().maxY() + 7);
  const double buttonsY = filenameButton->frame().maxY() + 10;
  place(*cancelPopupButton, kMargin, buttonsY);
  // The send button is right-aligned, 10 points from the pop-up's right edge.
  place(*addMessagePopupButton, popupView->frame().width() - 10 - addMessagePopupButton->frame().width(), buttonsY);
}

// ---- Showing and hiding

void MessageVC::addMessageButtonAction() { fadeCompose(1); }

void MessageVC::fadeCompose(double alpha) { fade({hidePopupButton.get(), popupView.get()}, alpha); }

void MessageVC::fadePickList(double alpha) { fade({hideDropDownButton.get(), adminDropDownView.get()}, alpha); }

void MessageVC::hidePopupButtonAction() { closeComposePopup(); }

void MessageVC::closeComposePopup() {
  // The reset runs inside the animation, so its alpha changes fade instead of jumping.
  kit::View::animate(kFade, [this] { resetComposeForm(); });
  filenameButton->setTitle("", kit::ControlState::normal);
  fadePickList(0);
}

void MessageVC::resetComposeForm() {
  // Resetting this flag marks the close as finished. Any later close starts from false.
  closingAfterSend_ = false;
  hidePopupButton->setAlpha(0);
  popupView->setAlpha(0);
  subjectTextField->setText("");
  selectRecTextField->setText("");
  selectedID = "";
  subjectTextField->resignFirstResponder();
  messageTextView->resignFirstResponder();
  forgetSentMessage();
  // The supply controls exist only for the general family, so touching them without this check
  // would dereference null pointers.
  if (family() == MessageFamily::general) {
    supplyImage->setImage(kit::Image::named("unchecked.png"));
    KIT_LITERAL_ASSIGNMENT_BEGIN
    supplyChecked = "0";
    KIT_LITERAL_ASSIGNMENT_END
    selectServiceTextField->setAlpha(0);
    placeFileLabel();
    restackBelowFileLabel();
    selectServiceTextField->setText("");
    selectedHubId = "";
  }
}

void MessageVC::forgetSentMessage() {
  // The placeholder text is restored in grey, the same state textViewDidEndEditing() produces for
  // an empty body.
  messageTextView->setText(kMessagePlaceholder);
  messageTextView->setTextColor(kit::Color::lightGray());
  clearAttachment();
}

// ---- Pick list

void MessageVC::selectRecButtonAction() { showPickList("admin"); }

void MessageVC::selectServiceButtonAction() { showPickList("hub"); }

void MessageVC::showPickList(const char* type) {
  // selectedType tells the table's data source which list to show, so it is set before
  // reloadData().
  selectedType = type;
  // The keyboard is dismissed first so it does not cover the list.
  messageTextView->resignFirstResponder();
  subjectTextField->resignFirstResponder();
  fadePickList(1);
  adminListTableView->reloadData();
}

void MessageVC::hideDropDownButtonAction() { fadePickList(0); }

// ---- Supply alert

void MessageVC::supplyAlertButtonAction() {
  // The per-order pop-up has no alert button, so this returns there.
  if (!supplyAlertButton) return;
  // Ticking, showing the hub field and moving the file label happen in one fade. The restack runs
  // as a second animation after the label's new frame is set.
  kit::View::animate(kFade, [this] {
    toggleSupplyAlert();
    selectServiceTextField->setAlpha(supplyChecked == "1" ? 1 : 0);
    placeFileLabel();
  });
  kit::View::animate(kFade, [this] { restackBelowFileLabel(); });
}

void MessageVC::toggleSupplyAlert() {
  // Only "0" counts as unticked, so any other value is switched back to "0".
  const bool tick = supplyChecked == "0";
  KIT_LITERAL_ASSIGNMENT_BEGIN
  supplyChecked = tick ? "1" : "0";
  KIT_LITERAL_ASSIGNMENT_END
  supplyImage->setImage(kit::Image::named(tick ? "checked.png" : "unchecked.png"));
}

// ---- The message placeholder

void MessageVC::textViewDidBeginEditing(kit::TextView& textView) {
  // Clearing on begin keeps the grey placeholder from becoming part of the typed message.
  if (textView.text() == kMessagePlaceholder || textView.text().empty()) textView.setText("");
  textView.setTextColor(kit::Color::black());
}

void MessageVC::textViewDidEndEditing(kit::TextView& textView) {
  // A body left empty, or typed as exactly "Message", is shown again as the grey placeholder.
  if (textView.text().empty() || textView.text() == kMessagePlaceholder) {
    textView.setText(kMessagePlaceholder);
    textView.setTextColor(kit::Color::lightGray());
  } else {
    textView.setTextColor(kit::Color::black());
  }
}

bool MessageVC::textFieldShouldReturn(kit::TextField& field) {
  // Returning ends editing, so the keyboard closes from the subject field.
  field.resignFirstResponder();
  return true;
}
