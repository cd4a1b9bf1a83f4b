#pragma once

// Specimen labels as the printer's own page language (ZPL II): one label per order, sized
// for a 2 x 1 inch label at 203 dpi, with a Code 128 barcode of the order code.

#include <string>

#include "Model.h"

namespace labserver {

struct LabelSubject {
  const Patient* patient = nullptr;
  const Order* order = nullptr;
  std::string clientName;
  std::string laboratoryName;  // empty: the order's own laboratory
  std::string date;            // yyyy-MM-dd
};

std::string zplLabel(const LabelSubject& subject);

}  // namespace labserver
