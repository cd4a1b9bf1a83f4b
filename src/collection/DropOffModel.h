#pragma once

// One laboratory of the server's "laboratorieslist", and the kind of list a screen's wheel
// offers (the drop-off pop-up's laboratories; the dashboard keeps one of its own).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/JsonValue.h"

class DropOffModel {
 public:
  std::optional<int64_t> laboratoryId;        // "laboratory_id", a number
  std::optional<std::string> laboratoryName;  // "laboratory_name"
};

// Each field from its key when the key holds a value of the field's type; absent otherwise.
DropOffModel dropOffModelFromDictionary(const JsonValue& row);

// What a screen's wheel offers; a screen without one offers no rows.
enum class PickerType { laboratory };

const char* rawValue(PickerType kind);
std::optional<PickerType> pickerTypeFromRawValue(std::string_view raw);
