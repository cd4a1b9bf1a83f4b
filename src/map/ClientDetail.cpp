#include "map/ClientDetail.h"

// Builds a ClientDetail from one route row by reading each field under its exact JSON key, whose
// case varies, as in Total_Orders and Total_collected.
ClientDetail clientDetailFromDictionary(const JsonValue& row) {
  ClientDetail detail;
  detail.totalOrders = row["Total_Orders"].integer();
  detail.totalCollected = row["Total_collected"].integer();
  detail.address = row["address"].text();
  detail.clientId = row["client_id"].text();
  // Latitude and longitude are read separately; the route map uses a stop's position only when
  // both are filled.
  detail.clientLatitude = row["client_latitude"].number();
  detail.clientLongitude = row["client_longitude"].number();
  detail.clientName = row["client_name"].text();
  detail.clientPhone = row["client_phone"].text();
  detail.clientType = row["client_type"].text();
  detail.clientTypeStatus = row["client_type_status"].integer();
  detail.distance = row["distance"].text();
  detail.drawtimepicture = row["drawtimepicture"].integer();
  detail.status = row["status"].text();
  detail.statusname = row["statusname"].text();
  detail.warningstatus = row["warningstatus"].integer();
  return detail;
}
