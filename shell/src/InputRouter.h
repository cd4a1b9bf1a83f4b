#pragma once

// The mouse as the finger and the keyboard as the keyboard. Points are phone points, as the
// renderer draws them (the keyboard area at the bottom, the window above it, shifted up while
// keyboard avoidance lifts the edited field).
//
// A press and release without moving is a tap: it goes to the deepest view under the finger and
// up its superviews to the first that takes it: a control (a text input begins editing), a tap
// recogniser, a table row, a collection item, a bar item, a picker row, a map marker. A drag
// scrolls the scroll view under it (a table pulled down from its top refreshes), turns a picker
// wheel, moves a map, or, sideways on a table row, uncovers the row's swipe actions; a sideways
// flick elsewhere is a swipe for the swipe recognisers; a drag in the text input being edited
// selects text. Keys type into the first responder. While the window ignores touches (a screen
// sliding, a view animating) presses, taps and the wheel do nothing.

#include <QElapsedTimer>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>

#include "ShellState.h"
#include "kit/ui/Window.h"

namespace kit {
class ScrollView;
class Control;
}  // namespace kit

namespace shell {

// What the caret keys remember between presses: the fixed end of the selection while Shift moves
// the other, and the x that Up and Down keep to across lines of different lengths.
struct CaretKeys {
  size_t anchor = 0;
  std::optional<double> goalX;
};

class InputRouter {
 public:
  InputRouter(std::shared_ptr<kit::Window> window, ShellState& state);

  void press(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void move(QPointF point);
  void release(QPointF point);
  // A mouse wheel or touchpad scroll of (dx, dy) points at `point`.
  void wheel(QPointF point, double dx, double dy);
  // A key: Qt key code, the modifiers held and the text it types. Returns whether the key was used.
  bool key(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

  // Brings the shell's own state in line with kit before a frame: a swiped row that kit closed,
  // a callout whose annotation left, the keyboard-avoidance shift, input views sized to the screen.
  void prepareFrame();

  // A root view under the finger and how to reach its coordinates from phone points.
  struct Target {
    std::shared_ptr<kit::View> root;
    QPointF offset;  // phone point + offset = point in the root's superview coordinates
    std::shared_ptr<kit::View> hit;
    QPointF local;  // in hit's coordinates
  };
  std::optional<Target> targetAt(QPointF point) const;

 private:
  enum class Drag { none, undecided, scroll, wheel, map, swipeRow, flick, select };

  bool ignoringTouches() const;
  void tap(QPointF point);
  bool tapSwipeActions(QPointF point);
  bool tapCallout(QPointF point);
  bool tapView(const std::shared_ptr<kit::View>& view, QPointF local);
  // The caret to `local` in the text input `view`; `extend`: the selection's far end instead, as
  // Shift with an arrow moves it.
  void placeCaret(kit::View& view, QPointF local, bool extend);
  bool beginSelecting();
  void beginDrag(QPointF point);
  void updateDrag(QPointF point);
  void endDrag(QPointF point);
  void setHighlighted(bool on);

  std::shared_ptr<kit::Window> window_;
  ShellState& state_;
  Drag drag_ = Drag::none;
  QPointF pressPoint_;
  QPointF lastPoint_;
  QElapsedTimer pressTime_;
  Qt::KeyboardModifiers pressModifiers_;
  std::optional<Target> pressTarget_;
  std::weak_ptr<kit::Control> highlighted_;
  std::weak_ptr<kit::ScrollView> scroller_;
  kit::Point scrollStart_;
  bool horizontalScroll_ = false;
  std::weak_ptr<kit::View> mapView_;
  QPointF mapLast_;
  CaretKeys caret_;
  // The input a drag selects in, and where the press was in it.
  std::weak_ptr<kit::View> selecting_;
  QPointF selectingFrom_;
};

}  // namespace shell
