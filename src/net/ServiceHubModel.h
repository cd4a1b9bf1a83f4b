#pragma once

// The service-hub list of the dashboard's "servicehub" reply, decoded strictly by decodeModel.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/DecodeModel.h"

struct Servicehublist {
  int64_t servicehubId = 0;    // "servicehub_id"
  std::string servicehubName;  // "servicehub_name"

  static Servicehublist decode(ModelDecoder& d);
  friend bool operator==(const Servicehublist&, const Servicehublist&) = default;
};

struct ServiceHubModel {
  std::string status;                          // "status"
  int64_t totalRecords = 0;                    // "total_records"
  std::vector<Servicehublist> servicehublist;  // "servicehublist"

  static ServiceHubModel decode(ModelDecoder& d);
};

kit::Result<ServiceHubModel> decodeServiceHubModel(const ServerReply& reply);
