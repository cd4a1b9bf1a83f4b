#pragma once

// A row of the side menu: an icon and a title, laid out with fixed frames from the screen size.
// Registered under "SideMenuCell".

#include <memory>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

class SidemenuuTableViewCell : public kit::TableViewCell {
 public:
  static inline const std::string cellIdentifier = "SideMenuCell";

  SidemenuuTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "SidemenuuTableViewCell"; }

  std::shared_ptr<kit::View> sideMenucellView;
  std::shared_ptr<kit::Label> Namelabel;
  std::shared_ptr<kit::ImageView> imageview;
};
