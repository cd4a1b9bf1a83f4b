#pragma once

// What an accepted login stores, read from the "checklogin" reply.

#include <optional>
#include <string>

#include "net/ServerReply.h"

struct LoginSession {
  std::string techId;       // "Tech_USER_ID"
  std::string userName;     // "User_Name": first name, a space, last name
  std::string techContact;  // "Tech_Contact"
  std::string deviceId;     // "device_id"; empty when the reply has none
  std::string techImage;    // handed to the dashboard
};

// The session of a login reply, or nothing when "tech_details" is missing, is not an object,
// or has no non-empty text "id": without the technician's id no later request can name the
// technician. Other missing texts of the record read as empty.
std::optional<LoginSession> sessionFromLoginReply(const ServerReply& reply);
