// Labels and the text inputs: text fields, text views and search bars.

#include <QPainterPath>
#include <cmath>

#include "Fonts.h"
#include "Icons.h"
#include "Renderer.h"
#include "ShellLayout.h"
#include "TextLayout.h"
#include "kit/ui/Label.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/TextView.h"

namespace shell::draw {
namespace {

// Multiplies the colour's own alpha by the opacity, so a translucent colour stays proportionally
// translucent. For example, alpha 0.5 at opacity 0.6 becomes 0.3.
QColor faded(const kit::Color& c, double opacity) {
  QColor q = qcolor(c);
  q.setAlphaF(float(q.alphaF() * opacity));
  return q;
}

// Draws `lines` one per line pitch of `font`, from `top`, aligned in [x, x + width].
void drawLines(QPainter& p, const QStringList& lines, const kit::Font& font, double x, double width, double top,
               Qt::Alignment align) {
  const QFontMetricsF& m = qtMetrics(font);
  const double pitch = font.lineHeight();
  p.setFont(qtFont(font));
  for (int i = 0; i < lines.size(); ++i) {
    // Centres the font's ascent plus descent inside each pitch. For example, pitch 20, ascent 12
    // and descent 4 give a baseline at top + 2 + 12 = top + 14.
    double baseline = top + i * pitch + (pitch - (m.ascent() + m.descent())) / 2 + m.ascent();
    double lineWidth = m.horizontalAdvance(lines[i]);
    double lx = x;
    // Alignment is computed by hand from the measured width. Right is checked last, so it wins if
    // both flags are set; with neither flag, the line starts at x.
    if (align & Qt::AlignHCenter) lx = x + (width - lineWidth) / 2;
    if (align & Qt::AlignRight) lx = x + width - lineWidth;
    p.drawText(QPointF(lx, baseline), lines[i]);
  }
}

// The caret is a filled bar 2 points wide.
void caret(QPainter& p, double x, double top, double height, const QColor& color) {
  p.fillRect(QRectF(x, top, 2, height), color);
}

}  // namespace

// Returns false only for views that are not labels. A label with empty text counts as drawn, but
// nothing is painted.
bool label(DrawContext& ctx, kit::View& view, const QRectF& bounds) {
  auto* label = dynamic_cast<kit::Label*>(&view);
  if (!label) return false;
  if (label->text().empty()) return true;
  const kit::Font font = label->displayFont();
  // A one-line label cut at its end shows the cut kit made, so what is drawn is what the screens
  // and their layout check measured.
  QStringList lines = label->numberOfLines() == 1 && label->lineBreakMode() == kit::LineBreakMode::byTruncatingTail
                          ? QStringList{qstr(label->displayedText())}
                          : labelLines(qstr(label->text()), font, {bounds.width(), bounds.height()},
                                       label->numberOfLines(), label->lineBreakMode());
  // The block is centred vertically. Too many lines overflow equally above and below: for example,
  // 3 lines of 20 in a 50-point view start at -5.
  double block = lines.size() * font.lineHeight();
  ctx.p.save();
  ctx.p.setPen(faded(label->textColor(), ctx.opacity));
  // Each line runs in the text's direction, whatever its own first letter: the "…" closing a cut
  // right-to-left line lies at its left, where the reader's eye ends.
  ctx.p.setLayoutDirection(qtDirection(label->writingDirection()));
  drawLines(ctx.p, lines, font, 0, bounds.width(), (bounds.height() - block) / 2,
            horizontal(label->resolvedTextAlignment()));
  ctx.p.restore();
  return true;
}

namespace {

// The selection fill is the view's tint at a quarter of its faded alpha.
QColor selectionTint(const kit::View& view, double opacity) {
  QColor tint = faded(view.tintColor(), opacity);
  tint.setAlphaF(tint.alphaF() * 0.25f);
  return tint;
}

// A one-line input's text with its selection, or its caret while editing.
void lineInput(DrawContext& ctx, const FieldText& laid, const kit::View& view, const kit::Color& textColor,
               Qt::Alignment align) {
  QPainter& p = ctx.p;
  // A reference dynamic_cast throws std::bad_cast for a view that does not support text editing.
  // The callers pass a text field or a search bar.
  const auto& input = dynamic_cast<const kit::TextEditing&>(view);
  const std::string& text = input.text();
  const QRectF& area = laid.area;
  const bool editing = view.isFirstResponder();
  // A single line is centred vertically in the text area.
  double top = area.top() + (area.height() - laid.font.lineHeight()) / 2;
  p.save();
  // The clip reaches 2 points above and below the area and 3 points past its right edge. This
  // keeps a caret at the right edge, which is 2 wide and shifted 1, from being cut.
  p.setClipRect(area.adjusted(0, -2, 3, 2), Qt::IntersectClip);
  kit::TextRange selection = input.selectedRange();
  if (editing && selection.length > 0) {
    // Its ends' places: a right-to-left selection's end lies left of its start.
    double from = lineOffsetX(laid, text, selection.location);
    double to = lineOffsetX(laid, text, selection.end());
    p.fillRect(QRectF(std::min(from, to), top, std::abs(to - from), laid.font.lineHeight()),
               selectionTint(view, ctx.opacity));
  }
  p.setPen(faded(textColor, ctx.opacity));
  // In its text's direction, as a label: the "…" closing a cut right-to-left line lies at its left.
  p.setLayoutDirection(laid.direction);
  // laid.x already places the text. With AlignLeft, drawLines starts at laid.x and does not use
  // the width.
  drawLines(p, {laid.shown}, laid.font, laid.x, std::max(laid.width, area.width()), top, Qt::AlignLeft);
  if (editing && selection.length == 0) {
    // With empty text, the caret follows the alignment: the centre, 2 points in from the right so
    // its width stays inside, or the left edge. Otherwise it sits 1 point right of the caret
    // offset.
    double cx = text.empty() ? (align & Qt::AlignHCenter ? area.center().x()
                                                         : (align & Qt::AlignRight ? area.right() - 2 : area.left()))
                             : lineOffsetX(laid, text, selection.location) + 1;
    caret(p, cx, top + 1, laid.font.lineHeight() - 2, faded(view.tintColor(), ctx.opacity));
  }
  p.restore();
}

void textField(DrawContext& ctx, kit::TextField& field, const QRectF& bounds) {
  QPainter& p = ctx.p;
  switch (field.borderStyle()) {
    case kit::TextBorderStyle::roundedRect: {
      QPainterPath box;
      // The quarter-point inset keeps the 0.5-point stroke inside the bounds. The white fill is
      // drawn only when the field's own background is fully transparent.
      box.addRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
      if (field.backgroundColor().a <= 0) p.fillPath(box, QColor(255, 255, 255, int(255 * ctx.opacity)));
      p.strokePath(box, QPen(QColor(0, 0, 0, int(45 * ctx.opacity)), 0.5));
      break;
    }
    case kit::TextBorderStyle::line:
    case kit::TextBorderStyle::bezel:
      p.setPen(QPen(QColor(0, 0, 0, int(160 * ctx.opacity)), 1));
      p.setBrush(Qt::NoBrush);
      // The rect is inset half a point, so the 1-point pen centred on it stays within the bounds.
      p.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
      break;
    case kit::TextBorderStyle::none: break;
  }
  // While the text is empty, the placeholder colour is passed in place of the text colour.
  const bool empty = field.text().empty();
  lineInput(ctx, fieldText(field), field, empty ? field.placeholderColor() : field.textColor(),
            horizontal(field.textAlignment()));
}

// Draws only the lines the scroll position shows. For example, offset 95, layout top 5 and line
// height 20 give first = 4. A 100-point view then gives last = 4 + 5 + 1 = 10.
void textView(DrawContext& ctx, kit::TextView& view, const QRectF& bounds) {
  QPainter& p = ctx.p;
  const ViewText laid = viewText(view);
  const std::string& text = view.text();
  const double lineHeight = laid.lineHeight();
  // The layout is in the view's bounds; the painter's origin is the visible top left.
  const double shift = -view.contentOffset().y;
  const double first = std::max(0.0, std::floor((view.contentOffset().y - laid.top) / lineHeight));
  const double last = first + std::ceil(bounds.height() / lineHeight) + 1;
  const bool editing = view.isFirstResponder();
  const kit::TextRange selection = view.selectedRange();
  p.save();
  p.setClipRect(bounds, Qt::IntersectClip);
  p.setPen(faded(view.textColor(), ctx.opacity));
  p.setFont(qtFont(laid.font));
  const QFontMetricsF& m = qtMetrics(laid.font);
  for (size_t i = size_t(first); i < laid.lines.size() && double(i) <= last; ++i) {
    const ViewLine& line = laid.lines[i];
    const double top = laid.top + double(i) * lineHeight + shift;
    // A line takes part of the selection when the selection starts at or before the line's caret
    // end and ends after the line's start.
    if (editing && selection.length > 0 && selection.location <= line.caretEnd && selection.end() > line.start) {
      auto xAt = [&](size_t offset) {
        // Measures the line's own text from its start up to the offset, added to the line's x.
        return line.x + m.horizontalAdvance(qstr(text.substr(line.start, offset - line.start)));
      };
      double from = xAt(std::max(selection.location, line.start));
      double to = xAt(std::min(selection.end(), line.caretEnd));
      // A selection that runs on past the line's end takes its break too.
      if (selection.end() > line.caretEnd && i + 1 < laid.lines.size()) to += m.horizontalAdvance(QLatin1Char(' '));
      if (to > from) p.fillRect(QRectF(from, top, to - from, lineHeight), selectionTint(view, ctx.opacity));
    }
    // Empty lines draw no text but still take their row.
    if (line.end > line.start) {
      double baseline = top + (lineHeight - (m.ascent() + m.descent())) / 2 + m.ascent();
      p.drawText(QPointF(line.x, baseline), qstr(text.substr(line.start, line.end - line.start)));
    }
  }
  if (editing && selection.length == 0) {
    size_t line = viewLineOf(laid, selection.location);
    // The caret sits 1 point right of its offset, except at the very start of the text.
    double cx = viewOffsetX(laid, text, selection.location) + (selection.location > 0 ? 1 : 0);
    caret(p, cx, laid.top + double(line) * lineHeight + shift + 1, lineHeight - 2,
          faded(view.tintColor(), ctx.opacity));
  }
  p.restore();
}

void searchBar(DrawContext& ctx, kit::SearchBar& bar, const QRectF& bounds) {
  QPainter& p = ctx.p;
  // The light bar colour fills only when the bar has no background of its own. The field then gets
  // a rounded grey fill and an 18-point magnifier 6 points in from its left.
  if (bar.backgroundColor().a <= 0) p.fillRect(bounds, QColor(247, 247, 247, int(255 * ctx.opacity)));
  QRectF field = searchFieldRect(bar);
  QPainterPath box;
  box.addRoundedRect(field, 10, 10);
  p.fillPath(box, QColor(118, 118, 128, int(30 * ctx.opacity)));
  drawImage(p, *kit::Image::named("search"), QRectF(field.left() + 6, field.center().y() - 9, 18, 18),
            kit::ContentMode::scaleAspectFit, QColor(142, 142, 147));
  // Text is grey while empty and black otherwise. The Cancel title appears only when the layout
  // gives it a rect.
  lineInput(ctx, searchText(bar), bar, bar.text().empty() ? kit::Color::rgb(142, 142, 147) : kit::Color::black(),
            Qt::AlignLeft);
  if (auto cancel = searchCancelRect(bar)) {
    p.setPen(faded(bar.tintColor(), ctx.opacity));
    p.setFont(qtFont(kit::Font::system(17)));
    p.drawText(*cancel, Qt::AlignCenter, QStringLiteral("Cancel"));
  }
}

}  // namespace

// Tries a text field, then a text view, then a search bar; the first match is drawn. Any other
// view returns false.
bool textInput(DrawContext& ctx, kit::View& view, const QRectF& bounds) {
  if (auto* field = dynamic_cast<kit::TextField*>(&view)) {
    textField(ctx, *field, bounds);
    return true;
  }
  if (auto* tv = dynamic_cast<kit::TextView*>(&view)) {
    textView(ctx, *tv, bounds);
    return true;
  }
  if (auto* bar = dynamic_cast<kit::SearchBar*>(&view)) {
    searchBar(ctx, *bar, bounds);
    return true;
  }
  return false;
}

}  // namespace shell::draw
