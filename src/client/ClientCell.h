#pragma once

// The parts of a patient row on the client screen: the row cell itself (reuse identifier
// "ClientCell") and the pieces of its action strip — the action cell "ClientStatusCell" and the
// strip's header and footer views, loaded from the nibs "CustomHeaderView" and
// "CustomFooterView". None of them has behaviour of its own beyond the footer and header
// button's callback: the client screen fills every part on every configuration, so a reused
// cell shows nothing of the row it showed before.

#include <functional>
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

class ClientCell : public kit::TableViewCell {
 public:
  static constexpr const char* reuseIdentifier = "ClientCell";

  ClientCell();
  const char* className() const override { return "ClientCell"; }

  std::shared_ptr<kit::View> viewForCollectedOrder;  // the card
  std::shared_ptr<kit::Label> lblPatientName;
  std::shared_ptr<kit::View> viewRoom;
  std::shared_ptr<kit::Label> lblRoomID;
  std::shared_ptr<kit::Label> lblTotalOrders;
  std::shared_ptr<kit::Label> lblDOB;
  std::shared_ptr<kit::Label> lblLabTest;
  std::shared_ptr<kit::Label> lblUrgencyName;
  std::shared_ptr<kit::Label> lblTime;
  std::shared_ptr<kit::ImageView> imgView;  // the draw-time mark beside lblTime
  std::shared_ptr<kit::ImageView> imgWarning;
  std::shared_ptr<kit::View> viewStatus;  // the status badge
  std::shared_ptr<kit::Label> lblStatuss;
  std::shared_ptr<kit::CollectionView> clientStatusList;  // the row's action strip
  std::shared_ptr<kit::View> viewCollectionForCorner;     // frames the strip
};

// One action of a strip (reuse identifier "ClientStatusCell").
class ClientStatusCell : public kit::CollectionViewCell {
 public:
  static constexpr const char* reuseIdentifier = "ClientStatusCell";
  static constexpr double side = 56;

  ClientStatusCell();
  const char* className() const override { return "ClientStatusCell"; }

  std::shared_ptr<kit::View> viewForBackground;
  std::shared_ptr<kit::ImageView> imgView;
  std::shared_ptr<kit::Label> lbTitle;
};

// The strip's header and footer: an image and a button that may be hidden. Assigning either
// flag sets the button's title to empty text, whatever the value: isHideBtn hides the image
// and the button, showBtn shows them.
class CustomStripEndView : public kit::CollectionReusableView {
 public:
  CustomStripEndView();

  std::shared_ptr<kit::ImageView> imgProfileCustomer;
  std::shared_ptr<kit::Button> btnAction;  // its action is clivkNavigate
  // Set by the client screen; holds the screen weakly.
  std::function<void(const std::string&)> callbackClickToOpen;

  bool isHideBtn() const { return isHideBtn_; }
  void setIsHideBtn(bool value);
  bool showBtn() const { return showBtn_; }
  void setShowBtn(bool value);

  void clivkNavigate(kit::Control& sender);

 private:
  bool isHideBtn_ = true;
  bool showBtn_ = true;
};

class CustomHeaderView : public CustomStripEndView {
 public:
  static constexpr const char* nibName = "CustomHeaderView";
  CustomHeaderView();
  const char* className() const override { return "CustomHeaderView"; }
};

class CustomFooterView : public CustomStripEndView {
 public:
  static constexpr const char* nibName = "CustomFooterView";
  CustomFooterView();
  const char* className() const override { return "CustomFooterView"; }
};

// Registers the nibs "CustomHeaderView" and "CustomFooterView".
void registerClientCellNibs();
