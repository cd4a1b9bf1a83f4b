/*
 * Builds the missed-draw row from the collection row's card at its own height, then adds a
 * technician field and its tap-taking cover, centred in the photo row laid out by the base
 * constructor.
 */
#include "collection/NewCollectedViewTableCell.h"

#include "kit/foundation/Image.h"

namespace {

// Where the technician field begins: after the photo (90) and the camera (40) with their gaps.
constexpr double kPhotoButtonsWidth = 90 + 16 + 40;

}  // namespace

NewCollectedViewTableCell::NewCollectedViewTableCell() : NewCollectedTableCell(reuseIdentifier, height) {
  btnDeleteImage->setHidden(true);
  const double left = kInset + kPhotoButtonsWidth + kGap;
  // The field reaches the card's inner edge: on a 375-point screen the card is 355 wide, so the
  // width is 355 − 10 − 164 = 181.
  const double width = viewCorner->frame().width() - kInset - left;
  auto field = makeShownField({left, photoRowTop() + (photoRowHeight() - kFieldHeight) / 2, width, kFieldHeight},
                              "Select Technician");
  auto cover = makeCover(*field);
  viewCorner->addSubview(field);
  viewCorner->addSubview(cover);
  txtSelectTechnician = field;
  btnSelectTechnician = cover;
}
