#pragma once

// One order of a patient's order list (reuse identifier "orderCell"). The cell only holds its
// parts; the order list fills and styles every part on every configuration (apart from the
// status image, which comes with the layout), so a reused cell shows nothing of the row it
// showed before.
//
// Layout: an outer card (`viewFirst`) around an inner card (`viewSecond`) with the order code
// and its status, the patient's name, the service date, the draw time with its clock, the room,
// the lab-test codes and the warning mark, and the row's buttons along the bottom: message,
// print, phone and detail.

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

class orderCell : public kit::TableViewCell {
 public:
  static constexpr const char* reuseIdentifier = "orderCell";
  static constexpr double height = 176;

  orderCell();
  const char* className() const override { return "orderCell"; }

  std::shared_ptr<kit::View> viewFirst;
  std::shared_ptr<kit::View> viewSecond;
  std::shared_ptr<kit::ImageView> imgWarningStatus;
  std::shared_ptr<kit::Label> lblOrderName;
  std::shared_ptr<kit::Label> lblStatus;
  std::shared_ptr<kit::ImageView> imgStatus;
  std::shared_ptr<kit::Label> lblName;
  std::shared_ptr<kit::Label> lblDate;
  std::shared_ptr<kit::Label> lblTime;
  std::shared_ptr<kit::ImageView> imgTime;
  std::shared_ptr<kit::Label> lblRoom;
  std::shared_ptr<kit::Label> lblLabTestCode;
  std::shared_ptr<kit::Button> btnMsg;
  std::shared_ptr<kit::Button> btnPrint;
  std::shared_ptr<kit::Button> btnPhone;
  std::shared_ptr<kit::Button> btnShowDetail;
};
