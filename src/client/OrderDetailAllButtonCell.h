#pragma once

// One action button of the order detail (collection reuse identifier
// "OrderDetailAllButtonCell"): an image and a title on a coloured, bordered tile. The order
// detail fills and styles it; a tap on the item is the action.

#include <memory>

#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

class OrderDetailAllButtonCell : public kit::CollectionViewCell {
 public:
  static constexpr const char* reuseIdentifier = "OrderDetailAllButtonCell";
  static constexpr double width = 110;
  static constexpr double height = 44;

  OrderDetailAllButtonCell();
  const char* className() const override { return "OrderDetailAllButtonCell"; }

  std::shared_ptr<kit::View> viewBtn;
  std::shared_ptr<kit::ImageView> imgView;
  std::shared_ptr<kit::Label> lblText;
};
