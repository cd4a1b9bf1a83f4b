#pragma once

// One patient row of the missed-draw screen (reuse identifier "NewCollectedViewTableCell"),
// 224 points high: the collection row's card, whose locality field shows "Missed Draw", with
// the technician who takes the order over beside the photo buttons. A photo picked here is
// kept with the row but never sent, so the row has no drop button for it.

#include <memory>

#include "collection/NewCollectedTableCell.h"

class NewCollectedViewTableCell : public NewCollectedTableCell {
 public:
  static constexpr const char* reuseIdentifier = "NewCollectedViewTableCell";
  static constexpr double height = 224;

  NewCollectedViewTableCell();
  const char* className() const override { return "NewCollectedViewTableCell"; }

  // Held weakly: the card owns them.
  std::weak_ptr<kit::TextField> txtSelectTechnician;
  std::weak_ptr<kit::Button> btnSelectTechnician;
};
