// Picker wheels and date pickers.

#include <QPainterPath>
#include <cmath>

#include "Fonts.h"
#include "Renderer.h"
#include "ShellLayout.h"
#include "TextLayout.h"
#include "kit/foundation/WritingDirection.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextMeasurer.h"

namespace shell::draw {
namespace {

// The selection band runs across the wheels, this far in from the picker's sides; a row's text
// keeps a little further in, inside the band.
constexpr double kBandInset = 8;
constexpr double kRowTextInset = 6;

// One wheel: `label(i)` for rows i (relative to the selected one) in [first, last], moved by
// `offset` points while a drag turns it. A title wider than the wheel's part of the band is cut
// at its tail as a label's is, and drawn in its own direction, centred.
void wheelColumn(DrawContext& ctx, const QRectF& column, double pickerWidth, int first, int last, double offset,
                 const std::function<std::string(int)>& label) {
  QPainter& p = ctx.p;
  const double mid = column.center().y();
  const kit::Font font = kit::Font::system(20);
  p.save();
  p.setFont(qtFont(font));
  const double left = std::max(column.left(), kBandInset) + kRowTextInset;
  const double right = std::min(column.right(), pickerWidth - kBandInset) - kRowTextInset;
  const double width = std::max(0.0, right - left);
  for (int i = first; i <= last; ++i) {
    double y = mid + i * kPickerRowHeight + offset;
    double distance = std::abs(y - mid) / kPickerRowHeight;
    if (y < column.top() - kPickerRowHeight || y > column.bottom() + kPickerRowHeight) continue;
    double fade = std::max(0.15, 1.0 - distance * 0.28);
    p.setPen(QColor(0, 0, 0, int(255 * fade * ctx.opacity)));
    const std::string title = label(i);
    p.setLayoutDirection(qtDirection(kit::paragraphDirection(title)));
    p.drawText(QRectF(left, y - kPickerRowHeight / 2, width, kPickerRowHeight), Qt::AlignCenter,
               qstr(kit::truncatedTail(title, font, width)));
  }
  p.restore();
}

void selectionBand(DrawContext& ctx, const QRectF& bounds) {
  QPainterPath band;
  band.addRoundedRect(
      QRectF(kBandInset, bounds.center().y() - kPickerRowHeight / 2, bounds.width() - 2 * kBandInset, kPickerRowHeight),
      8, 8);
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
    wheelColumn(ctx, pickerColumn(picker, c), bounds.width(), std::max(-visible, -selected),
                std::min(visible, rows - 1 - selected), dragOffset(ctx, picker, c),
                [&](int i) { return picker.titleForRow(selected + i, c); });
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
    wheelColumn(ctx, wheels[w].column, bounds.width(), -kVisibleAround, kVisibleAround, dragOffset(ctx, picker, int(w)),
                [&](int i) { return labels.value(i + kVisibleAround).toStdString(); });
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
