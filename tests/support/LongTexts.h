#pragma once

// Names longer than any screen has room for, in the scripts a laboratory's data may hold: Latin
// with accents, Chinese and Japanese, Arabic, Hebrew with Latin digits, Arabic after digits (a
// right-to-left paragraph all the same), Devanagari, and emoji (a skin tone and a joined sequence
// among them). Screen tests show them and let the layout check judge what a person would see.
//
//   for (const auto& [script, name] : testsupport::longNames()) { SCOPED_TRACE(script); ... }

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline const std::vector<std::pair<std::string, std::string>>& longNames() {
  static const std::vector<std::pair<std::string, std::string>> names = {
      {"Latin", "Saint-Éloi Pathology & Co. — Hôpital Notre-Dame-de-Bon-Secours, Aile Œuvre Sud"},
      {"CJK", "東京都立墨東病院 臨床検査科 検体受付センター 第二分室 北館三階 採血室"},
      {"Arabic", "مختبر الشفاء للتحاليل الطبية — فرع مدينة الملك عبدالله الطبية، المبنى الشمالي"},
      {"Hebrew", "מעבדת הדסה עין כרם 12 — מחלקת דגימות, בניין 3 קומה 2, אגף צפון"},
      {"Arabic after digits", "24 — مكتب الإمدادات الطبية – عبد الرحمن بن عوف، الفرع الشمالي، الطابق 3"},
      {"Devanagari", "अखिल भारतीय आयुर्विज्ञान संस्थान पैथोलॉजी प्रयोगशाला विभाग, उत्तरी खंड"},
      {"emoji",
       "🧪 Laboratoire Côte-d’Ivoire 👩🏽‍⚕️ Équipe de prélèvement 🚑 Nord-Est 🏥 Bâtiment B"},
  };
  return names;
}

}  // namespace testsupport
