// Label files: a field too long for its place on the label is cut between characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormCodec.h"
#include "Labels.h"

namespace labserver {
namespace {

// The patient-name field of a label: its data between "^FD" and "^FS" on the name's line.
std::string nameField(const std::string& zpl) {
  const std::string open = "^FO12,10^A0N,26,26^FD";
  size_t start = zpl.find(open);
  if (start == std::string::npos) return "(no name field)";
  start += open.size();
  return zpl.substr(start, zpl.find("^FS", start) - start);
}

TEST(Labels, ALongNameIsCutBetweenCharacters) {
  // The name's field takes 28 bytes. Each name puts the 28th byte inside a character of one,
  // two, three or four bytes, or at its end.
  const struct {
    const char* what;
    std::string name;
    std::string field;
  } cases[] = {
      {"Latin, cut as before", std::string(40, 'a'), std::string(28, 'a')},
      {"Latin that fits", "Margaret Ellison", "Margaret Ellison"},
      {"Cyrillic, whole", "\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0", "\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0"},
      // 27 Latin letters, then a two-byte letter whose second byte would be the 29th.
      {"a two-byte letter across the end", std::string(27, 'a') + "\xC3\xA9z", std::string(27, 'a')},
      // Fourteen two-byte letters end exactly at the 28th byte.
      {"two-byte letters up to the end",
       [] {
         std::string s;
         for (int i = 0; i < 15; ++i) s += "\xD0\x96";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 14; ++i) s += "\xD0\x96";
         return s;
       }()},
      {"a three-byte character from the 27th byte", std::string(26, 'a') + "\xE6\x9D\x8E", std::string(26, 'a')},
      {"a three-byte character from the 28th byte", std::string(27, 'a') + "\xE6\x9D\x8E", std::string(27, 'a')},
      {"a four-byte character from the 26th byte", std::string(25, 'a') + "\xF0\x9F\x92\x89", std::string(25, 'a')},
      {"a four-byte character ending at the 28th byte", std::string(24, 'a') + "\xF0\x9F\x92\x89" + "b",
       std::string(24, 'a') + "\xF0\x9F\x92\x89"},
      {"command characters are blanked, not cut", std::string(27, '^') + "\xC3\xA9", std::string(27, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Patient patient;
    patient.firstName = c.name;
    Order order;
    order.code = "ORD-1";
    std::string zpl = zplLabel({&patient, &order, "Client", "Lab", "2024-03-05"});
    std::string field = nameField(zpl);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(decodeUtf8Lossy(zpl), zpl) << "the whole label is UTF-8";
  }
}

}  // namespace
}  // namespace labserver
