/*
 * Hosts kit's window in a Qt widget. It draws frames through the Renderer from the shared
 * ShellState, and turns mouse, wheel and key events into phone points before passing them to the
 * InputRouter. Every paint and renderFrame first calls prepare, which runs the router's
 * prepareFrame and then the before-frame hook, and only then scales and clips the painter to the
 * screen. When the renderer wants another frame, the widget stores the moving area and arms one
 * single-shot repaint of just that area; frameScheduled_ keeps that to one pending repaint. One
 * timer repaints just after each minute turns, and another clears the notice.
 */
#include "PhoneWidget.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"

namespace shell {
namespace {
constexpr int kFrameIntervalMs = 16;
constexpr int kNoticeMs = 4000;
}  // namespace

PhoneWidget::PhoneWidget(std::shared_ptr<kit::Window> window, QWidget* parent)
    : QWidget(parent), window_(std::move(window)), input_(window_, state_) {
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent fills its whole rect itself, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  setWindowTitle(QStringLiteral("Corvane"));
  minuteTimer_ = new QTimer(this);
  minuteTimer_->setSingleShot(true);
  // The timer is single-shot and re-arms itself on each timeout, so it stays aligned to the
  // minute.
  connect(minuteTimer_, &QTimer::timeout, this, [this] {
    update();
    armMinuteTimer();
  });
  armMinuteTimer();
  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  // showNotice restarts this timer, so a newer notice gets its full time before being cleared.
  connect(noticeTimer_, &QTimer::timeout, this, [this] {
    state_.notice.reset();
    update();
  });
}

void PhoneWidget::showNotice(const std::string& text) {
  state_.notice = text;
  noticeTimer_->start(kNoticeMs);
  update();
}

void PhoneWidget::armMinuteTimer() {
  qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Milliseconds to the next whole minute, plus 5 so the repaint lands after the minute has
  // turned; at 59 000 ms into a minute this is 1005.
  minuteTimer_->start(int(60000 - now % 60000 + 5));
}

QSize PhoneWidget::sizeFor(double scale) {
  // The header's 390 × 844 points at scale 0.5 give 195 × 422 pixels.
  return QSize(int(std::lround(kit::Screen::width * scale)), int(std::lround(kit::Screen::height * scale)));
}

double PhoneWidget::fittingScale(QSize available) {
  if (available.isEmpty()) return 1.0;
  // The phone must fit the width and the height less 60 pixels; the result is capped at 1 and kept
  // at 0.4 or more even when that does not fit, and an empty size gives 1.
  double s = std::min(available.width() / kit::Screen::width, (available.height() - 60) / kit::Screen::height);
  return std::clamp(s, 0.4, 1.0);
}

double PhoneWidget::scale() const {
  // The smaller ratio keeps the whole screen visible; the 0.05 floor keeps toPhone from dividing
  // by zero in a tiny widget.
  return std::max(0.05, std::min(width() / kit::Screen::width, height() / kit::Screen::height));
}

QPointF PhoneWidget::origin() const {
  double s = scale();
  // The scaled screen is centred, leaving equal bands on the loose sides.
  return QPointF((width() - kit::Screen::width * s) / 2, (height() - kit::Screen::height * s) / 2);
}

QPointF PhoneWidget::toPhone(QPointF p) const { return (p - origin()) / scale(); }
QPointF PhoneWidget::toWidget(QPointF p) const { return p * scale() + origin(); }

void PhoneWidget::drawInto(QPainter& p, double s) {
  p.scale(s, s);
  // The clip is set after scaling, so it is in phone points and keeps drawing out of the bands
  // around the screen.
  p.setClipRect(QRectF(0, 0, kit::Screen::width, kit::Screen::height));
  if (window_) renderer_.drawFrame(p, *window_, state_);
}

void PhoneWidget::prepare() {
  input_.prepareFrame();
  if (beforeFrame_) beforeFrame_();
}

void PhoneWidget::returnToForeground() {
  auto& app = kit::Application::shared();
  // Only a background application is brought forward; any other state is left alone.
  if (app.applicationState() == kit::ApplicationState::background) app.enterForeground();
}

void PhoneWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    returnToForeground();
    update();
  }
  QWidget::changeEvent(event);
}

QImage PhoneWidget::renderFrame(double s) {
  prepare();
  QImage image(sizeFor(s), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter p(&image);
  // A full frame is drawn, with the same empty dirty area that paintEvent passes for a
  // whole-widget paint.
  renderer_.setDirtyArea(QRectF());
  drawInto(p, s);
  return image;
}

void PhoneWidget::paintEvent(QPaintEvent* event) {
  QElapsedTimer timer;
  timer.start();
  // Cleared before drawing, so that scheduleNextFrame below can arm the next repaint.
  frameScheduled_ = false;
  prepare();
  QPainter p(this);
  p.fillRect(rect(), QColor(30, 30, 32));
  p.translate(origin());
  // A partial paint passes its rect to the renderer; a paint of the whole widget passes an empty
  // rect.
  renderer_.setDirtyArea(event->rect() == rect() ? QRectF() : QRectF(event->rect()));
  drawInto(p, scale());
  p.end();
  // The moving area is grown by a pixel on each side to cover antialiased edges and rounding, then
  // kept inside the widget.
  movingArea_ = renderer_.wantsAnotherFrame()
                    ? renderer_.movingArea().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(rect())
                    : QRect();
  if (!movingArea_.isEmpty()) scheduleNextFrame();
  if (frameObserver_) frameObserver_(double(timer.nsecsElapsed()) / 1e6);
}

void PhoneWidget::scheduleNextFrame() {
  if (frameScheduled_) return;
  frameScheduled_ = true;
  // The next frame when what moves will look different, and no sooner than a frame's time.
  int delay = std::max(kFrameIntervalMs, int(std::ceil(renderer_.nextChangeIn() * 1000)));
  // Repaints only the moving area as it stands when the timer fires.
  QTimer::singleShot(delay, this, [this] { update(movingArea_); });
}

void PhoneWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  returnToForeground();
  input_.press(toPhone(event->position()), event->modifiers());
  update();
}

void PhoneWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  input_.move(toPhone(event->position()));
  update();
}

void PhoneWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  input_.release(toPhone(event->position()));
  update();
}

void PhoneWidget::wheelEvent(QWheelEvent* event) {
  // A mouse wheel reports eighths of a degree, 120 a notch; a notch scrolls 40 points.
  constexpr double kAnglePerNotch = 120;
  constexpr double kPointsPerNotch = 40;
  // Pixel deltas are divided by the scale to become points; otherwise one 120-unit notch becomes
  // 40 points.
  QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / kAnglePerNotch * kPointsPerNotch
                                               : QPointF(event->pixelDelta()) / scale();
  input_.wheel(toPhone(event->position()), delta.x(), delta.y());
  update();
}

void PhoneWidget::keyPressEvent(QKeyEvent* event) {
  // A key the router takes triggers a repaint; any other key goes to QWidget's default handling.
  if (input_.key(event->key(), event->modifiers(), event->text())) {
    update();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace shell
