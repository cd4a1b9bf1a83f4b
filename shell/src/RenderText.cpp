// Labels and the text inputs: text fields, text views and search bars.

#include <QPainterPath>
#include <cmath>

#include "Fonts.h"
#include "Icons.h"
#include "Renderer.h"
#include "ShellLayout.h"
#include "kit/ui/Label.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/TextView.h"

namespace shell::draw {
namespace {

QColor faded(const kit::Color& c, double opacity) {
  QColor q = qcolor(c);
  q.setAlphaF(float(q.alphaF() * opacity));
  return q;
}

Qt::Alignment horizontal(kit::TextAlignment a) {
  switch (a) {
    case kit::TextAlignment::center: return Qt::AlignHCenter;
    case kit::TextAlignment::right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

// Draws `lines` one per line pitch of `font`, from `top`, aligned in [x, x + width].
void drawLines(QPainter& p, const QStringList& lines, const kit::Font& font, double x, double width, double top,
               Qt::Alignment align) {
  const QFontMetricsF& m = qtMetrics(font);
  const double pitch = font.lineHeight();
  p.setFont(qtFont(font));
  for (int i = 0; i < lines.size(); ++i) {
    double baseline = top + i * pitch + (pitch - (m.ascent() + m.descent())) / 2 + m.ascent();
    double lineWidth = m.horizontalAdvance(lines[i]);
    double lx = x;
    if (align & Qt::AlignHCenter) lx = x + (width - lineWidth) / 2;
    if (align & Qt::AlignRight) lx = x + width - lineWidth;
    p.drawText(QPointF(lx, baseline), lines[i]);
  }
}

QString secure(const std::string& text) { return QString(qsizetype(kit::text::graphemeCount(text)), QChar(0x2022)); }

void caret(QPainter& p, double x, double top, double height, const QColor& color) {
  p.fillRect(QRectF(x, top, 2, height), color);
}

}  // namespace

bool label(DrawContext& ctx, kit::View& view, const QRectF& bounds) {
  auto* label = dynamic_cast<kit::Label*>(&view);
  if (!label) return false;
  if (label->text().empty()) return true;
  const kit::Font font = label->displayFont();
  QStringList lines = labelLines(qstr(label->text()), font, {bounds.width(), bounds.height()}, label->numberOfLines(),
                                 label->lineBreakMode());
  double block = lines.size() * font.lineHeight();
  ctx.p.save();
  ctx.p.setPen(faded(label->textColor(), ctx.opacity));
  drawLines(ctx.p, lines, font, 0, bounds.width(), (bounds.height() - block) / 2, horizontal(label->textAlignment()));
  ctx.p.restore();
  return true;
}

FieldText fieldText(const kit::TextField& field) {
  QRectF area = qrect(field.textRect());
  if (field.borderStyle() != kit::TextBorderStyle::none) area.adjust(7, 0, -7, 0);
  const QFontMetricsF& m = qtMetrics(field.font());
  const bool editing = field.isFirstResponder();
  const bool empty = field.text().empty();
  QString text =
      empty ? qstr(field.placeholder()) : (field.isSecureTextEntry() ? secure(field.text()) : qstr(field.text()));
  double width = m.horizontalAdvance(text);
  Qt::Alignment align = horizontal(field.textAlignment());
  double x = area.left();
  if (align & Qt::AlignHCenter) x = area.left() + (area.width() - width) / 2;
  if (align & Qt::AlignRight) x = area.right() - width;
  // While editing, text longer than the field shows its end, where the caret is.
  if (editing && !empty && width > area.width()) x = area.right() - width - 3;
  if (!editing && !empty && width > area.width()) text = m.elidedText(text, Qt::ElideRight, area.width());
  return FieldText{area, x, width, text};
}

double fieldOffsetX(const kit::TextField& field, const FieldText& laid, size_t offset) {
  std::string before = field.text().substr(0, std::min(offset, field.text().size()));
  QString shown = field.isSecureTextEntry() ? secure(before) : qstr(before);
  return laid.x + qtMetrics(field.font()).horizontalAdvance(shown);
}

size_t fieldOffsetAt(const kit::TextField& field, double x) {
  const FieldText laid = fieldText(field);
  size_t best = 0, at = 0;
  double bestDistance = std::abs(x - laid.x);
  for (const auto& piece : kit::text::graphemes(field.text())) {
    at += piece.size();
    double d = std::abs(x - fieldOffsetX(field, laid, at));
    if (d < bestDistance) {
      bestDistance = d;
      best = at;
    }
  }
  return best;
}

namespace {

void textField(DrawContext& ctx, kit::TextField& field, const QRectF& bounds) {
  QPainter& p = ctx.p;
  switch (field.borderStyle()) {
    case kit::TextBorderStyle::roundedRect: {
      QPainterPath box;
      box.addRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
      if (field.backgroundColor().a <= 0) p.fillPath(box, QColor(255, 255, 255, int(255 * ctx.opacity)));
      p.strokePath(box, QPen(QColor(0, 0, 0, int(45 * ctx.opacity)), 0.5));
      break;
    }
    case kit::TextBorderStyle::line:
    case kit::TextBorderStyle::bezel:
      p.setPen(QPen(QColor(0, 0, 0, int(160 * ctx.opacity)), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
      break;
    case kit::TextBorderStyle::none: break;
  }
  const FieldText laid = fieldText(field);
  const kit::Font& font = field.font();
  const bool editing = field.isFirstResponder();
  const bool empty = field.text().empty();
  QColor color = empty ? faded(field.placeholderColor(), ctx.opacity) : faded(field.textColor(), ctx.opacity);
  const QRectF& area = laid.area;
  double top = area.top() + (area.height() - font.lineHeight()) / 2;
  p.save();
  p.setClipRect(area.adjusted(0, -2, 3, 2), Qt::IntersectClip);
  kit::TextRange selection = field.selectedRange();
  if (editing && selection.length > 0) {
    double from = fieldOffsetX(field, laid, selection.location);
    double to = fieldOffsetX(field, laid, selection.end());
    QColor tint = faded(field.tintColor(), ctx.opacity);
    tint.setAlphaF(tint.alphaF() * 0.25f);
    p.fillRect(QRectF(from, top, to - from, font.lineHeight()), tint);
  }
  p.setPen(color);
  drawLines(p, {laid.shown}, font, laid.x, std::max(laid.width, area.width()), top, Qt::AlignLeft);
  if (editing && selection.length == 0) {
    Qt::Alignment align = horizontal(field.textAlignment());
    double cx = empty ? (align & Qt::AlignHCenter ? area.center().x()
                                                  : (align & Qt::AlignRight ? area.right() - 2 : area.left()))
                      : fieldOffsetX(field, laid, selection.location) + 1;
    caret(p, cx, top + 1, font.lineHeight() - 2, faded(field.tintColor(), ctx.opacity));
  }
  p.restore();
}

void textView(DrawContext& ctx, kit::TextView& view, const QRectF& bounds) {
  QPainter& p = ctx.p;
  const kit::EdgeInsets inset = view.textContainerInset();
  const double pad = view.lineFragmentPadding();
  const double x = inset.left + pad;
  const double width = std::max(1.0, bounds.width() - inset.left - inset.right - 2 * pad);
  const kit::Font& font = view.font();
  QStringList lines = wrapLines(qstr(view.text()), font, width);
  const double top = inset.top - view.contentOffset().y;
  p.save();
  p.setClipRect(bounds, Qt::IntersectClip);
  p.setPen(faded(view.textColor(), ctx.opacity));
  if (!view.text().empty()) drawLines(p, lines, font, x, width, top, horizontal(view.textAlignment()));
  if (view.isFirstResponder()) {
    const QFontMetricsF& m = qtMetrics(font);
    int last = std::max(0, int(lines.size()) - 1);
    double cx = x + (lines.isEmpty() || view.text().empty() ? 0 : m.horizontalAdvance(lines[last]) + 1);
    caret(p, cx, top + last * font.lineHeight() + 1, font.lineHeight() - 2, faded(view.tintColor(), ctx.opacity));
  }
  p.restore();
}

void searchBar(DrawContext& ctx, kit::SearchBar& bar, const QRectF& bounds) {
  QPainter& p = ctx.p;
  if (bar.backgroundColor().a <= 0) p.fillRect(bounds, QColor(247, 247, 247, int(255 * ctx.opacity)));
  QRectF field = searchFieldRect(bar);
  QPainterPath box;
  box.addRoundedRect(field, 10, 10);
  p.fillPath(box, QColor(118, 118, 128, int(30 * ctx.opacity)));
  drawImage(p, *kit::Image::named("search"), QRectF(field.left() + 6, field.center().y() - 9, 18, 18),
            kit::ContentMode::scaleAspectFit, QColor(142, 142, 147));
  const kit::Font font = kit::Font::system(17);
  const bool empty = bar.text().empty();
  QString text = empty ? qstr(bar.placeholder()) : qstr(bar.text());
  QRectF area = field.adjusted(30, 0, -8, 0);
  double top = area.top() + (area.height() - font.lineHeight()) / 2;
  const QFontMetricsF& m = qtMetrics(font);
  double width = m.horizontalAdvance(text);
  double x = area.left();
  if (bar.isFirstResponder() && !empty && width > area.width()) x = area.right() - width - 3;
  p.save();
  p.setClipRect(area, Qt::IntersectClip);
  p.setPen(empty ? QColor(142, 142, 147, int(255 * ctx.opacity)) : QColor(0, 0, 0, int(255 * ctx.opacity)));
  drawLines(p, {text}, font, x, std::max(width, area.width()), top, Qt::AlignLeft);
  if (bar.isFirstResponder())
    caret(p, empty ? area.left() : x + width + 1, top + 1, font.lineHeight() - 2, faded(bar.tintColor(), ctx.opacity));
  p.restore();
  if (auto cancel = searchCancelRect(bar)) {
    p.setPen(faded(bar.tintColor(), ctx.opacity));
    p.setFont(qtFont(kit::Font::system(17)));
    p.drawText(*cancel, Qt::AlignCenter, QStringLiteral("Cancel"));
  }
}

}  // namespace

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
