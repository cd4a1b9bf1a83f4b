#pragma once

// What the collection screens compose from their rows, without views: the visit's patient and
// tube lists from the "getpatientsdata" reply, the values written into a row, and the fields
// and photos of the collection upload.
//
// A row's locality is "<patient id>_<code>" ("17_LAM") and its tubes are one
// "<patient id>_<tube id>_<count>" entry per chosen tube joined with "@" ("17_3_1@17_5_2"), the
// patient id being the row's at the moment of the choice. The upload joins every row's value
// with "," in row order, an empty entry for a row without one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collection/PatientModel.h"
#include "kit/foundation/Image.h"
#include "model/tubeDrawnModel.h"
#include "net/FormField.h"
#include "net/ServerReply.h"
#include "net/ServerRequest.h"
#include "net/patientRecord.h"

using PatientList = std::vector<std::shared_ptr<PatientModel>>;
using TubeList = std::vector<std::shared_ptr<tubeDrawnModel>>;
using RowList = std::vector<std::shared_ptr<patientRecord>>;

// ---- The visit's lists

// The body of "getpatientsdata" of the collection screens, in order.
FormFields patientsDataFields(const std::string& techId, const std::string& clientId, int64_t visitId,
                              const std::string& orderIds);

// Fills the two lists from a reply: nothing changes unless "status" is "OK"; then the patients
// are replaced by the reply's (none when "patientdatadetails" is not an object) and the tube
// kinds are appended. Elements that are not objects are skipped.
void fillPatientsData(const ServerReply& reply, PatientList& patients, TubeList& tubes);

// The tube kinds of a reply's "patientdatadetails" → "testtubedata", objects only, in order.
TubeList tubeKindsOf(const ServerReply& reply);

// ---- Values of a row

// A new row: six empty texts and no photo.
std::shared_ptr<patientRecord> emptyPatientRow();
// The text of an optional row value ("" when absent).
std::string textOf(const std::optional<std::string>& value);
// The patient id a row keeps for a chosen patient: the id in decimal, "0" when it has none.
std::string patientIdText(const PatientModel& patient);
// "<patient id>_<code>".
std::string drawLocalityValue(const std::string& patientId, const std::string& code);
// The tubes' entries joined with "@"; "" for no tubes. An absent tube id is "0", an absent count "0".
std::string tubeDrawnValue(const std::string& patientId, const TubeList& tubes);
// The tubes' names joined with ",", as the row's tube field shows them.
std::string tubeNamesText(const TubeList& tubes);

// ---- Tube counts

// Whether `text` is a tube count: one or more ASCII digits. Anything else ("1,5@9_9" would put
// more entries into the row's tubes than were chosen; "x2", "１２" or "" say no number the
// upload can read) is refused.
bool isTubeCount(const std::string& text);
// Whether typing or pasting `replacement` into a count field keeps it digits only (an empty
// replacement deletes, which is always allowed).
bool isTubeCountInput(const std::string& replacement);
// The first ticked tube, in list order, whose count is not a tube count; nothing when all are.
std::shared_ptr<tubeDrawnModel> firstMalformedCount(const TubeList& tubes);

// ---- The collection upload

// The photo part of a row: "<patient id>_img<row index>.jpg".
std::string collectionPhotoFileName(const std::string& patientId, size_t rowIndex);

struct CollectionPhoto {
  std::string fileName;
  std::shared_ptr<kit::Image> image;
};
// The rows that have a photo, in row order.
std::vector<CollectionPhoto> collectionPhotos(const RowList& rows);

struct CollectionValues {
  std::string clientId;
  std::string orderIds;
  std::string latitude;
  std::string longitude;
  std::string techId;
  // "draw_date", the screen's own (filled in) while it is still the moment the screen opened.
  FormField drawDate;
};
// The nine text fields of "collectnewpatientsdata", in the order the screen collects them; the
// position (and an untouched draw date) marked as filled in by the screen.
FormFields collectionTextFields(const RowList& rows, const CollectionValues& values);
