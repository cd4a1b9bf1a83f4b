#pragma once

// One stop of the day's route as the route map reads it from a "Client_Details" row. Each
// field holds the row's value only when it has the field's JSON kind; a missing key or a value
// of another kind leaves the field empty (a number sent as text does not fill a number field).

#include <cstdint>
#include <optional>
#include <string>

#include "net/JsonValue.h"

class ClientDetail {
 public:
  std::optional<int64_t> totalOrders;
  std::optional<int64_t> totalCollected;
  std::optional<std::string> address;
  std::optional<std::string> clientId;
  std::optional<double> clientLatitude;
  std::optional<double> clientLongitude;
  std::optional<std::string> clientName;
  std::optional<std::string> clientPhone;
  std::optional<std::string> clientType;
  std::optional<int64_t> clientTypeStatus;
  std::optional<std::string> distance;
  std::optional<int64_t> drawtimepicture;
  std::optional<std::string> status;
  std::optional<std::string> statusname;
  std::optional<int64_t> warningstatus;
};

ClientDetail clientDetailFromDictionary(const JsonValue& row);
