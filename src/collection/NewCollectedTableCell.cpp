#include "collection/NewCollectedTableCell.h"

#include <initializer_list>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "ui/Controls.h"
#include "ui/LayerProperties.h"
#include "ui/ViewSetup.h"

namespace {

constexpr double kSmallButton = 30;
// The chevron of the name field and the blank around it, at the field's right end.
constexpr double kChevronRoom = 26;

}  // namespace

std::shared_ptr<kit::TextField> NewCollectedTableCell::makeShownField(kit::Rect frame, const std::string& placeholder) {
  auto field = kit::View::make<kit::TextField>(frame);
  field->setPlaceholder(placeholder);
  field->setBorderStyle(kit::TextBorderStyle::roundedRect);
  field->setFont(kit::Font::system(14));
  field->setUserInteractionEnabled(false);  // its button takes the taps
  return field;
}

std::shared_ptr<kit::Button> NewCollectedTableCell::makeCover(const kit::TextField& field) {
  return kit::View::make<kit::Button>(field.frame());
}

NewCollectedTableCell::NewCollectedTableCell(const char* identifier, double rowHeight)
    : kit::TableViewCell(kit::TableViewCellStyle::defaultStyle, identifier) {
  const double width = kit::Screen::width;
  setFrame(kit::Rect{0, 0, width, rowHeight});
  setBackgroundColor(kit::Color::clear());
  setSelectionStyle(kit::TableViewCellSelectionStyle::none);

  const double cardWidth = width - 2 * kInset;
  viewCorner = kit::View::make(kit::Rect{kInset, 6, cardWidth, rowHeight - 12});
  viewCorner->setBackgroundColor(kit::Color::white());
  viewCorner->setAutoresizingMask(kit::flexibleWidth);
  contentView()->addSubview(viewCorner);

  const double inner = cardWidth - 2 * kInset;
  const double nameWidth = inner - kFieldHeight - kGap - kSmallButton - kGap;
  txtFieldPatientName = makeShownField({kInset, kInset, nameWidth, kFieldHeight}, "Select Patient");
  imgView = kit::View::make<kit::ImageView>(kit::Rect{kInset + nameWidth - kChevronRoom, kInset + 9, 18, 18});
  // The chevron lies inside the name field: the name stops short of it, and one too long for the
  // rest of the field is cut at its end on purpose (the row has no room for a second line).
  txtFieldPatientName->setRightView(kit::View::make(kit::Rect{0, 0, kChevronRoom, kFieldHeight}));
  txtFieldPatientName->setRightViewMode(kit::TextFieldViewMode::always);
  imgView->setImage(kit::Image::named("down"));
  btnPatient = makeCover(*txtFieldPatientName);
  btnPlus = makeImageButton({kInset + nameWidth + kGap, kInset, kFieldHeight, kFieldHeight}, "plus");
  btnPlus->setBackgroundColor(kit::Color::white());
  btnRemoveRow = makeImageButton({cardWidth - kInset - kSmallButton, kInset + 3, kSmallButton, kSmallButton}, "close");
  btnRemoveRow->setBackgroundColor(kit::Color::rgb(247, 0, 119));

  const double half = (inner - kGap) / 2;
  double y = kInset + kFieldHeight + kGap;
  txtFieldPatientDOB = makeShownField({kInset, y, half, kFieldHeight}, "Date of Birth");
  btnPatientDOV = makeCover(*txtFieldPatientDOB);
  txtFieldDrawLocality = makeShownField({kInset + half + kGap, y, half, kFieldHeight}, "Draw Locality");
  btnDrawLocality = makeCover(*txtFieldDrawLocality);

  y += kFieldHeight + kGap;
  txtFieldTubeDrawn = makeShownField({kInset, y, inner, kFieldHeight}, "Tubes Drawn");
  btnTubeDrawn = makeCover(*txtFieldTubeDrawn);

  y += kFieldHeight + kGap;
  const double photoHeight = rowHeight - 12 - y - kInset;
  photoRowTop_ = y;
  photoRowHeight_ = photoHeight;
  btnSelectImage = makeImageButton({kInset, y, 90, photoHeight}, "gallery");
  btnSelectImage->setClipsToBounds(true);
  // A photo shows whole inside its dashed box.
  btnSelectImage->imageView()->setContentMode(kit::ContentMode::scaleAspectFit);
  btnDeleteImage =
      makeImageButton({kInset + 90 - 22, y - 6, 28, 28}, "close-cross-in-circular-outlined-interface-button");
  btnDeleteImage->setTitle("", kit::ControlState::normal);
  btnDeleteImage->setHidden(true);
  // The drop button is a badge on the photo's top right corner.
  btnDeleteImage->setFloatsOver(btnSelectImage);
  btnCamera = makeImageButton({kInset + 90 + 2 * kGap, y + (photoHeight - 40) / 2, 40, 40}, "camera");

  // The remove button floats over the card's corner.
  setCornerRadius(*btnRemoveRow, 10);
  addRaisedShadow(*btnRemoveRow);

  for (const std::shared_ptr<kit::View>& part : std::initializer_list<std::shared_ptr<kit::View>>{
           txtFieldPatientName, imgView, btnPatient, btnPlus, btnRemoveRow, txtFieldPatientDOB, btnPatientDOV,
           txtFieldDrawLocality, btnDrawLocality, txtFieldTubeDrawn, btnTubeDrawn, btnSelectImage, btnCamera,
           btnDeleteImage}) {
    viewCorner->addSubview(part);
  }
}
