#pragma once

// Where the shell draws the parts kit leaves to it, so that drawing and hit testing agree:
// navigation-bar items, a swiped row's actions, picker rows, date-picker wheels, the keyboard
// area and the maps' projection.

#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/location/Coordinate.h"
#include "kit/maps/Camera.h"
#include "kit/maps/PinMapView.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/SwipeActions.h"
#include "kit/ui/TableView.h"

namespace kit {
class View;
class Window;
}  // namespace kit

namespace shell {

inline QRectF qrect(const kit::Rect& r) { return QRectF(r.x(), r.y(), r.width(), r.height()); }
inline QPointF qpoint(const kit::Point& p) { return QPointF(p.x, p.y); }

// --- navigation bar (in the bar's coordinates)
struct NavBarLayout {
  std::optional<QRectF> back;  // the back button, when shown
  QString backTitle;
  std::optional<QRectF> left;   // the top item's left item
  std::optional<QRectF> right;  // the top item's right item
  QRectF title;
};
NavBarLayout navBarLayout(const kit::NavigationBar& bar);

// --- swipe actions: the buttons uncovered beside `rowRect` (table coordinates), in action order.
std::vector<QRectF> swipeActionRects(const QRectF& rowRect, const kit::SwipeActionsConfiguration& actions,
                                     kit::SwipeEdge edge);
double swipeActionsWidth(const kit::SwipeActionsConfiguration& actions);

// --- picker wheels
inline constexpr double kPickerRowHeight = 32;
// The column of `component` (picker coordinates).
QRectF pickerColumn(const kit::PickerView& picker, int component);
int pickerComponentAt(const kit::PickerView& picker, double x);

// The wheels of a date picker: what each shows and how a turn of one changes the date.
struct DateWheel {
  QRectF column;
  QStringList labels;  // the rows shown around the selection: index kVisibleAround is the selected one
  // The date after turning this wheel by `steps` rows (negative: up).
  std::function<kit::Date(int steps)> turn;
};
inline constexpr int kVisibleAround = 3;
std::vector<DateWheel> dateWheels(const kit::DatePicker& picker);

// --- keyboard area (screen coordinates, bottom of the phone screen)
struct KeyboardArea {
  std::shared_ptr<kit::View> responder;
  std::shared_ptr<kit::View> inputView;      // a picker shown instead of the keyboard
  std::shared_ptr<kit::View> accessoryView;  // a toolbar above it
  // The accessory is a keyboard observer: see-through, it takes no touches, and the screen
  // under it moves its own input out of the keyboard's way.
  bool accessoryObservesKeyboard = false;
  QRectF accessoryRect;
  QRectF inputRect;  // the input view's place, or the keyboard's
  QRectF whole() const { return accessoryRect.isEmpty() ? inputRect : accessoryRect.united(inputRect); }
};
// The keyboard area while a text input is first responder in `window`.
std::optional<KeyboardArea> keyboardArea(const kit::Window& window);

// --- maps: Web Mercator with 256-point tiles, as kit's camera uses.
class MapProjection {
 public:
  MapProjection(kit::Coordinate center, double zoom, kit::Size size);
  // The region's span shown in `size`.
  static MapProjection forRegion(const kit::CoordinateRegion& region, kit::Size size);
  QPointF point(kit::Coordinate c) const;
  kit::Coordinate coordinate(QPointF p) const;
  double zoom() const { return zoom_; }
  // World units (0..1 across and down the Web Mercator square) to view points and back.
  QPointF worldToView(double x, double y) const;
  QPointF viewToWorld(QPointF p) const;
  // View points per world unit.
  double scale() const { return scale_; }

 private:
  double cx_, cy_;  // centre in world units (0..1)
  double zoom_;
  double scale_;  // points per world unit
  kit::Size size_;
};

}  // namespace shell

namespace kit {
class SearchBar;
}

namespace shell {
// --- search bar (its coordinates)
QRectF searchFieldRect(const kit::SearchBar& bar);
std::optional<QRectF> searchCancelRect(const kit::SearchBar& bar);
}  // namespace shell
