// kit's screen transitions as they move: both sides of a push or pop, a presented screen rising
// and sinking, an alert fading.

#include <QLinearGradient>
#include <cmath>

#include "Renderer.h"

namespace shell {
namespace {

// How far the covered screen moves while the new one slides over it, as a share of the width.
constexpr double kCoveredTravel = 0.3;
// How dark the covered screen gets, at most, under the one sliding over it.
constexpr double kCoveredDim = 0.1;
// The soft shadow along the edge of the screen sliding over.
constexpr double kEdgeShadowWidth = 10;
constexpr int kEdgeShadowAlpha = 40;

// Quick to start, settling at the end, as the platform's slides do.
double easeOut(double t) { return 1 - std::pow(1 - t, 3); }

}  // namespace

const kit::Transition* Renderer::transitionIn(const kit::View& container) const {
  if (!transition_ || transition_->container.lock().get() != &container) return nullptr;
  return transition_;
}

void Renderer::drawMoved(DrawContext& ctx, kit::View& view, QPointF shift, double opacity) {
  ctx.p.save();
  ctx.p.translate(shift);
  DrawContext moved{ctx.p, *this, ctx.state, ctx.now, ctx.opacity * opacity};
  drawView(moved, view);
  ctx.p.restore();
}

void Renderer::drawTransition(DrawContext& ctx, const kit::Transition& transition, const kit::View& container,
                              kit::View* arriving) {
  markMoving();
  const double t = easeOut(transition.progress(ctx.now));
  const double width = container.bounds().width();
  const double height = container.bounds().height();
  kit::View* leaving = transition.leaving.get();
  QPainter& p = ctx.p;
  // The screen on top slides by `over`, the covered one by a part of it, darkened by `dim`.
  auto slide = [&](kit::View* covered, double coveredShift, kit::View* over, double overShift, double dim) {
    if (covered) {
      drawMoved(ctx, *covered, QPointF(coveredShift, 0), 1);
      p.fillRect(QRectF(0, 0, width, height), QColor(0, 0, 0, int(255 * kCoveredDim * dim * ctx.opacity)));
    }
    if (!over) return;
    QLinearGradient shadow(overShift - kEdgeShadowWidth, 0, overShift, 0);
    shadow.setColorAt(0, QColor(0, 0, 0, 0));
    shadow.setColorAt(1, QColor(0, 0, 0, int(kEdgeShadowAlpha * ctx.opacity)));
    p.fillRect(QRectF(overShift - kEdgeShadowWidth, 0, kEdgeShadowWidth, height), shadow);
    drawMoved(ctx, *over, QPointF(overShift, 0), 1);
  };
  switch (transition.kind) {
    case kit::TransitionKind::push: slide(leaving, -kCoveredTravel * width * t, arriving, width * (1 - t), t); break;
    case kit::TransitionKind::pop: slide(arriving, -kCoveredTravel * width * (1 - t), leaving, width * t, 1 - t); break;
    case kit::TransitionKind::present:
      if (!arriving) break;
      if (transition.fades) {
        drawMoved(ctx, *arriving, {}, t);
      } else {
        drawMoved(ctx, *arriving, QPointF(0, height * (1 - t)), 1);
      }
      break;
    case kit::TransitionKind::dismiss:
      if (arriving) drawMoved(ctx, *arriving, {}, 1);
      if (!leaving) break;
      if (transition.fades) {
        drawMoved(ctx, *leaving, {}, 1 - t);
      } else {
        drawMoved(ctx, *leaving, QPointF(0, height * t), 1);
      }
      break;
  }
}

}  // namespace shell
