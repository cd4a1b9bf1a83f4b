#include "Fonts.h"

#include <QFontDatabase>
#include <QTextLayout>
#include <cmath>
#include <unordered_map>

namespace shell {
namespace {

struct Entry {
  QFont font;
  QFontMetricsF metrics;
};

std::string keyOf(const kit::Font& font) {
  return font.name + '\x1f' + std::to_string(std::lround(font.pointSize * 100)) + (font.bold ? "b" : "r");
}

const QString& mainFamily() {
  // The condensed face (fonts-dejavu-extra) comes closest to the width of a phone's system font,
  // and the screens are laid out for it; without it, the wider plain face (missingFaces() says
  // so at start). Measuring and drawing use the same choice either way.
  static const QString family = QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed"))
                                    ? QStringLiteral("DejaVu Sans Condensed")
                                    : QStringLiteral("DejaVu Sans");
  return family;
}

QString familyFor(const std::string& name) {
  if (name.rfind("Courier", 0) == 0) return QStringLiteral("DejaVu Sans Mono");
  return mainFamily();
}

// Faces that draw what DejaVu has no glyph for (Chinese, Japanese, Korean, emoji), tried in
// this order after the main face; those the machine lacks are left out.
const QStringList& fallbackFamilies() {
  static const QStringList families = [] {
    QStringList found;
    for (const char* name : {"Noto Sans CJK JP", "Noto Sans CJK SC", "Noto Color Emoji"}) {
      QString family = QString::fromLatin1(name);
      if (QFontDatabase::hasFamily(family)) found << family;
    }
    return found;
  }();
  return families;
}

const Entry& entryFor(const kit::Font& font) {
  static std::unordered_map<std::string, Entry> cache;
  auto key = keyOf(font);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QFont q(familyFor(font.name));
  q.setFamilies(QStringList{familyFor(font.name)} + fallbackFamilies());
  q.setStyleHint(font.name.rfind("Courier", 0) == 0 ? QFont::Monospace : QFont::SansSerif);
  // Pixel sizes do not depend on the screen's resolution, so measuring and drawing agree on any
  // display and on images. Hinting is off so that widths do not change with the drawing scale.
  q.setPixelSize(std::max(1, int(std::lround(font.pointSize))));
  q.setBold(font.bold);
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setKerning(true);
  return cache.emplace(key, Entry{q, QFontMetricsF(q)}).first->second;
}

}  // namespace

std::vector<std::string> missingFaces() {
  struct Face {
    const char* family;
    const char* package;
    const char* without;
  };
  static const Face faces[] = {
      {"DejaVu Sans Condensed", "fonts-dejavu-extra", "texts are laid out in the wider DejaVu Sans and some are cut"},
      {"DejaVu Sans Mono", "fonts-dejavu-core", "fixed-width text is drawn in another face"},
      {"Noto Sans CJK JP", "fonts-noto-cjk", "Chinese, Japanese and Korean text shows as boxes"},
      {"Noto Color Emoji", "fonts-noto-color-emoji", "emoji show as boxes"},
  };
  std::vector<std::string> problems;
  for (const Face& face : faces) {
    if (QFontDatabase::hasFamily(QString::fromLatin1(face.family))) continue;
    problems.push_back(std::string("The font ") + face.family + " is missing (scripts/setup installs " + face.package +
                       "): " + face.without);
  }
  return problems;
}

const QFont& qtFont(const kit::Font& font) { return entryFor(font).font; }
const QFontMetricsF& qtMetrics(const kit::Font& font) { return entryFor(font).metrics; }

QList<LineSpan> wrapSpans(const QString& text, const kit::Font& font, double width, kit::LineBreakMode mode) {
  QList<LineSpan> lines;
  qsizetype at = 0;
  const QStringList paragraphs = text.split(QLatin1Char('\n'));
  for (const QString& paragraph : paragraphs) {
    const qsizetype start = at;
    at += paragraph.size() + 1;
    if (paragraph.isEmpty() || width <= 0) {
      lines << LineSpan{start, paragraph.size()};
      continue;
    }
    QTextLayout layout(paragraph, qtFont(font));
    QTextOption option;
    option.setWrapMode(mode == kit::LineBreakMode::byCharWrapping ? QTextOption::WrapAnywhere
                                                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      qsizetype length = line.textLength();
      // Blanks at a break belong to neither line.
      while (length > 0 && paragraph[line.textStart() + length - 1] == QLatin1Char(' ')) --length;
      lines << LineSpan{start + line.textStart(), length};
    }
    layout.endLayout();
  }
  return lines;
}

QStringList wrapLines(const QString& text, const kit::Font& font, double width, kit::LineBreakMode mode) {
  QStringList lines;
  for (const LineSpan& span : wrapSpans(text, font, width, mode)) lines << text.mid(span.start, span.length);
  return lines;
}

QString elide(const QString& line, const kit::Font& font, double width, kit::LineBreakMode mode) {
  Qt::TextElideMode qtMode;
  switch (mode) {
    case kit::LineBreakMode::byTruncatingHead: qtMode = Qt::ElideLeft; break;
    case kit::LineBreakMode::byTruncatingMiddle: qtMode = Qt::ElideMiddle; break;
    case kit::LineBreakMode::byTruncatingTail: qtMode = Qt::ElideRight; break;
    default: return line;
  }
  const QFontMetricsF& metrics = qtMetrics(font);
  if (metrics.horizontalAdvance(line) <= width + 0.01) return line;
  return metrics.elidedText(line, qtMode, width);
}

QStringList labelLines(const QString& text, const kit::Font& font, kit::Size size, int numberOfLines,
                       kit::LineBreakMode mode) {
  if (text.isEmpty()) return {};
  const double lineHeight = font.lineHeight();
  int fit = std::max(1, int(std::floor((size.height + 0.5) / lineHeight)));
  int limit = numberOfLines > 0 ? std::min(numberOfLines, fit) : fit;
  if (numberOfLines == 1 || limit == 1) {
    // One line: the paragraphs run together as the platform draws a one-line label.
    QString single = text;
    single.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (numberOfLines != 1 && mode == kit::LineBreakMode::byWordWrapping) {
      QStringList wrapped = wrapLines(text, font, size.width, mode);
      return wrapped.isEmpty() ? QStringList{} : QStringList{wrapped.front()};
    }
    return {elide(single, font, size.width, mode)};
  }
  QStringList lines = wrapLines(text, font, size.width, mode);
  if (lines.size() > limit) {
    QString rest = lines.mid(limit - 1).join(QLatin1Char(' '));
    lines = lines.mid(0, limit - 1);
    kit::LineBreakMode lastMode =
        mode == kit::LineBreakMode::byWordWrapping || mode == kit::LineBreakMode::byCharWrapping
            ? kit::LineBreakMode::byTruncatingTail
            : mode;
    lines << elide(rest, font, size.width, lastMode);
  }
  return lines;
}

}  // namespace shell
