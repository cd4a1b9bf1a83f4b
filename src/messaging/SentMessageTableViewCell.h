#pragma once

// The technician's own message (reuse identifier "sent_cell"): white text on a cyan bubble at
// the right, the download button to the bubble's left.

#include <string>

#include "kit/ui/TableViewCell.h"
#include "messaging/MessageBubbleCell.h"

class SentMessageTableViewCell : public MessageBubbleCell {
 public:
  static constexpr const char* reuseIdentifier = "sent_cell";
  SentMessageTableViewCell(kit::TableViewCellStyle style, const std::string& identifier);
  const char* className() const override { return "SentMessageTableViewCell"; }
};
