#pragma once

// The message screen. It stands for the screen until messaging is built. The side menu opens it
// with nothing set (the office messages); the client screen, the order list and the order detail
// open an order's conversation with `screenType` "order", the order's id and reference, and the
// client screen adds the patient and the client.

#include <string>

#include "ui/LeastScreen.h"

class MessageVC : public LeastScreen {
 public:
  MessageVC() : LeastScreen("MessageVC") {}

  std::string screenType;  // "order" for an order's conversation; empty for the office messages
  std::string orderID;
  std::string orderRef;
  std::string selectedMessagePatientID;
  std::string selectedMessageClientID;
};
