#pragma once

// One conversation of the message screen's list (reuse identifier "MessageCell"): a card with
// the conversation's id, its subject, the receiver and the date of its first message. The cell
// has no behaviour of its own; the message screen fills and styles it on every configuration.

#include <memory>

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

class MessageCell : public kit::TableViewCell {
 public:
  static constexpr const char* reuseIdentifier = "MessageCell";
  static constexpr double height = 104;

  MessageCell();
  const char* className() const override { return "MessageCell"; }

  std::shared_ptr<kit::View> viewMessage;
  std::shared_ptr<kit::Label> lblMessageDays;
  std::shared_ptr<kit::Label> lblMessage;
  std::shared_ptr<kit::Label> lblReceiverMessage;
  std::shared_ptr<kit::Label> lblDate;
};
