/*
 * Builds patientRecord rows from a dictionary of std::any values or from a JSON object. Each text
 * field that is not found as text becomes the empty text. Only the dictionary route can set the
 * photo.
 */
#include "net/patientRecord.h"

#include "net/JsonValue.h"

namespace {

std::string textIn(const RecordDictionary& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end()) return "";
  // any_cast on a pointer gives null for a value of another type, so a number stored under
  // "patient_id" reads as empty instead of throwing.
  if (const auto* text = std::any_cast<std::string>(&it->second)) return *text;
  return "";
}

}  // namespace

std::shared_ptr<patientRecord> patientRecordFromDictionary(const RecordDictionary& d) {
  auto record = std::make_shared<patientRecord>();
  record->patientId = textIn(d, "patient_id");
  record->testtubeId = textIn(d, "testtube_id");
  record->tubeDrawnStr = textIn(d, "tube_drawn");
  record->drawLocalityStr = textIn(d, "draw_locality");
  // The photo stays null unless the value is exactly a shared_ptr to kit::Image.
  if (auto it = d.find("patient_img"); it != d.end()) {
    if (const auto* image = std::any_cast<std::shared_ptr<kit::Image>>(&it->second)) record->patientImg = *image;
  }
  record->patientName = textIn(d, "patient_name");
  record->patientDob = textIn(d, "patient_dob");
  return record;
}

std::shared_ptr<patientRecord> patientRecordFromJson(const nlohmann::json& dictionary) {
  auto record = std::make_shared<patientRecord>();
  JsonValue d(&dictionary);
  // When text() gives nothing, value_or("") stores the empty text, as the dictionary route does,
  // so these fields are never left unset.
  record->patientId = d["patient_id"].text().value_or("");
  record->testtubeId = d["testtube_id"].text().value_or("");
  record->tubeDrawnStr = d["tube_drawn"].text().value_or("");
  record->drawLocalityStr = d["draw_locality"].text().value_or("");
  record->patientName = d["patient_name"].text().value_or("");
  record->patientDob = d["patient_dob"].text().value_or("");
  return record;
}
