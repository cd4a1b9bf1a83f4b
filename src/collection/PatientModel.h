#pragma once

// One patient of a client visit, from one dictionary of the "patientdata" list. Shared by
// reference between the screen's list and the picker that offers it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class PatientModel {
 public:
  std::optional<std::string> patientDob;   // "patient_dob"
  std::optional<int64_t> patientId;        // "patient_id" (a JSON number)
  std::optional<std::string> patientName;  // "patient_name"
};

// Never fails: a missing key or a value of another kind leaves the field absent.
std::shared_ptr<PatientModel> patientModelFromDictionary(const nlohmann::json& dictionary);
