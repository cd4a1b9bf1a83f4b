#pragma once

// One row of the tube picker (reuse identifier "SelectTubeCell"): a tick button (view tag 103),
// the tube's name, a count field and a separator line. The picker sets every part on every
// configuration.

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

class SelectTubeCell : public kit::TableViewCell {
 public:
  static constexpr const char* reuseIdentifier = "SelectTubeCell";
  static constexpr double height = 55;
  static constexpr int checkTag = 103;

  explicit SelectTubeCell(double width);
  SelectTubeCell() : SelectTubeCell(300) {}
  const char* className() const override { return "SelectTubeCell"; }

  std::shared_ptr<kit::View> bgView;
  std::shared_ptr<kit::Button> btnCheck;
  std::shared_ptr<kit::Label> lblSeprator;
  std::shared_ptr<kit::Label> lblTitle;
  std::shared_ptr<kit::TextField> txtCount;
};
