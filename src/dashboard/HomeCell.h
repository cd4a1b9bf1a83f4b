#pragma once

// One client stop of the dashboard's list (reuse identifier "HomeCell"). The cell only holds
// its parts and two numbers; the dashboard styles and fills every part on every configuration,
// so a reused cell shows nothing of the row it showed before.
//
// Layout: a card (`viewOrder`) with the client's name, distance and address on the left, the
// status badge with its words and the status button on the right, the collected and total
// order bubbles, the clock, warning and client-type marks, the service-hub line, and the
// contact, transfer and drop-off buttons along the bottom.

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

class HomeCell : public kit::TableViewCell {
 public:
  static constexpr const char* reuseIdentifier = "HomeCell";
  static constexpr double height = 172;

  HomeCell();
  const char* className() const override { return "HomeCell"; }

  std::shared_ptr<kit::Label> lblServiceHub;
  std::shared_ptr<kit::Button> btnClientTransfer;
  std::shared_ptr<kit::ImageView> imgClientTransfer;
  std::shared_ptr<kit::View> viewOrder;  // the row's card
  std::shared_ptr<kit::Label> lblName;
  std::shared_ptr<kit::Label> lblMiles;
  std::shared_ptr<kit::Label> lblAddressText;
  std::shared_ptr<kit::Label> lblStatuss;
  std::shared_ptr<kit::Button> btnContactAction;
  std::shared_ptr<kit::Button> btnStatusChanged;
  std::shared_ptr<kit::ImageView> imgWarningStatus;
  std::shared_ptr<kit::View> viewCollected;
  std::shared_ptr<kit::Label> lblCollectedCount;
  std::shared_ptr<kit::View> viewTotalOrder;
  std::shared_ptr<kit::Label> lblTotalOrderCount;
  std::shared_ptr<kit::ImageView> imageTime;
  std::shared_ptr<kit::View> viewStatuss;           // the status badge
  std::shared_ptr<kit::View> viewClientStatusType;  // the client-type badge
  double collectedOrder = 0;                        // Total_collected of the row
  double TotalOrder = 0;                            // Total_Orders of the row
  std::shared_ptr<kit::Button> btnDropOFF;
};
