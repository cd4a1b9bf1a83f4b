#include "Labels.h"

namespace labserver {
namespace {

// ZPL treats "^" and "~" as commands even inside field data; the demo data has neither, but
// names typed by technicians could. At most `limit` bytes, cut where a character begins: the
// label's field data is UTF-8 (^CI28), and half a character prints as garbage.
std::string fieldData(const std::string& text, size_t limit) {
  std::string out;
  for (char c : text) {
    if (c == '^' || c == '~' || c == '\n' || c == '\r') c = ' ';
    out += c;
  }
  if (out.size() <= limit) return out;
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  out.resize(cut);
  return out;
}

}  // namespace

std::string zplLabel(const LabelSubject& subject) {
  const Patient& patient = *subject.patient;
  const Order& order = *subject.order;
  std::string lab = subject.laboratoryName.empty() ? order.laboratory : subject.laboratoryName;
  std::string zpl;
  zpl += "^XA\n";
  zpl += "^CI28\n";  // field data is UTF-8
  zpl += "^PW406\n^LL203\n";
  zpl += "^FO12,10^A0N,26,26^FD" + fieldData(patient.name(), 28) + "^FS\n";
  zpl += "^FO12,40^A0N,20,20^FDDOB " + fieldData(patient.dob, 12) + "  Rm " + fieldData(patient.room, 8) + "^FS\n";
  zpl += "^FO12,64^A0N,20,20^FD" + fieldData(order.code + "  " + order.testCodes(), 32) + "^FS\n";
  zpl += "^FO12,88^BY2^BCN,60,N,N,N^FD" + fieldData(order.code, 20) + "^FS\n";
  zpl += "^FO12,156^A0N,18,18^FD" + fieldData(subject.date + "  " + subject.clientName, 36) + "^FS\n";
  zpl += "^FO12,178^A0N,18,18^FD" + fieldData(lab, 36) + "^FS\n";
  zpl += "^XZ\n";
  return zpl;
}

}  // namespace labserver
