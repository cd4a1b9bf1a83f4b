#pragma once

// One lab test of the order detail (reuse identifier "OrderDetailCell"): its position in the
// list and its name on a bordered card. The order detail fills and styles it.

#include <memory>

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

class OrderDetailCell : public kit::TableViewCell {
 public:
  static constexpr const char* reuseIdentifier = "OrderDetailCell";
  static constexpr double height = 48;

  OrderDetailCell();
  const char* className() const override { return "OrderDetailCell"; }

  std::shared_ptr<kit::View> viewCell;
  std::shared_ptr<kit::Label> lblNumberCount;
  std::shared_ptr<kit::Label> lblOrderName;
};
