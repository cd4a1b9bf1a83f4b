#pragma once

// The side menu's panel: the user's image and name above a table of the five menu items. It
// reports taps to its delegate (the screen that shows it, held weakly). Built in code only:
// create it with SidebarView::make(frame).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/foundation/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "kit/ui/View.h"
#include "ui/SidebarViewDelegate.h"

class SidebarView : public kit::View, public kit::TableViewDataSource, public kit::TableViewDelegate {
  struct Passkey {};

 public:
  // A panel with `frame`, its parts built and laid out.
  static std::shared_ptr<SidebarView> make(kit::Rect frame);
  SidebarView(Passkey, kit::Rect frame);
  const char* className() const override { return "SidebarView"; }

  std::vector<std::string> TitleArray;
  std::vector<std::shared_ptr<kit::Image>> ImageArray;
  std::weak_ptr<SidebarViewDelegate> delegate;
  std::shared_ptr<kit::TableView> TableView;
  std::shared_ptr<kit::ImageView> userImageView;
  std::shared_ptr<kit::Button> UserNameLabel;  // the name, as a tap target
  std::shared_ptr<kit::Label> EmailLabel;      // shows the user's name

  // The item table.
  int numberOfSectionsInTableView(kit::TableView&) override { return 1; }
  int numberOfRowsInSection(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
  void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

  void UserNameAction();

  // A touch that begins on the user image is a tap on the profile.
  void touchesBegan(kit::Point point) override;

  // The height of every item row.
  static double rowHeight();

 private:
  void setupTableView();
  void setupUserImageView();
  void setupUserNameButton();
  void setupEmailLabel();
};
