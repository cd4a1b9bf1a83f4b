#pragma once

// Reads the demo data folder (technicians.json, route.json, catalog.json, messages.json,
// files.json and the files it lists) into a LabData. Dates in the data may be written as
// "{today}" and "{yesterday}", so the demo day is always the day the server runs.

#include <filesystem>
#include <string>

#include "Model.h"

namespace labserver {

struct DemoDates {
  std::string today;      // yyyy-MM-dd
  std::string yesterday;  // yyyy-MM-dd
};

// False with a readable reason in `error` when a file is missing or does not have the
// expected shape; `data` is then unusable.
bool loadDemoData(const std::filesystem::path& dir, const DemoDates& dates, LabData& data, std::string& error);

}  // namespace labserver
