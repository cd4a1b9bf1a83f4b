#pragma once

// One progress note of the order detail (reuse identifier "OrderDetailAssignCell"): the step's
// title, its note and its date on a rounded card. The order detail fills it.

#include <memory>

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

class OrderDetailAssignCell : public kit::TableViewCell {
 public:
  static constexpr const char* reuseIdentifier = "OrderDetailAssignCell";
  static constexpr double height = 72;

  OrderDetailAssignCell();
  const char* className() const override { return "OrderDetailAssignCell"; }

  std::shared_ptr<kit::View> viewCornerView;
  std::shared_ptr<kit::Label> lblAssigned;
  std::shared_ptr<kit::Label> lblAssignedOrder;
  std::shared_ptr<kit::Label> lblDate;
};
