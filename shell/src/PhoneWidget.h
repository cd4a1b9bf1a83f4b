#pragma once

// The window that shows the phone: kit's window drawn at 390 × 844 points, scaled to fit, with
// the mouse and keyboard going to the input router. Each paint first lets kit lay out, then draws
// a frame; while something moves (an animation, a spinner) another frame follows, otherwise the
// widget paints only when told (after input and after each turn of kit's main queue).

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "InputRouter.h"
#include "Renderer.h"
#include "ShellState.h"
#include "kit/ui/Window.h"

namespace shell {

class PhoneWidget : public QWidget {
 public:
  explicit PhoneWidget(std::shared_ptr<kit::Window> window, QWidget* parent = nullptr);

  // The widget size that shows the phone at `scale` pixels per point.
  static QSize sizeFor(double scale);
  // The largest scale (at most 1) at which the phone fits `available` with a margin.
  static double fittingScale(QSize available);

  InputRouter& input() { return input_; }
  ShellState& state() { return state_; }
  const std::shared_ptr<kit::Window>& window() const { return window_; }

  // One frame as an image at `scale` pixels per point, drawn as a paint would draw it.
  QImage renderFrame(double scale = 1.0);
  // Widget pixels to phone points and back.
  QPointF toPhone(QPointF widgetPoint) const;
  QPointF toWidget(QPointF phonePoint) const;

  // Runs after each painted frame with how long drawing took, in milliseconds.
  void setFrameObserver(std::function<void(double milliseconds)> observer) { frameObserver_ = std::move(observer); }
  // Runs before each frame, after kit's layout (the shell looks for pickers to answer).
  void setBeforeFrame(std::function<void()> hook) { beforeFrame_ = std::move(hook); }
  // Shows a desk notice over the phone for a few seconds.
  void showNotice(const std::string& text);
  // The part of the widget the next frame redraws because something there moves (empty: none).
  QRect movingArea() const { return movingArea_; }
  // Asks for a repaint (coalesced).
  void refresh() { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like any other
  void changeEvent(QEvent* event) override;

 private:
  double scale() const;
  QPointF origin() const;
  void drawInto(QPainter& p, double scale);
  void scheduleNextFrame();
  void armMinuteTimer();
  void prepare();
  // The person is back at the window after a link took them elsewhere.
  void returnToForeground();

  std::shared_ptr<kit::Window> window_;
  ShellState state_;
  Renderer renderer_;
  InputRouter input_;
  bool frameScheduled_ = false;
  QRect movingArea_;
  QTimer* minuteTimer_ = nullptr;
  QTimer* noticeTimer_ = nullptr;  // the status bar's clock turns once a minute
  std::function<void(double)> frameObserver_;
  std::function<void()> beforeFrame_;
};

}  // namespace shell
