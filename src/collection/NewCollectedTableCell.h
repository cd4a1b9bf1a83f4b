#pragma once

// One patient row of the collection screen (reuse identifier "NewCollectedTableCell"), 207
// points high: a card with the patient (a wheel button and an add-patient button), the date of
// birth, the draw locality and the tubes drawn, and the photo with its camera and drop buttons;
// a remove button in the card's corner.
//
// The four text fields only show values: each lies under a button of its own, and the row's
// values change only through the buttons. The screen wires every button and fills the fields on
// each configuration; the cell sets only its own look.

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

class NewCollectedTableCell : public kit::TableViewCell {
 public:
  static constexpr const char* reuseIdentifier = "NewCollectedTableCell";
  static constexpr double height = 207;

  NewCollectedTableCell() : NewCollectedTableCell(reuseIdentifier, height) {}
  const char* className() const override { return "NewCollectedTableCell"; }

  std::shared_ptr<kit::View> viewCorner;
  std::shared_ptr<kit::ImageView> imgView;
  std::shared_ptr<kit::TextField> txtFieldPatientName;
  std::shared_ptr<kit::TextField> txtFieldPatientDOB;
  std::shared_ptr<kit::TextField> txtFieldDrawLocality;
  std::shared_ptr<kit::TextField> txtFieldTubeDrawn;
  std::shared_ptr<kit::Button> btnSelectImage;
  std::shared_ptr<kit::Button> btnCamera;
  std::shared_ptr<kit::Button> btnPlus;
  std::shared_ptr<kit::Button> btnPatient;
  std::shared_ptr<kit::Button> btnPatientDOV;
  std::shared_ptr<kit::Button> btnDrawLocality;
  std::shared_ptr<kit::Button> btnTubeDrawn;
  std::shared_ptr<kit::Button> btnDeleteImage;
  std::shared_ptr<kit::Button> btnRemoveRow;

 protected:
  static constexpr double kInset = 10;
  static constexpr double kFieldHeight = 36;
  static constexpr double kGap = 8;
  // A field that only shows a value, and the clear button over it that takes its taps.
  static std::shared_ptr<kit::TextField> makeShownField(kit::Rect frame, const std::string& placeholder);
  static std::shared_ptr<kit::Button> makeCover(const kit::TextField& field);
  // A row of `rowHeight` points: the photo row takes what the fields above leave.
  NewCollectedTableCell(const char* identifier, double rowHeight);
  // The photo row's place in the card.
  double photoRowTop() const { return photoRowTop_; }
  double photoRowHeight() const { return photoRowHeight_; }

 private:
  double photoRowTop_ = 0;
  double photoRowHeight_ = 0;
};
