#pragma once

// Anybody else's message (reuse identifier "rec_cell"): dark text on a white bubble at the
// left, the download button to the bubble's right.

#include <string>

#include "kit/ui/TableViewCell.h"
#include "messaging/MessageBubbleCell.h"

class RecievedMessageTableViewCell : public MessageBubbleCell {
 public:
  static constexpr const char* reuseIdentifier = "rec_cell";
  RecievedMessageTableViewCell(kit::TableViewCellStyle style, const std::string& identifier);
  const char* className() const override { return "RecievedMessageTableViewCell"; }
};
