/*
 * Works out, in Qt geometry, where the shell draws the parts kit leaves to it, and where touches
 * on them land. Widths come from Qt font metrics of kit's system font, so a change to a padding or
 * font size here moves the drawing and the hit testing together. Date wheels use Qt's date
 * arithmetic to make both their labels and their turn functions. MapProjection maps between
 * coordinates, Web Mercator world units in 0..1 and view points.
 */
#include "ShellLayout.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "Fonts.h"
#include "kit/ui/Font.h"
#include "kit/ui/InputBar.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace shell {
namespace {

constexpr double kBarItemFont = 17;
constexpr double kBarImageItemWidth = 34;
constexpr double kBarEdge = 8;

// The width is the custom view's frame width, else a fixed 34 for an image, else the title's
// advance plus 16. A title 40 points wide gives 56.
double barItemWidth(const kit::BarButtonItem& item) {
  if (item.customView()) return item.customView()->frame().width();
  if (item.image()) return kBarImageItemWidth;
  return qtMetrics(kit::Font::system(kBarItemFont)).horizontalAdvance(qstr(item.title())) + 16;
}

}  // namespace

NavBarLayout navBarLayout(const kit::NavigationBar& bar) {
  NavBarLayout layout;
  const double w = bar.bounds().width();
  const double h = bar.bounds().height();
  auto top = bar.topItem();
  double leftEnd = kBarEdge;
  double rightStart = w - kBarEdge;
  // A left item takes the place of the back button; "Back" is laid out only when there is no left
  // item.
  if (top && top->leftBarButtonItem()) {
    double iw = barItemWidth(*top->leftBarButtonItem());
    layout.left = QRectF(kBarEdge, 0, iw, h);
    leftEnd = kBarEdge + iw;
  } else if (bar.showsBackButton()) {
    layout.backTitle = QStringLiteral("Back");
    // The back button's width is the text's advance plus 26 points.
    double iw = 26 + qtMetrics(kit::Font::system(kBarItemFont)).horizontalAdvance(layout.backTitle);
    layout.back = QRectF(kBarEdge, 0, iw, h);
    leftEnd = kBarEdge + iw;
  }
  if (top && top->rightBarButtonItem()) {
    double iw = barItemWidth(*top->rightBarButtonItem());
    layout.right = QRectF(w - kBarEdge - iw, 0, iw, h);
    rightStart = w - kBarEdge - iw;
  }
  // The title is centred on the bar, as far as the items leave room.
  double side = std::max(leftEnd, w - rightStart) + 4;
  // When the items leave no room, the title's width is clamped to 0.
  layout.title = QRectF(side, 0, std::max(0.0, w - 2 * side), h);
  return layout;
}

double swipeActionsWidth(const kit::SwipeActionsConfiguration& actions) {
  double total = 0;
  for (const auto& action : actions.actions()) {
    double text = qtMetrics(kit::Font::system(15)).horizontalAdvance(qstr(action->title()));
    // Each action is its title's advance plus 30, and never under 74: a title 60 wide gives 90,
    // and one 30 wide gives 74.
    total += std::max(74.0, text + 30);
  }
  return total;
}

std::vector<QRectF> swipeActionRects(const QRectF& rowRect, const kit::SwipeActionsConfiguration& actions,
                                     kit::SwipeEdge edge) {
  std::vector<QRectF> rects;
  // Leading actions start at the row's left. Trailing ones start the total width in from its
  // right, so the last action ends at the row's right edge. The width formula here must match
  // swipeActionsWidth.
  double x = edge == kit::SwipeEdge::leading ? rowRect.left() : rowRect.right() - swipeActionsWidth(actions);
  for (const auto& action : actions.actions()) {
    double text = qtMetrics(kit::Font::system(15)).horizontalAdvance(qstr(action->title()));
    double width = std::max(74.0, text + 30);
    rects.emplace_back(x, rowRect.top(), width, rowRect.height());
    x += width;
  }
  return rects;
}

QRectF pickerColumn(const kit::PickerView& picker, int component) {
  // Every component gets an equal share of the width. A picker reporting zero components is laid
  // out as one full-width column.
  int n = std::max(1, picker.numberOfComponents());
  double w = picker.bounds().width() / n;
  return QRectF(component * w, 0, w, picker.bounds().height());
}

int pickerComponentAt(const kit::PickerView& picker, double x) {
  int n = std::max(1, picker.numberOfComponents());
  int c = int(x / (picker.bounds().width() / n));
  // Maps x to a column and clamps it into range. With 3 columns in 300 points, x=250 gives 2, and
  // x=400 also gives 2.
  return std::clamp(c, 0, n - 1);
}

namespace {

QDateTime toQt(kit::Date d) {
  // Seconds are rounded to whole milliseconds. QDateTime built this way is in local time, so the
  // labels show local time.
  return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(d.timeIntervalSince1970() * 1000)));
}
kit::Date fromQt(const QDateTime& t) { return kit::Date(double(t.toMSecsSinceEpoch()) / 1000.0); }

DateWheel wheel(QRectF column, kit::Date date, std::function<QDateTime(const QDateTime&, int)> step,
                std::function<QString(const QDateTime&)> text) {
  DateWheel w;
  w.column = column;
  QDateTime base = toQt(date);
  // This builds 2·kVisibleAround+1 labels, from steps -3 to +3; the middle one is the current
  // date.
  for (int i = -kVisibleAround; i <= kVisibleAround; ++i) w.labels << text(step(base, i));
  // Each turn is worked out from the date at layout time, not from the previous turn.
  w.turn = [base, step](int steps) { return fromQt(step(base, steps)); };
  return w;
}

}  // namespace

std::vector<DateWheel> dateWheels(const kit::DatePicker& picker) {
  const QLocale locale = QLocale::system();
  const double w = picker.bounds().width();
  const double h = picker.bounds().height();
  const kit::Date date = picker.date();
  auto col = [&](double from, double to) { return QRectF(w * from, 0, w * (to - from), h); };
  auto addSecs = [](qint64 s) { return [s](const QDateTime& t, int n) { return t.addSecs(s * n); }; };
  // This gives a 12-hour label: hour 0 shows 12, 13 shows 1 and 12 shows 12.
  auto hour = [locale](const QDateTime& t) { return QString::number((t.time().hour() + 11) % 12 + 1); };
  auto minute = [](const QDateTime& t) { return QStringLiteral("%1").arg(t.time().minute(), 2, 10, QLatin1Char('0')); };
  auto ampm = [](const QDateTime& t) { return t.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); };
  std::vector<DateWheel> wheels;
  switch (picker.datePickerMode()) {
    case kit::DatePickerMode::date:
      // Turning the month wheel uses addMonths, which moves a day past the new month's end back to
      // its last day, so 31 January moves to the end of February.
      wheels.push_back(wheel(
          col(0, 0.45), date, [](const QDateTime& t, int n) { return t.addMonths(n); },
          [locale](const QDateTime& t) { return locale.monthName(t.date().month()); }));
      wheels.push_back(wheel(
          col(0.45, 0.65), date, [](const QDateTime& t, int n) { return t.addDays(n); },
          [](const QDateTime& t) { return QString::number(t.date().day()); }));
      wheels.push_back(wheel(
          col(0.65, 1), date, [](const QDateTime& t, int n) { return t.addYears(n); },
          [](const QDateTime& t) { return QString::number(t.date().year()); }));
      break;
    case kit::DatePickerMode::time:
      wheels.push_back(wheel(col(0.1, 0.4), date, addSecs(3600), hour));
      wheels.push_back(wheel(col(0.4, 0.65), date, addSecs(60), minute));
      // One step of the AM/PM wheel shifts the time by 12 hours.
      wheels.push_back(wheel(col(0.65, 0.9), date, addSecs(12 * 3600), ampm));
      break;
    case kit::DatePickerMode::dateAndTime:
      wheels.push_back(wheel(
          col(0, 0.45), date, [](const QDateTime& t, int n) { return t.addDays(n); },
          [locale](const QDateTime& t) { return locale.toString(t.date(), QStringLiteral("ddd d MMM")); }));
      wheels.push_back(wheel(col(0.45, 0.63), date, addSecs(3600), hour));
      wheels.push_back(wheel(col(0.63, 0.81), date, addSecs(60), minute));
      wheels.push_back(wheel(col(0.81, 1), date, addSecs(12 * 3600), ampm));
      break;
    case kit::DatePickerMode::countDownTimer:
      wheels.push_back(wheel(col(0.1, 0.5), date, addSecs(3600),
                             [](const QDateTime& t) { return QStringLiteral("%1 hours").arg(t.time().hour()); }));
      wheels.push_back(wheel(col(0.5, 0.9), date, addSecs(60),
                             [](const QDateTime& t) { return QStringLiteral("%1 min").arg(t.time().minute()); }));
      break;
  }
  return wheels;
}

std::optional<KeyboardArea> keyboardArea(const kit::Window& window) {
  auto responder = kit::Responder::current();
  // No area is shown when nothing is first responder, when the responder is in another window, or
  // when it has no keyboard inputs.
  if (!responder || responder->window().get() != &window) return std::nullopt;
  const kit::KeyboardInputs* inputs = responder->keyboardInputs();
  if (!inputs) return std::nullopt;
  KeyboardArea area;
  area.responder = responder;
  area.inputView = inputs->inputView();
  area.accessoryView = inputs->inputAccessoryView();
  area.accessoryObservesKeyboard = std::dynamic_pointer_cast<kit::KeyboardObserverView>(area.accessoryView) != nullptr;
  const double W = kit::Screen::width;
  const double H = kit::Screen::height;
  double inputHeight = kit::Responder::keyboardHeight;
  if (area.inputView) {
    // An input view with no height yet gets 216.
    inputHeight = area.inputView->frame().height() > 0 ? area.inputView->frame().height() : 216;
  }
  area.inputRect = QRectF(0, H - inputHeight, W, inputHeight);
  if (area.accessoryView) {
    double ah = area.accessoryView->frame().height() > 0 ? area.accessoryView->frame().height() : 44;
    // The accessory sits directly on top of the input rect. With a height H of 800, a 216 input
    // starts at y 584 and a 44 accessory starts at 540.
    area.accessoryRect = QRectF(0, area.inputRect.top() - ah, W, ah);
  }
  return area;
}

namespace {

// Maps longitude -180..180 to 0..1, so 0° gives 0.5.
double worldX(double longitude) { return (longitude + 180.0) / 360.0; }
double worldY(double latitude) {
  // Latitude is clamped to the Web Mercator limit, where the map is square. y is 0 at the north
  // edge and 1 at the south, and the equator gives 0.5.
  double lat = std::clamp(latitude, -85.05112878, 85.05112878) * M_PI / 180.0;
  return (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0;
}
// This inverts worldY for y in 0..1.
double latitudeOf(double y) { return std::atan(std::sinh(M_PI * (1 - 2 * y))) * 180.0 / M_PI; }

}  // namespace

// The scale is 256·2^zoom points per world: zoom 0 shows the whole world in 256 points, and zoom 1
// in 512.
MapProjection::MapProjection(kit::Coordinate center, double zoom, kit::Size size)
    : cx_(worldX(center.longitude)),
      cy_(worldY(center.latitude)),
      zoom_(zoom),
      scale_(256.0 * std::exp2(zoom)),
      size_(size) {}

MapProjection MapProjection::forRegion(const kit::CoordinateRegion& region, kit::Size size) {
  const auto& span = region.span;
  // Without a usable span or size the zoom stays at 30, and the clamp below brings it down to 22.
  double zx = 30, zy = 30;
  // Example: a 256-wide view showing a longitude delta of 360 gives log2(1) = 0.
  if (span.longitudeDelta > 0 && size.width > 0) zx = std::log2(size.width / (span.longitudeDelta / 360.0) / 256.0);
  double top = worldY(region.center.latitude + span.latitudeDelta / 2);
  double bottom = worldY(region.center.latitude - span.latitudeDelta / 2);
  if (bottom - top > 0 && size.height > 0) zy = std::log2(size.height / (bottom - top) / 256.0);
  // The smaller zoom is taken, so the span fits in both directions.
  return MapProjection(region.center, std::clamp(std::min(zx, zy), 0.0, 22.0), size);
}

QPointF MapProjection::point(kit::Coordinate c) const {
  double dx = worldX(c.longitude) - cx_;
  // This picks the nearest copy across the antimeridian. With the centre at 170° and a point at
  // -170°, dx goes from -0.944 to +0.056, so the point is drawn just right of centre.
  if (dx > 0.5) dx -= 1;
  if (dx < -0.5) dx += 1;
  return QPointF(size_.width / 2 + dx * scale_, size_.height / 2 + (worldY(c.latitude) - cy_) * scale_);
}

QPointF MapProjection::worldToView(double x, double y) const {
  // Unlike point, this does no wrapping.
  return QPointF(size_.width / 2 + (x - cx_) * scale_, size_.height / 2 + (y - cy_) * scale_);
}

QPointF MapProjection::viewToWorld(QPointF p) const {
  return QPointF(cx_ + (p.x() - size_.width / 2) / scale_, cy_ + (p.y() - size_.height / 2) / scale_);
}

kit::Coordinate MapProjection::coordinate(QPointF p) const {
  double x = cx_ + (p.x() - size_.width / 2) / scale_;
  double y = cy_ + (p.y() - size_.height / 2) / scale_;
  // Wraps x into 0..1, so dragging past the antimeridian still yields a longitude within
  // -180..180.
  x -= std::floor(x);
  // Points above or below the square clamp to the latitude limits.
  return {latitudeOf(std::clamp(y, 0.0, 1.0)), x * 360.0 - 180.0};
}

}  // namespace shell

#include "kit/ui/SearchBar.h"

namespace shell {

std::optional<QRectF> searchCancelRect(const kit::SearchBar& bar) {
  if (!bar.showsCancelButton()) return std::nullopt;
  // "Cancel" measured in the 17-point system font plus 16, placed 4 points from the right edge.
  double w = qtMetrics(kit::Font::system(17)).horizontalAdvance(QStringLiteral("Cancel")) + 16;
  return QRectF(bar.bounds().width() - w - 4, 0, w, bar.bounds().height());
}

QRectF searchFieldRect(const kit::SearchBar& bar) {
  double right = bar.bounds().width() - 8;
  if (auto cancel = searchCancelRect(bar)) right = cancel->left();
  // The field is at most 36 tall and centred vertically. It runs from x 8 to the cancel button, or
  // to 8 points from the right, and its width never goes below 0.
  double h = std::min(36.0, bar.bounds().height() - 8);
  return QRectF(8, (bar.bounds().height() - h) / 2, std::max(0.0, right - 8), h);
}

}  // namespace shell
