// The faces the shell lays text out with: the tests see only the project's fonts, and a shell
// started without the face its screens are laid out for says so instead of cutting texts silently.

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>

#include "Fonts.h"
#include "ShellHarness.h"
#include "support/TempFolder.h"

namespace shell::testing {
namespace {

TEST(ProjectFonts, TheTestsSeeOnlyTheFacesTheSetupInstalls) {
  const QStringList allowed = {"DejaVu Sans",      "DejaVu Sans Condensed",  "DejaVu Sans Mono",
                               "DejaVu Serif",     "DejaVu Serif Condensed", "DejaVu Math TeX Gyre",
                               "Noto Sans CJK JP", "Noto Color Emoji"};
  const QStringList families = QFontDatabase::families();
  EXPECT_TRUE(families.contains("DejaVu Sans Condensed")) << "the face the screens are laid out for";
  for (const QString& family : families) {
    // Noto's CJK files hold a face per language and style (Noto Sans CJK SC, Noto Sans Mono CJK KR,
    // ...); the generic names are the configuration's aliases for the faces above.
    if (family.startsWith("Noto ") && family.contains(" CJK ")) continue;
    if (family == "Monospace" || family == "Sans Serif" || family == "Serif") continue;
    EXPECT_TRUE(allowed.contains(family)) << family.toStdString() << " is not a face of the project's font packages";
  }
  EXPECT_TRUE(missingFaces().empty());
}

TEST(ProjectFonts, AShellWithoutTheCondensedFaceSaysSoAtStart) {
  TempFolder folder("corvane-fonts");
  ASSERT_FALSE(folder.path().empty());
  // Only the plain face, found where the project's font folder links it.
  const std::string plain =
      std::filesystem::path(CORVANE_PROJECT_FONTCONFIG).parent_path().string() + "/files/DejaVuSans.ttf";
  ASSERT_TRUE(std::filesystem::exists(plain)) << plain;
  std::ofstream(folder / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>"
                                       << std::filesystem::path(plain).parent_path().string() << "</dir><cachedir>"
                                       << folder.path() << "/cache</cachedir>"
                                       << "<selectfont><acceptfont><glob>" << plain
                                       << "</glob></acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont>"
                                       << "</fontconfig>\n";

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("FONTCONFIG_FILE", QString::fromStdString(folder / "fonts.conf"));
  env.insert("HOME", QString::fromStdString(folder.path()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder / "config"));
  env.insert("XDG_DATA_HOME", QString::fromStdString(folder / "data"));
  env.insert("CORVANE_API_BASE_URL", "http://127.0.0.1:9/api/tavu/");
  const std::string said = consoleUntilFirstFrame(env);
  EXPECT_NE(said.find("The font DejaVu Sans Condensed is missing (scripts/setup installs fonts-dejavu-extra)"),
            std::string::npos)
      << said;
}

}  // namespace
}  // namespace shell::testing
