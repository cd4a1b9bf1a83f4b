/*
 * Reads one laboratory row into a DropOffModel and converts PickerType to and from its text
 * "laboratory".
 */
#include "collection/DropOffModel.h"

DropOffModel dropOffModelFromDictionary(const JsonValue& row) {
  DropOffModel model;
  const nlohmann::json* id = row["laboratory_id"].raw();
  // A non-numeric id, such as the text "5", leaves laboratoryId absent.
  if (id && id->is_number()) model.laboratoryId = row["laboratory_id"].integer();
  model.laboratoryName = row["laboratory_name"].text();
  return model;
}

const char* rawValue(PickerType kind) {
  switch (kind) {
    case PickerType::laboratory: return "laboratory";
  }
  return "";
}

std::optional<PickerType> pickerTypeFromRawValue(std::string_view raw) {
  if (raw == "laboratory") return PickerType::laboratory;
  return std::nullopt;
}
