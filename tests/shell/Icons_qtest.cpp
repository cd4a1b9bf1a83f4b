// Every image the application names is drawn by the shell.

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <set>

#include "Icons.h"

namespace shell {
namespace {

// Names that reach Image::named through tables and members rather than as literals.
const char* const kNamedElsewhere[] = {
    "back_aro",
    "dot-bg",
    "menu",
    "background-bg",
    "interface",
    "signs",
    "mylocationIcon",
    "(Message)",
    "multimedia-option",
    "Tavu_Laboratories",
    "pin",
    "ic_arrived",
    "close",
    "messenger",
    "gestures",
    "search.png",
    "close-cross-in-circular-outlined-interface-button.png",
    "select_check.png",
    "unselect_check.png",
    "chat",
    "Flag",
    "location",
    "down.png",
    "unchecked.png",
    "checked.png",
    "plus.png",
    "camera.png",
    "close-1",
    "send",
    "attach.png",
    "printer",
};

// Names come from two places, the hand-kept list above and every literal found in the sources, and
// go into one set, so a name found in both is checked only once.
TEST(Icons, EveryImageTheApplicationNamesHasADrawing) {
  std::set<std::string> names(std::begin(kNamedElsewhere), std::end(kNamedElsewhere));
  // And every literal name in the application's sources.
  QRegularExpression named(QStringLiteral(R"re(Image::named\(\s*"([^"]+)"\s*\))re"));
  // The walk covers .cpp and .h files in every folder under src; the pattern above matches only a
  // quoted literal written directly inside Image::named(...), so names passed through variables or
  // tables are never found this way, and kNamedElsewhere has to list them.
  QDirIterator files(QStringLiteral(CORVANE_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QString path = files.next();
    // Files under src/kit are skipped, so literals written there are never checked.
    if (path.contains(QStringLiteral("/src/kit/"))) continue;
    QFile file(path);
    // A file that cannot be opened is skipped without a failure, and its names go unchecked.
    if (!file.open(QIODevice::ReadOnly)) continue;
    auto matches = named.globalMatch(QString::fromUtf8(file.readAll()));
    while (matches.hasNext()) names.insert(matches.next().captured(1).toStdString());
  }
  for (const auto& name : names) {
    // This name is in the list above, but it is skipped here because hasIcon is not expected to
    // know a pattern.
    if (name == "background-bg") continue;  // a pattern, drawn by fillPattern
    EXPECT_TRUE(hasIcon(name)) << name;
  }
}

// Each draw first fills the canvas white again, so every check sees only the most recent drawing,
// with Qt::blue as the tint.
TEST(Icons, NamedIconsDrawInTheirOwnColourOrTheTintAndMissingOnesShowAFrame) {
  QImage canvas(48, 48, QImage::Format_ARGB32_Premultiplied);
  auto draw = [&](const std::string& name, bool templated) {
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    auto image = kit::Image::named(name);
    image->templateRendering = templated;
    drawImage(p, *image, QRectF(0, 0, 48, 48), kit::ContentMode::scaleToFill, Qt::blue);
  };
  // The point (24, 8) sits near the top middle of the 48 x 48 square.
  draw("pin", false);
  EXPECT_GT(canvas.pixelColor(24, 8).red(), 200);  // the pin's own red
  draw("pin", true);
  EXPECT_GT(canvas.pixelColor(24, 8).blue(), 200);  // drawn as a template: the tint
  EXPECT_LT(canvas.pixelColor(24, 8).red(), 60);
  // An unknown name still yields an image, and drawing it must mark more than 50 of the 2304
  // pixels.
  draw("no-such-icon", false);
  int marked = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) marked += canvas.pixelColor(x, y) != QColor(Qt::white);
  }
  EXPECT_GT(marked, 50);
}

TEST(Icons, APhotoDrawnSmallIsKeptAtTheSizeItIsDrawnNotAsASecondFullCopy) {
  // A 2000 x 1500 photo (12 MB of pixels) in a 100 x 100 button.
  std::vector<uint8_t> grey(size_t(2000) * 1500 * 4, 180);
  // The loop sets every fourth byte, starting at index 3, to 255. That is the alpha of each pixel,
  // so the grey is fully opaque and should come out as exactly (180, 180, 180).
  for (size_t i = 3; i < grey.size(); i += 4) grey[i] = 255;
  auto photo = kit::Image::pixels(2000, 1500, std::move(grey));
  QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  QPainter p(&canvas);
  drawImage(p, *photo, QRectF(0, 0, 100, 100), kit::ContentMode::scaleAspectFill, Qt::blue);
  p.end();
  EXPECT_EQ(canvas.pixelColor(50, 50), QColor(180, 180, 180));
  // Aspect fill into 100 x 100 scales by max(100/2000, 100/1500) = 1/15, which gives 133.3 x 100,
  // kept as 134 x 100.
  EXPECT_EQ(pixelImage(*photo, QSize(100, 100)).size(), QSize(134, 100)) << "what that drawing keeps";
  // A request larger than the kept 134 x 100 is rendered again at the size asked for.
  EXPECT_EQ(pixelImage(*photo, QSize(400, 300)).size(), QSize(400, 300)) << "drawn larger: made again";
  EXPECT_EQ(pixelImage(*photo).size(), QSize(2000, 1500)) << "asked for no size: all of it";
  // The size asked for is capped at the source's 2000 x 1500.
  EXPECT_EQ(pixelImage(*photo, QSize(4000, 4000)).size(), QSize(2000, 1500)) << "never scaled up";
}

}  // namespace
}  // namespace shell
