#pragma once

// The thread of one conversation. It stands for the thread screen until that screen is built:
// the message screen opens it with its family, its order and the conversation's records.

#include <string>

#include <nlohmann/json.hpp>

#include "ui/LeastScreen.h"

class MessageListVC : public LeastScreen {
 public:
  MessageListVC() : LeastScreen("MessageListVC") {}

  std::string screenType;  // as the message screen's
  std::string orderID;
  nlohmann::json messageDataArray = nlohmann::json::array();  // the conversation's records
};
