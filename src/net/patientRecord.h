#pragma once

// One editable patient row of the collection screens, made on the device. Built from a
// string-keyed dictionary: every text field the dictionary lacks, or holds as something other
// than text, becomes the empty text (never nothing), so after building only the photo can be
// absent. The screens build each new row from an empty dictionary.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "kit/foundation/Image.h"

class patientRecord {
 public:
  std::optional<std::string> patientId;        // "patient_id"
  std::optional<std::string> testtubeId;       // "testtube_id"
  std::optional<std::string> tubeDrawnStr;     // "tube_drawn"
  std::optional<std::string> drawLocalityStr;  // "draw_locality"
  std::shared_ptr<kit::Image> patientImg;      // "patient_img" (an image object)
  std::optional<std::string> patientName;      // "patient_name"
  std::optional<std::string> patientDob;       // "patient_dob"
};

// A dictionary whose values may be text (std::string) or an image (std::shared_ptr<kit::Image>);
// values of any other type count as missing.
using RecordDictionary = std::map<std::string, std::any>;

std::shared_ptr<patientRecord> patientRecordFromDictionary(const RecordDictionary& dictionary);
// From a JSON object: the texts as above; a JSON value is never an image.
std::shared_ptr<patientRecord> patientRecordFromJson(const nlohmann::json& dictionary);
