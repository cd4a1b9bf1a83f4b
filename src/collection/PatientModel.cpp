/*
 * Builds one PatientModel from a JSON dictionary by reading "patient_dob", "patient_id" and
 * "patient_name" through JsonValue, each of which the header says is left absent when its key is
 * missing or holds another kind of value.
 */
#include "collection/PatientModel.h"

#include "net/JsonValue.h"

std::shared_ptr<PatientModel> patientModelFromDictionary(const nlohmann::json& dictionary) {
  auto patient = std::make_shared<PatientModel>();
  JsonValue d(&dictionary);
  patient->patientDob = d["patient_dob"].text();
  patient->patientId = d["patient_id"].integer();
  patient->patientName = d["patient_name"].text();
  return patient;
}
