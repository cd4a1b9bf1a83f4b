#pragma once

// One client of the collected-clients list: name, distance, address and status, the call
// button, and the badges of the order and collected counts.

#include <memory>
#include <optional>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

class collectedCell : public kit::TableViewCell {
 public:
  static constexpr const char* reuseIdentifier = "collectedCell";
  static constexpr double height = 140;

  collectedCell();
  const char* className() const override { return "collectedCell"; }

  std::shared_ptr<kit::View> viewCollected;  // the row's card
  std::shared_ptr<kit::Label> lblName;
  std::shared_ptr<kit::Label> lblMiles;
  std::shared_ptr<kit::Label> lblAddress;
  std::shared_ptr<kit::Label> lblStatus;
  std::shared_ptr<kit::Button> btnContact;
  std::shared_ptr<kit::View> viewTotalOrder;
  std::shared_ptr<kit::Label> lblTotalOrders;
  std::shared_ptr<kit::View> viewTotalCollected;
  std::shared_ptr<kit::Label> lblTotalCollected;
  std::optional<double> collectedOrder;  // the row's collected count
  std::optional<double> TotalOrder;      // the row's order count
};
