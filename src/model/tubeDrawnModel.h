#pragma once

// One kind of test tube that can be drawn at a visit, from one dictionary of the
// "testtubedata" list. Records are shared objects: the tube picker ticks them and changes
// their counts in place, and the same objects travel in selectedTubes and in the
// "NotificationSelectedTube" notification.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class tubeDrawnModel {
 public:
  std::optional<int64_t> testtubeId;           // "testtube_id" (a JSON number)
  std::optional<std::string> tubeName;         // "tube_name"
  bool isCheck = false;                        // "isCheck" (a JSON boolean); ticked in the picker
  std::optional<std::string> tubeCount = "1";  // "tubeCount"; tubes of this kind drawn, as text
};

// Never fails: a missing key or a value of another kind leaves the field's default.
std::shared_ptr<tubeDrawnModel> tubeDrawnModelFromDictionary(const nlohmann::json& dictionary);
