/*
 * Turns server replies and the collection screens' rows into plain values. These are the
 * "getpatientsdata" body and lists, the texts a row stores for its patient, locality and tubes,
 * and the tube-count checks. They also include the fields and photo parts of the collection
 * upload, where joined lines up every row's text.
 */
#include "collection/CollectionRows.h"

#include <algorithm>

namespace {

// Joins one optional text per row with ",". An absent value adds an empty entry, so rows with
// patient ids "17", none and "9" give "17,,9", and positions stay aligned across the joined
// fields.
template <typename Part>
std::string joined(const RowList& rows, Part part) {
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += ",";
    text += textOf(part(*rows[i]));
  }
  return text;
}

}  // namespace

FormFields patientsDataFields(const std::string& techId, const std::string& clientId, int64_t visitId,
                              const std::string& orderIds) {
  return {{"tech_id", techId},
          {"client_id", clientId},
          {"visit_client_id", std::to_string(visitId)},
          {"order_ids", orderIds}};
}

void fillPatientsData(const ServerReply& reply, PatientList& patients, TubeList& tubes) {
  if (!reply.isOK()) return;
  // Patients are cleared only after an "OK" status, but before the details are checked. So an "OK"
  // reply without a "patientdatadetails" object leaves an empty patient list.
  patients.clear();
  JsonValue details = reply["patientdatadetails"];
  if (!details.isObject()) return;
  for (const JsonValue& element : details["patientdata"].elements()) {
    if (element.isObject()) patients.push_back(patientModelFromDictionary(*element.raw()));
  }
  // Tube kinds are appended, not replaced: filling twice from the same reply lists each kind
  // twice.
  for (const JsonValue& element : details["testtubedata"].elements()) {
    if (element.isObject()) tubes.push_back(tubeDrawnModelFromDictionary(*element.raw()));
  }
}

TubeList tubeKindsOf(const ServerReply& reply) {
  TubeList tubes;
  for (const JsonValue& element : reply["patientdatadetails"]["testtubedata"].elements()) {
    if (element.isObject()) tubes.push_back(tubeDrawnModelFromDictionary(*element.raw()));
  }
  return tubes;
}

std::shared_ptr<patientRecord> emptyPatientRow() { return patientRecordFromDictionary(RecordDictionary{}); }

std::string textOf(const std::optional<std::string>& value) { return value.value_or(""); }

std::string patientIdText(const PatientModel& patient) { return std::to_string(patient.patientId.value_or(0)); }

std::string drawLocalityValue(const std::string& patientId, const std::string& code) { return patientId + "_" + code; }

std::string tubeDrawnValue(const std::string& patientId, const TubeList& tubes) {
  std::string text;
  for (size_t i = 0; i < tubes.size(); ++i) {
    if (i > 0) text += "@";
    text +=
        patientId + "_" + std::to_string(tubes[i]->testtubeId.value_or(0)) + "_" + tubes[i]->tubeCount.value_or("0");
  }
  return text;
}

std::string tubeNamesText(const TubeList& tubes) {
  std::string text;
  for (size_t i = 0; i < tubes.size(); ++i) {
    if (i > 0) text += ",";
    text += tubes[i]->tubeName.value_or("");
  }
  return text;
}

bool isTubeCountInput(const std::string& replacement) {
  // Each byte is checked against '0' to '9', so every byte of a multi-byte digit fails. An empty
  // text passes here, and isTubeCount excludes it separately.
  return std::all_of(replacement.begin(), replacement.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isTubeCount(const std::string& text) { return !text.empty() && isTubeCountInput(text); }

std::shared_ptr<tubeDrawnModel> firstMalformedCount(const TubeList& tubes) {
  for (const auto& tube : tubes) {
    // Unticked tubes are not checked, whatever their count holds.
    if (tube->isCheck && !isTubeCount(tube->tubeCount.value_or(""))) return tube;
  }
  return nullptr;
}

std::string collectionPhotoFileName(const std::string& patientId, size_t rowIndex) {
  return patientId + "_img" + std::to_string(rowIndex) + ".jpg";
}

std::vector<CollectionPhoto> collectionPhotos(const RowList& rows) {
  std::vector<CollectionPhoto> photos;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The index is the row's position among all rows, not among photos. Rows 0 and 2 with ids "17"
    // and "9" and a photo-less row 1 give "17_img0.jpg" and "9_img2.jpg".
    if (rows[i]->patientImg)
      photos.push_back({collectionPhotoFileName(textOf(rows[i]->patientId), i), rows[i]->patientImg});
  }
  return photos;
}

FormFields collectionTextFields(const RowList& rows, const CollectionValues& values) {
  // The visit's orders are the record a collection sets.
  return {naming("client_id", values.clientId),
          naming("orderids", values.orderIds),
          {"patient_ids", joined(rows, [](const patientRecord& r) { return r.patientId; })},
          {"draw_locality", joined(rows, [](const patientRecord& r) { return r.drawLocalityStr; })},
          {"tube_drawn", joined(rows, [](const patientRecord& r) { return r.tubeDrawnStr; })},
          filledIn("latitude", values.latitude),
          filledIn("longitude", values.longitude),
          naming("tech_id", values.techId),
          values.drawDate};
}
