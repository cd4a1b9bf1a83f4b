#include "TextLayout.h"

#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "Fonts.h"
#include "ShellLayout.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/TextView.h"

namespace shell::draw {
namespace {

// The byte offset nearest to `x` among the character boundaries of text[from, to), given where
// each boundary is drawn.
template <typename XOf>
size_t nearestOffset(const std::string& text, size_t from, size_t to, double x, XOf xOf) {
  size_t best = from, at = from;
  double bestDistance = std::abs(x - xOf(from));
  for (const auto& piece : kit::text::graphemes(text.substr(from, to - from))) {
    at += piece.size();
    double d = std::abs(x - xOf(at));
    if (d < bestDistance) {
      bestDistance = d;
      best = at;
    }
  }
  return best;
}

QString shownText(const std::string& text, bool secureText) { return secureText ? secure(text) : qstr(text); }

// How far from where the line starts the caret before byte `offset` of `text` is drawn. A line
// drawn right to left is placed as the painter lays it out: the end of its text lies at its left.
double caretAdvance(const FieldText& laid, const std::string& text, size_t offset) {
  const QString before = shownText(text.substr(0, std::min(offset, text.size())), laid.secure);
  if (laid.direction == Qt::LeftToRight) return qtMetrics(laid.font).horizontalAdvance(before);
  QTextLayout layout(laid.shown, qtFont(laid.font));
  QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setTextDirection(Qt::RightToLeft);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(laid.width);
  layout.endLayout();
  return line.cursorToX(int(before.size()));
}

// A one-line input's line, in its text's direction, where kit's resolved alignment puts it (as a
// label of that text would be drawn). Not being edited, it shows `resting`, the cut of the text or
// the placeholder that kit made; while its text is edited, the whole text, scrolled to show the
// caret when longer than the area.
FieldText layOutLine(QRectF area, const kit::Font& font, const kit::TextEditing& input, const std::string& resting,
                     bool editing, bool secureText, kit::WritingDirection direction, Qt::Alignment align) {
  const QFontMetricsF& m = qtMetrics(font);
  const std::string& text = input.text();
  const bool edited = editing && !text.empty();
  const QString shown = edited ? shownText(text, secureText) : qstr(resting);
  const double width = m.horizontalAdvance(shown);
  FieldText laid{area, area.left(), width, shown, font, secureText, qtDirection(direction)};
  if (align & Qt::AlignHCenter) laid.x = area.left() + (area.width() - width) / 2;
  if (align & Qt::AlignRight) laid.x = area.right() - width;
  if (edited && width > area.width()) {
    // Text longer than the field shows its end (at the right of a left-to-right line, at the left
    // of a right-to-left one), or as far as shows the caret.
    const double caret = caretAdvance(laid, text, input.selectedRange().location);
    if (laid.direction == Qt::LeftToRight) {
      laid.x = area.right() - width - 3;
      if (laid.x + caret < area.left()) laid.x = area.left() - caret + 1;
    } else {
      laid.x = area.left() + 3;
      if (laid.x + caret > area.right()) laid.x = area.right() - caret - 1;
    }
  }
  return laid;
}
}  // namespace

Qt::Alignment horizontal(kit::TextAlignment a) {
  switch (a) {
    case kit::TextAlignment::center: return Qt::AlignHCenter;
    case kit::TextAlignment::right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

Qt::LayoutDirection qtDirection(kit::WritingDirection d) {
  return d == kit::WritingDirection::rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

QString secure(const std::string& text) { return qstr(kit::text::bullets(text)); }

FieldText fieldText(const kit::TextField& field) {
  return layOutLine(qrect(field.textRect()), field.font(), field, field.displayedText(), field.isFirstResponder(),
                    field.isSecureTextEntry(), field.writingDirection(), horizontal(field.resolvedTextAlignment()));
}

FieldText searchText(const kit::SearchBar& bar) {
  const QRectF area = searchFieldRect(bar).adjusted(30, 0, -8, 0);
  const kit::Font font = kit::Font::system(17);
  // Kit knows no search field's width: its cut is made here, over the field the shell lays out.
  const std::string& whole = bar.text().empty() ? bar.placeholder() : bar.text();
  return layOutLine(area, font, bar, kit::truncatedTail(whole, font, area.width()), bar.isFirstResponder(), false,
                    bar.writingDirection(), horizontal(bar.resolvedTextAlignment()));
}

double lineOffsetX(const FieldText& laid, const std::string& text, size_t offset) {
  return laid.x + caretAdvance(laid, text, offset);
}

size_t lineOffsetAt(const FieldText& laid, const std::string& text, double x) {
  return nearestOffset(text, 0, text.size(), x, [&](size_t at) { return lineOffsetX(laid, text, at); });
}

double fieldOffsetX(const kit::TextField& field, const FieldText& laid, size_t offset) {
  return lineOffsetX(laid, field.text(), offset);
}

size_t fieldOffsetAt(const kit::TextField& field, double x) { return lineOffsetAt(fieldText(field), field.text(), x); }

ViewText viewText(const kit::TextView& view) {
  const kit::EdgeInsets inset = view.textContainerInset();
  const double pad = view.lineFragmentPadding();
  const double left = inset.left + pad;
  const double width = std::max(1.0, view.bounds().width() - inset.left - inset.right - 2 * pad);
  const Qt::Alignment align = horizontal(view.textAlignment());
  const QFontMetricsF& m = qtMetrics(view.font());
  const QString text = qstr(view.text());
  ViewText laid{{}, inset.top, view.font()};
  // Lines come in order, so each one's byte offset follows on from the last one's.
  const QList<LineSpan> spans = wrapSpans(text, view.font(), width);
  qsizetype counted = 0;
  size_t bytes = 0;
  auto bytesTo = [&](qsizetype at) {
    bytes += size_t(QStringView(text).mid(counted, at - counted).toUtf8().size());
    counted = at;
    return bytes;
  };
  for (qsizetype i = 0; i < spans.size(); ++i) {
    const LineSpan& span = spans[i];
    const QString shown = text.mid(span.start, span.length);
    double lineWidth = m.horizontalAdvance(shown);
    double x = left;
    if (align & Qt::AlignHCenter) x = left + (width - lineWidth) / 2;
    if (align & Qt::AlignRight) x = left + width - lineWidth;
    const size_t start = bytesTo(span.start);
    const size_t end = bytesTo(span.start + span.length);
    // A paragraph's last line ends at the "\n" before the next line, or at the end of the text.
    const qsizetype next = i + 1 < spans.size() ? spans[i + 1].start : text.size() + 1;
    const bool lastOfParagraph = next == text.size() + 1 || text[next - 1] == QLatin1Char('\n');
    laid.lines.push_back(ViewLine{start, end, lastOfParagraph ? bytesTo(next - 1) : end, x});
  }
  if (laid.lines.empty()) laid.lines.push_back(ViewLine{0, 0, 0, left});
  return laid;
}

size_t viewLineOf(const ViewText& laid, size_t offset) {
  size_t line = 0;
  while (line + 1 < laid.lines.size() && laid.lines[line + 1].start <= offset) ++line;
  return line;
}

double viewOffsetX(const ViewText& laid, const std::string& text, size_t offset) {
  const ViewLine& line = laid.lines[viewLineOf(laid, offset)];
  size_t to = std::clamp(offset, line.start, line.caretEnd);
  return line.x + qtMetrics(laid.font).horizontalAdvance(qstr(text.substr(line.start, to - line.start)));
}

size_t viewOffsetAt(const ViewText& laid, const std::string& text, size_t line, double x) {
  const ViewLine& l = laid.lines[std::min(line, laid.lines.size() - 1)];
  const QFontMetricsF& m = qtMetrics(laid.font);
  return nearestOffset(text, l.start, std::min(l.caretEnd, text.size()), x,
                       [&](size_t at) { return l.x + m.horizontalAdvance(qstr(text.substr(l.start, at - l.start))); });
}

size_t viewOffsetAt(const kit::TextView& view, QPointF point) {
  const ViewText laid = viewText(view);
  double row = std::floor((point.y() - laid.top) / laid.lineHeight());
  size_t line = size_t(std::clamp(row, 0.0, double(laid.lines.size() - 1)));
  return viewOffsetAt(laid, view.text(), line, point.x());
}

std::optional<size_t> caretOffsetAt(const kit::View& view, QPointF local) {
  if (auto* field = dynamic_cast<const kit::TextField*>(&view)) return fieldOffsetAt(*field, local.x());
  if (auto* bar = dynamic_cast<const kit::SearchBar*>(&view))
    return lineOffsetAt(searchText(*bar), bar->text(), local.x());
  if (auto* text = dynamic_cast<const kit::TextView*>(&view)) return viewOffsetAt(*text, local);
  return std::nullopt;
}

}  // namespace shell::draw
