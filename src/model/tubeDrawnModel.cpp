/*
 * Builds one shared tube record from a JSON dictionary through the lenient JsonValue reader.
 */
#include "model/tubeDrawnModel.h"

#include "net/JsonValue.h"

std::shared_ptr<tubeDrawnModel> tubeDrawnModelFromDictionary(const nlohmann::json& dictionary) {
  auto tube = std::make_shared<tubeDrawnModel>();
  JsonValue d(&dictionary);
  // The optional fields take whatever the reader gives, so an absent value leaves them empty.
  tube->testtubeId = d["testtube_id"].integer();
  tube->tubeName = d["tube_name"].text();
  // isCheck and tubeCount keep their defaults, false and "1", unless the reader gives a value.
  if (auto check = d["isCheck"].boolean()) tube->isCheck = *check;
  if (auto count = d["tubeCount"].text()) tube->tubeCount = *count;
  return tube;
}
