#pragma once

// What the collected-clients list hands the client screen it opens for a row: the client's
// phone and id, and nothing else (no visit, orders or position). The client screen takes them
// through this, so the list opens it by its storyboard identifier alone.

#include <string>

class CollectedClientInputs {
 public:
  virtual ~CollectedClientInputs() = default;
  virtual void takeCollectedClient(const std::string& phone, const std::string& clientId) = 0;
};
