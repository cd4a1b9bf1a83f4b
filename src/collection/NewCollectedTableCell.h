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

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

class NewCollectedTableCell : public kit::TableViewCell {
 public:
  static constexpr const char* reuseIdentifier = "NewCollectedTableCell";
  static constexpr double height = 207;

  NewCollectedTableCell();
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
};
