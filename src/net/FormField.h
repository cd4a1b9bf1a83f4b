#pragma once

// One field of a request body, as a form builds it. The body carries the fields in the order of
// the list.
//
// A form marks the fields it fills in by itself and the person has not touched: where the phone
// is, the push id, a moment the form took as it opened while its wheels are untouched. They are
// sent like any other field, but they are no part of what the request asks for: two taps of one
// intent may differ in them (RequestInFlight.h).
//
// A form that sets a record (a status, a collection, a drop-off) marks the fields that name the
// record it sets: the client, the order, the patient. Its requests to the same record take turns
// on the road, in the order the person made them, so the last one is what the server keeps
// (RequestInFlight.h). A form that adds something new each time (a message, a patient) names
// nothing, and each of its requests goes on its own.
//
//   FormFields fields{naming("client_id", clientId),
//                     {"drawdate", drawDate, /*filledIn=*/drawDate == openingDrawDate},
//                     filledIn("latitude", lat), filledIn("longitude", lng)};

#include <string>
#include <vector>

struct FormField {
  std::string key;
  std::string value;
  // Filled in by the application and untouched by the person.
  bool filledIn = false;
  // Names the record the request sets.
  bool names = false;
  friend bool operator==(const FormField&, const FormField&) = default;
};

using FormFields = std::vector<FormField>;

// A field the application fills in by itself.
inline FormField filledIn(std::string key, std::string value) { return {std::move(key), std::move(value), true}; }

// A field that names the record the request sets.
inline FormField naming(std::string key, std::string value) { return {std::move(key), std::move(value), false, true}; }
