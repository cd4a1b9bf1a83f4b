#pragma once

// Draws kit's window as a phone screen: the view tree (frames, colours, alpha, transforms,
// corners, borders, shadows, clipping, z order, and each kind's own content), then the keyboard
// area with its input view, the progress overlay, the toast, the status bar and the desk's notice. Coordinates are
// phone points; the caller scales the painter to the window.
//
// Animations recorded by kit are drawn between their start and end state while they run, and
// so are kit's screen transitions (a push slides the new screen in from the right, a pop slides
// the top one out, a presented screen rises from the bottom and an alert fades); the renderer
// says when it drew something that moves (an animation, a transition, a spinner), so the caller
// asks for another frame only then.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <cmath>
#include <memory>

#include "RouteLayer.h"
#include "ShellState.h"
#include "TextLayout.h"
#include "kit/foundation/Color.h"
#include "kit/ui/Transition.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {
class TextField;
class TableView;
}  // namespace kit

namespace shell {

inline QColor qcolor(const kit::Color& c) {
  return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                          float(std::clamp(c.b, 0.0, 1.0)), float(std::clamp(c.a, 0.0, 1.0)));
}

class Renderer;

// What a kind's drawing function gets.
struct DrawContext {
  QPainter& p;
  Renderer& renderer;
  ShellState& state;
  double now;      // kit clock seconds
  double opacity;  // the view's effective opacity
};

class Renderer {
 public:
  // One whole frame of `window` in a 390 × 844 point space.
  void drawFrame(QPainter& p, kit::Window& window, ShellState& state);
  // A view and its subtree, with the painter at the view's superview coordinates.
  void drawView(DrawContext& parent, kit::View& view);
  // A view that lives outside the window (an input view, a marker's icon) drawn at `origin`.
  void drawDetached(DrawContext& ctx, kit::View& view, QPointF origin);

  // Whether the last frame drew something that moves, and where (in the painter's device
  // pixels), so that the next frame redraws only that: a spinner its own square.
  // The area of the device this frame repaints (the paint event's), or null for all of it.
  void setDirtyArea(QRectF deviceArea) { dirtyArea_ = deviceArea; }
  bool wantsAnotherFrame() const { return !movingArea_.isEmpty(); }
  QRectF movingArea() const { return movingArea_; }
  // Seconds until what moves looks different (a spinner turns a spoke at a time).
  double nextChangeIn() const { return nextChangeIn_; }
  // `local` moves, in the painter's current coordinates, changing next in `changesIn` seconds;
  // without them, everything moves all the time.
  void markMoving(const QPainter& p, const QRectF& local, double changesIn) {
    movingArea_ |= p.transform().mapRect(local);
    nextChangeIn_ = std::min(nextChangeIn_, changesIn);
  }
  void markMoving() {
    movingArea_ = QRectF(-1e6, -1e6, 2e6, 2e6);
    nextChangeIn_ = 0;
  }
  // A spinner of `spokes` that turns once a second, a spoke at a time: its turn at `now`, and
  // the seconds until its next step.
  static double spinnerTurn(double now, int spokes) { return std::floor(now * spokes) / spokes; }
  static double spinnerStepIn(double now, int spokes) { return (std::floor(now * spokes) + 1) / spokes - now; }

  // The route maps' lines, kept from frame to frame.
  RouteLayers& routeLayers() { return routeLayers_; }

 private:
  void drawLayerBackground(DrawContext& ctx, kit::View& view, const QRectF& bounds, const kit::Color& background);
  void drawBorderAndSublayers(DrawContext& ctx, const kit::View& view, const QRectF& bounds);
  void drawKeyboardArea(DrawContext& ctx, kit::Window& window);
  void drawProgressOverlay(DrawContext& ctx);
  void drawToast(DrawContext& ctx);
  void drawStatusBar(DrawContext& ctx);
  void drawNotice(DrawContext& ctx);
  // The running transition drawn inside `container`, if it is that transition's container.
  const kit::Transition* transitionIn(const kit::View& container) const;
  // The transition's two sides where the motion has them now: `arriving` is the container's
  // subview that comes in (nullptr for a dismissal, whose leaving view is drawn over the rest).
  void drawTransition(DrawContext& ctx, const kit::Transition& transition, const kit::View& container,
                      kit::View* arriving);
  void drawMoved(DrawContext& ctx, kit::View& view, QPointF shift, double opacity);

  bool isOverDirtyArea(const QPainter& p, const kit::View& view, const QRectF& bounds) const;
  // The window's transition while this frame is drawn.
  const kit::Transition* transition_ = nullptr;
  QRectF movingArea_;
  QRectF dirtyArea_;
  double nextChangeIn_ = 0;
  RouteLayers routeLayers_;
};

// The content of each kind of view, drawn after the background and before the subviews.
namespace draw {
void content(DrawContext& ctx, kit::View& view, const QRectF& bounds);
// Drawn over the subviews (table separators and swipe actions, scroll indicators).
void overlay(DrawContext& ctx, kit::View& view, const QRectF& bounds);
// A subview's extra offset (a swiped row's cell slides aside).
QPointF childShift(const DrawContext& ctx, const kit::View& parent, const kit::View& child);

bool label(DrawContext& ctx, kit::View& view, const QRectF& bounds);
bool textInput(DrawContext& ctx, kit::View& view, const QRectF& bounds);
bool controls(DrawContext& ctx, kit::View& view, const QRectF& bounds);
bool bars(DrawContext& ctx, kit::View& view, const QRectF& bounds);
bool pickers(DrawContext& ctx, kit::View& view, const QRectF& bounds);
bool maps(DrawContext& ctx, kit::View& view, const QRectF& bounds);
void tableOverlay(DrawContext& ctx, kit::TableView& table, const QRectF& bounds);

}  // namespace draw

}  // namespace shell
