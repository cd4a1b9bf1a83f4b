/*
 * Decodes the technician reply the same way as the service-hub one, through decodeModel and the
 * two decode methods, and renders a decoded list as one console line.
 */
#include "net/TechModel.h"

Technicianlist Technicianlist::decode(ModelDecoder& d) {
  Technicianlist t;
  t.techId = d.integer("techId");
  t.techName = d.text("techName");
  return t;
}

TechModel TechModel::decode(ModelDecoder& d) {
  TechModel m;
  m.status = d.text("status");
  m.totalRecords = d.integer("totalRecords");
  m.technicianlist = d.list<Technicianlist>("technicianlist");
  return m;
}

kit::Result<TechModel> decodeTechModel(const ServerReply& reply) { return decodeModel<TechModel>(reply); }

std::string describe(const TechModel& model) {
  std::string text = "TechModel(status: " + model.status + ", totalRecords: " + std::to_string(model.totalRecords) +
                     ", technicianlist: [";
  for (size_t i = 0; i < model.technicianlist.size(); ++i) {
    const auto& tech = model.technicianlist[i];
    // The separator is left out before the first entry, so the entries {7, "X"} and {9, "Y"} give
    // "[7 X, 9 Y]" and an empty list gives "[]".
    text += (i ? ", " : "") + std::to_string(tech.techId) + " " + tech.techName;
  }
  return text + "])";
}
