#pragma once

// kit's fonts as Qt fonts, and text laid out the way kit measures it. kit sizes text by lines of
// 1.2 times the font size (Font::lineHeight); the shell sets its lines at that pitch too, so a
// label that kit sized for two lines shows exactly two lines.

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "kit/ui/Font.h"
#include "kit/ui/Label.h"

namespace shell {

// The Qt font for a kit font: the system font and the named families map to the sans-serif
// face the machine has, then Noto's CJK and colour-emoji faces for the scripts it lacks; sizes are pixel sizes in
// points of the phone screen.
const QFont& qtFont(const kit::Font& font);
// The faces above that this machine lacks, each in a line naming the package that brings it and
// what a person sees without it. Needs a QGuiApplication.
std::vector<std::string> missingFaces();
const QFontMetricsF& qtMetrics(const kit::Font& font);

inline QString qstr(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The lines `text` takes at `width` (paragraphs at "\n", words wrapped, a word longer than the
// line broken anywhere; byCharWrapping breaks anywhere). A width of 0 or less: one line per
// paragraph.
QStringList wrapLines(const QString& text, const kit::Font& font, double width,
                      kit::LineBreakMode mode = kit::LineBreakMode::byWordWrapping);
// The same lines as where they lie in `text`: the first character's index and how many
// characters the line shows (blanks at a break and the "\n" belong to neither line).
struct LineSpan {
  qsizetype start;
  qsizetype length;
};
QList<LineSpan> wrapSpans(const QString& text, const kit::Font& font, double width,
                          kit::LineBreakMode mode = kit::LineBreakMode::byWordWrapping);

// `line` shortened with an ellipsis to fit `width`, at the end, start or middle as `mode` says;
// clipping and wrapping modes return it unchanged.
QString elide(const QString& line, const kit::Font& font, double width, kit::LineBreakMode mode);

// The lines a label shows in a box of `size`: wrapped to the width, limited to its number of
// lines and to what the height holds (at least one), the last one truncated when text is left.
QStringList labelLines(const QString& text, const kit::Font& font, kit::Size size, int numberOfLines,
                       kit::LineBreakMode mode);

}  // namespace shell
