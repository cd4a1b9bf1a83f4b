// Picker wheels and date pickers.

#include <QPainterPath>
#include <cmath>

#include "Fonts.h"
#include "Renderer.h"
#include "ShellLayout.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/PickerView.h"

namespace shell::draw {
namespace {

// One wheel: `label(i)` for rows i (relative to the selected one) in [first, last], moved by
// `offset` points while a drag turns it.
void wheelColumn(DrawContext& ctx, const QRectF& column, int first, int last, double offset,
                 const std::function<QString(int)>& label) {
  QPainter& p = ctx.p;
  const double mid = column.center().y();
  const kit::Font font = kit::Font::system(20);
  p.setFont(qtFont(font));
  const QFontMetricsF& m = qtMetrics(font);
  for (int i = first; i <= last; ++i) {
    double y = mid + i * kPickerRowHeight + offset;
    double distance = std::abs(y - mid) / kPickerRowHeight;
    if (y < column.top() - kPickerRowHeight || y > column.bottom() + kPickerRowHeight) continue;
    double fade = std::max(0.15, 1.0 - distance * 0.28);
    p.setPen(QColor(0, 0, 0, int(255 * fade * ctx.opacity)));
    QString text = m.elidedText(label(i), Qt::ElideRight, column.width() - 8);
    p.drawText(QRectF(column.left() + 4, y - kPickerRowHeight / 2, column.width() - 8, kPickerRowHeight),
               Qt::AlignCenter, text);
  }
}

void selectionBand(DrawContext& ctx, const QRectF& bounds) {
  QPainterPath band;
  band.addRoundedRect(QRectF(8, bounds.center().y() - kPickerRowHeight / 2, bounds.width() - 16, kPickerRowHeight), 8,
                      8);
  ctx.p.fillPath(band, QColor(118, 118, 128, int(30 * ctx.opacity)));
}

double dragOffset(const DrawContext& ctx, const kit::View& view, int component) {
  const auto& wheel = ctx.state.wheel;
  if (!wheel || wheel->component != component || wheel->view.lock().get() != &view) return 0;
  return wheel->offset;
}

void picker(DrawContext& ctx, kit::PickerView& picker, const QRectF& bounds) {
  selectionBand(ctx, bounds);
  ctx.p.save();
  ctx.p.setClipRect(bounds, Qt::IntersectClip);
  for (int c = 0; c < picker.numberOfComponents(); ++c) {
    int rows = picker.numberOfRowsInComponent(c);
    if (rows <= 0) continue;
    int selected = std::max(0, picker.selectedRow(c));
    int visible = int(bounds.height() / kPickerRowHeight / 2) + 2;
    wheelColumn(ctx, pickerColumn(picker, c), std::max(-visible, -selected), std::min(visible, rows - 1 - selected),
                dragOffset(ctx, picker, c), [&](int i) { return qstr(picker.titleForRow(selected + i, c)); });
  }
  ctx.p.restore();
}

void datePicker(DrawContext& ctx, kit::DatePicker& picker, const QRectF& bounds) {
  if (picker.backgroundColor().a <= 0) ctx.p.fillRect(bounds, QColor(255, 255, 255, int(255 * ctx.opacity)));
  selectionBand(ctx, bounds);
  ctx.p.save();
  ctx.p.setClipRect(bounds, Qt::IntersectClip);
  auto wheels = dateWheels(picker);
  for (size_t w = 0; w < wheels.size(); ++w) {
    const auto& labels = wheels[w].labels;
    wheelColumn(ctx, wheels[w].column, -kVisibleAround, kVisibleAround, dragOffset(ctx, picker, int(w)),
                [&](int i) { return labels.value(i + kVisibleAround); });
  }
  ctx.p.restore();
}

}  // namespace

bool pickers(DrawContext& ctx, kit::View& view, const QRectF& bounds) {
  if (auto* p = dynamic_cast<kit::PickerView*>(&view)) {
    picker(ctx, *p, bounds);
    return true;
  }
  if (auto* d = dynamic_cast<kit::DatePicker*>(&view)) {
    datePicker(ctx, *d, bounds);
    return true;
  }
  return false;
}

}  // namespace shell::draw
