#pragma once

// The technician list of the "availabletechnicianlist" reply (the dashboard's transfer and the
// missed-draw screen), decoded strictly by decodeModel.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/DecodeModel.h"

struct Technicianlist {
  int64_t techId = 0;    // "tech_id"
  std::string techName;  // "tech_name"

  static Technicianlist decode(ModelDecoder& d);
  friend bool operator==(const Technicianlist&, const Technicianlist&) = default;
};

struct TechModel {
  std::string status;                          // "status"
  int64_t totalRecords = 0;                    // "total_records"
  std::vector<Technicianlist> technicianlist;  // "technicianlist"

  static TechModel decode(ModelDecoder& d);
};

kit::Result<TechModel> decodeTechModel(const ServerReply& reply);

// The console line of a decoded list.
std::string describe(const TechModel& model);
