/*
 * Paints one phone-screen frame: drawFrame clears the screen, draws the window's view tree through
 * the recursive drawView, then paints the keyboard area, progress overlay, toast, status bar and
 * notice over it in that order. Each view is drawn from shownState, which blends toward its
 * current properties while a recorded animation runs, with a background, content, clipped
 * subviews, overlay, then border. The frame resets the renderer's moving area at its start, and
 * anything animating or spinning adds to it, so the caller knows what to redraw. A dirty area set
 * beforehand lets views wholly outside it skip their own drawing.
 */
#include "Renderer.h"

#include <QDateTime>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "Fonts.h"
#include "Icons.h"
#include "ShellLayout.h"
#include "kit/foundation/Clock.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Toast.h"

namespace shell {
namespace {

// The state a view shows now: its own, or on the way there while a recorded animation runs.
struct Shown {
  kit::Rect frame;
  double alpha;
  kit::Transform transform;
  kit::Color background;
  bool animating = false;
};

// Ease-in-out quadratic: t=0.25 gives 0.125 and t=0.75 gives 0.875, so motion starts and ends
// slowly and is symmetric about 0.5.
double ease(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }
double mix(double a, double b, double t) { return a + (b - a) * t; }

// Returns the view's own properties outside the record's [start, start + duration) window, so a
// finished or not-yet-started animation draws the end state. Inside it, frame, alpha, transform
// and colour are blended from the record's "from" values toward the view's current ones.
Shown shownState(const kit::View& view, double now) {
  Shown s{view.frame(), view.alpha(), view.transform(), view.backgroundColor()};
  const kit::AnimationRecord* rec = view.lastAnimation();
  if (!rec || rec->duration <= 0 || now < rec->start || now >= rec->start + rec->duration) return s;
  double t = ease((now - rec->start) / rec->duration);
  const kit::Rect& a = rec->fromFrame;
  const kit::Rect& b = view.frame();
  s.frame = kit::Rect(mix(a.x(), b.x(), t), mix(a.y(), b.y(), t), mix(a.width(), b.width(), t),
                      mix(a.height(), b.height(), t));
  s.alpha = mix(rec->fromAlpha, view.alpha(), t);
  const kit::Transform& ft = rec->fromTransform;
  const kit::Transform& tt = view.transform();
  s.transform = kit::Transform{mix(ft.scaleX, tt.scaleX, t), mix(ft.scaleY, tt.scaleY, t),
                               mix(ft.translateX, tt.translateX, t), mix(ft.translateY, tt.translateY, t)};
  const kit::Color& fc = rec->fromBackgroundColor;
  const kit::Color& tc = view.backgroundColor();
  // A pattern image cannot be blended, so if either side has one the background stays the view's
  // current colour for the whole animation.
  if (fc.patternImage.empty() && tc.patternImage.empty()) {
    s.background = kit::Color{mix(fc.r, tc.r, t), mix(fc.g, tc.g, t), mix(fc.b, tc.b, t), mix(fc.a, tc.a, t), {}};
  }
  // drawView reads this to mark the whole screen as moving while the animation runs.
  s.animating = true;
  return s;
}

QPainterPath roundedPath(const QRectF& r, double radius) {
  QPainterPath path;
  // The radius is capped at half the shorter side: a 100 × 40 rect asked for radius 30 gets 20, a
  // pill.
  double rad = std::min(radius, std::min(r.width(), r.height()) / 2);
  if (rad > 0) {
    path.addRoundedRect(r, rad, rad);
  } else {
    path.addRect(r);
  }
  return path;
}

// Blurs an alpha mask in place with a box of `radius` points each way, three times over: close
// enough to the platform's Gaussian shadow.
void boxBlur(QImage& mask, int radius) {
  std::vector<int> line;
  for (int pass = 0; pass < 3; ++pass) {
    for (int horizontal = 0; horizontal < 2; ++horizontal) {
      // With horizontal set, each line is a row running across the width; otherwise each is a
      // column running down the height.
      const int lines = horizontal ? mask.height() : mask.width();
      const int length = horizontal ? mask.width() : mask.height();
      line.assign(size_t(length), 0);
      for (int l = 0; l < lines; ++l) {
        // Returns a reference into the mask, so writing through it blurs in place.
        auto at = [&](int i) -> uchar& { return horizontal ? mask.scanLine(l)[i] : mask.scanLine(i)[l]; };
        // The line is copied first because the window reads samples that earlier steps of this
        // loop have already overwritten.
        for (int i = 0; i < length; ++i) line[size_t(i)] = at(i);
        int sum = 0;
        // Seeds a running sum for the window centred on index 0; samples beyond either end count
        // as zero, so edges fade toward transparent.
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
          // Each output is the window's average over 2r+1 samples; with r=2 that is 5. The window
          // then slides one step by dropping the sample leaving on the left and adding the one
          // entering on the right.
          at(i) = uchar(sum / (2 * radius + 1));
          int out = i - radius, in = i + radius + 1;
          if (out >= 0) sum -= line[size_t(out)];
          if (in < length) sum += line[size_t(in)];
        }
      }
    }
  }
}

// A blurred copy of a rounded rectangle's shape in the shadow's colour, with `pad` points of blur around
// it; made once per size and kept (rows of a table share one).
const QImage& shadowImage(QSizeF size, double corner, double blur, QColor color, int& pad) {
  static std::unordered_map<std::string, std::pair<QImage, int>> cache;
  // Alpha is forced to 1 so shadows of any opacity share one image; drawShadow applies the opacity
  // when it draws.
  color.setAlphaF(1);
  const int w = std::max(1, int(std::lround(size.width())));
  const int h = std::max(1, int(std::lround(size.height())));
  const int r = std::max(1, int(std::lround(blur / 2)));
  // The key holds the rounded size, corner, blur radius and opaque colour, so any change in these
  // makes a separate image.
  std::string key = std::to_string(w) + "x" + std::to_string(h) + "c" + std::to_string(std::lround(corner)) + "b" +
                    std::to_string(r) + "#" + std::to_string(color.rgb());
  auto it = cache.find(key);
  if (it == cache.end()) {
    // When more than 128 images are kept the whole cache is emptied, which also invalidates
    // references returned earlier.
    if (cache.size() > 128) cache.clear();
    // Three box passes of radius r spread the shape by up to 3r, so this margin keeps the blur
    // inside the image: blur 10 gives r=5 and a 16-point margin on each side.
    const int margin = 3 * r + 1;
    QImage mask(w + 2 * margin, h + 2 * margin, QImage::Format_Alpha8);
    mask.fill(0);
    {
      QPainter mp(&mask);
      mp.setRenderHint(QPainter::Antialiasing);
      mp.setPen(Qt::NoPen);
      mp.setBrush(Qt::black);
      mp.drawPath(roundedPath(QRectF(margin, margin, w, h), corner));
    }
    boxBlur(mask, r);
    // The mask's alpha, in the shadow's colour.
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
      QPainter tp(&tinted);
      tp.drawImage(0, 0, mask);
      // SourceIn keeps the mask's alpha and replaces its colour with the shadow's.
      tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
      tp.fillRect(tinted.rect(), color);
    }
    it = cache.emplace(key, std::make_pair(tinted, margin)).first;
  }
  pad = it->second.second;
  return it->second.first;
}

void drawShadow(QPainter& p, const kit::Layer& layer, const QRectF& bounds, double opacity) {
  // Draws nothing when the layer masks to bounds, has zero opacity or no shadow colour.
  if (layer.masksToBounds || layer.shadowOpacity <= 0 || !layer.shadowColor) return;
  QColor color = qcolor(*layer.shadowColor);
  double alpha = std::clamp(layer.shadowOpacity, 0.0, 1.0) * color.alphaF() * opacity;
  // Nearly invisible shadows (alpha at most 0.003) and empty shapes are skipped.
  if (alpha <= 0.003 || bounds.isEmpty()) return;
  QRectF shape = bounds.translated(layer.shadowOffset.width, layer.shadowOffset.height);
  // A radius this small is drawn as a sharp rounded shape without building a blurred image.
  if (layer.shadowRadius <= 0.5) {
    color.setAlphaF(float(alpha));
    p.fillPath(roundedPath(shape, layer.cornerRadius), color);
    return;
  }
  int pad = 0;
  const QImage& tinted = shadowImage(shape.size(), layer.cornerRadius, layer.shadowRadius, color, pad);
  p.save();
  p.setOpacity(alpha);
  // The image is the shape plus `pad` on every side, so it is drawn over the offset shape grown by
  // the same pad to line up one to one.
  p.drawImage(QRectF(shape.left() - pad, shape.top() - pad, shape.width() + 2 * pad, shape.height() + 2 * pad), tinted);
  p.restore();
}

void drawShapeLayer(QPainter& p, const kit::ShapeLayer& shape, double opacity) {
  p.save();
  // Places the layer's bounds centred on its position, then shifts by the bounds' origin so the
  // path rect is in bounds coordinates.
  p.translate(shape.position.x - shape.bounds.width() / 2 - shape.bounds.x(),
              shape.position.y - shape.bounds.height() / 2 - shape.bounds.y());
  QPainterPath path = roundedPath(qrect(shape.pathRect), shape.pathCornerRadius);
  if (shape.fillColor) {
    QColor fill = qcolor(*shape.fillColor);
    fill.setAlphaF(float(fill.alphaF() * opacity));
    p.fillPath(path, fill);
  }
  if (shape.lineWidth > 0) {
    QColor strokeColor = qcolor(shape.strokeColor);
    strokeColor.setAlphaF(float(strokeColor.alphaF() * opacity));
    QPen pen(strokeColor, shape.lineWidth);
    pen.setJoinStyle(shape.lineJoinRound ? Qt::RoundJoin : Qt::MiterJoin);
    if (!shape.lineDashPattern.empty()) {
      QVector<qreal> dashes;
      // Qt measures dash lengths in pen widths, so points are divided by the line width: width 2
      // with {6, 4} becomes {3, 2}. Each entry is at least 0.01.
      for (double d : shape.lineDashPattern) dashes << std::max(0.01, d / shape.lineWidth);
      // An odd-length pattern gets its last entry repeated so dashes and gaps pair up.
      if (dashes.size() % 2) dashes << dashes.back();
      pen.setDashPattern(dashes);
    }
    p.strokePath(path, pen);
  }
  p.restore();
}

}  // namespace

// Paints the shadow first, then the background clipped to the rounded corners: a pattern image
// under the painter's opacity, or a colour with its alpha scaled by the view's opacity. A fully
// transparent colour draws nothing.
void Renderer::drawLayerBackground(DrawContext& ctx, kit::View& view, const QRectF& bounds,
                                   const kit::Color& background) {
  const kit::Layer& layer = view.layer();
  drawShadow(ctx.p, layer, bounds, ctx.opacity);
  if (!background.patternImage.empty()) {
    ctx.p.save();
    ctx.p.setClipPath(roundedPath(bounds, layer.cornerRadius), Qt::IntersectClip);
    ctx.p.setOpacity(ctx.opacity);
    fillPattern(ctx.p, bounds, background.patternImage);
    ctx.p.restore();
  } else if (background.a > 0) {
    QColor fill = qcolor(background);
    fill.setAlphaF(float(fill.alphaF() * ctx.opacity));
    ctx.p.fillPath(roundedPath(bounds, layer.cornerRadius), fill);
  }
}

// Draws shape sublayers in order, then the border on top of them.
void Renderer::drawBorderAndSublayers(DrawContext& ctx, const kit::View& view, const QRectF& bounds) {
  const kit::Layer& layer = view.layer();
  for (const auto& shape : layer.sublayers) {
    if (shape) drawShapeLayer(ctx.p, *shape, ctx.opacity);
  }
  if (layer.borderWidth > 0 && layer.borderColor) {
    QColor color = qcolor(*layer.borderColor);
    color.setAlphaF(float(color.alphaF() * ctx.opacity));
    double w = layer.borderWidth;
    // The stroke is centred on its path, so insetting by half the width keeps the border inside
    // the bounds; the radius shrinks by the same amount to stay concentric: width 2 and corner 10
    // stroke a rect inset 1 with radius 9.
    QRectF inner = bounds.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    ctx.p.strokePath(roundedPath(inner, std::max(0.0, layer.cornerRadius - w / 2)), QPen(color, w));
  }
}

void Renderer::drawView(DrawContext& parent, kit::View& view) {
  if (view.isHidden()) return;
  Shown shown = shownState(view, parent.now);
  // Any running animation marks the whole screen as moving with no delay, so the caller keeps
  // asking for frames.
  if (shown.animating) markMoving();
  double opacity = parent.opacity * std::clamp(shown.alpha, 0.0, 1.0);
  // Views whose combined opacity is below 0.004 are skipped along with their subtree.
  if (opacity < 0.004) return;

  QPainter& p = parent.p;
  p.save();
  const kit::Rect& f = shown.frame;
  if (shown.transform.isIdentity()) {
    p.translate(f.x(), f.y());
  } else {
    p.translate(f.midX() + shown.transform.translateX, f.midY() + shown.transform.translateY);
    p.scale(shown.transform.scaleX, shown.transform.scaleY);
    p.translate(-f.width() / 2, -f.height() / 2);
  }
  DrawContext ctx{p, *this, parent.state, parent.now, opacity};
  const QRectF bounds(0, 0, f.width(), f.height());
  const kit::Layer& layer = view.layer();
  // Scroll views clip their content, as the platform's do by default.
  const bool clips = view.clipsToBounds() || layer.masksToBounds || dynamic_cast<kit::ScrollView*>(&view);
  // A frame that redraws a small area (a spinner's square) draws only the views over it: a view
  // wholly outside it draws nothing of its own, and one that clips takes its subviews with it.
  const bool overDirty = isOverDirtyArea(p, view, bounds);
  // A clipping view outside the dirty area cannot put anything inside it, so the whole subtree is
  // skipped. Only the outer save needs undoing, as the inner one has not happened yet.
  if (!overDirty && clips) {
    p.restore();
    return;
  }

  if (overDirty) drawLayerBackground(ctx, view, bounds, shown.background);
  // This second save scopes the clip and the scroll offset; both saves are restored at the end.
  p.save();
  if (clips) p.setClipPath(roundedPath(bounds, layer.cornerRadius), Qt::IntersectClip);
  if (overDirty) draw::content(ctx, view, bounds);

  const kit::Point offset = view.bounds().origin;
  // The bounds origin is the scroll offset: shifting by its negative makes subviews laid out in
  // content coordinates scroll, and `visible` is the part of the content on screen.
  p.translate(-offset.x, -offset.y);
  const QRectF visible(offset.x, offset.y, f.width(), f.height());
  const kit::Transition* motion = transitionIn(view);
  auto arriving = motion ? motion->arriving.lock() : nullptr;
  for (const auto& child : view.subviewsInDrawingOrder()) {
    // The subview arriving in a transition is drawn by drawTransition at its moving position, in
    // its place in the drawing order.
    if (child == arriving) {
      drawTransition(ctx, *motion, view, child.get());
      continue;
    }
    QPointF shift = draw::childShift(ctx, view, *child);
    // Only untransformed children with no animation record are culled, because only for them does
    // frame() give where they are drawn.
    if (clips && child->transform().isIdentity() && !child->lastAnimation() &&
        !qrect(child->frame()).translated(shift).intersects(visible)) {
      continue;  // scrolled out of sight
    }
    if (shift.isNull()) {
      drawView(ctx, *child);
    } else {
      p.save();
      p.translate(shift);
      drawView(ctx, *child);
      p.restore();
    }
  }
  // A transition with no arriving view draws its leaving view after every subview, over the rest.
  if (motion && !arriving) drawTransition(ctx, *motion, view, nullptr);
  if (overDirty) {
    // Overlay and border take `visible`, because the painter is now in content coordinates and
    // that rect covers the view's own area on screen.
    draw::overlay(ctx, view, visible);
    drawBorderAndSublayers(ctx, view, visible);
  }
  p.restore();
  p.restore();
}

bool Renderer::isOverDirtyArea(const QPainter& p, const kit::View& view, const QRectF& bounds) const {
  // With no dirty area, a non-affine transform, or an animation record (whose drawn frame differs
  // from the frame), the view counts as over the dirty area.
  if (dirtyArea_.isNull() || !p.transform().isAffine() || view.lastAnimation()) return true;
  const kit::Layer& layer = view.layer();
  double room = 1;  // antialiased edges
  if (layer.shadowOpacity > 0) {
    // The margin covers the blurred shadow and its offset: radius 4 and offset (0, 2) give 1 + 8 +
    // 2 = 11 points on every side.
    room += layer.shadowRadius * 2 + std::max(std::abs(layer.shadowOffset.width), std::abs(layer.shadowOffset.height));
  }
  return p.transform().mapRect(bounds.adjusted(-room, -room, room, room)).intersects(dirtyArea_);
}

void Renderer::drawDetached(DrawContext& ctx, kit::View& view, QPointF origin) {
  ctx.p.save();
  // drawView translates by the view's frame origin, so subtracting it here puts the view's
  // top-left corner at `origin`.
  ctx.p.translate(origin.x() - view.frame().x(), origin.y() - view.frame().y());
  drawView(ctx, view);
  ctx.p.restore();
}

void Renderer::drawFrame(QPainter& p, kit::Window& window, ShellState& state) {
  // Each frame starts with nothing moving and the next change far away; drawing then widens the
  // area and shortens the delay.
  movingArea_ = QRectF();
  nextChangeIn_ = 1e9;
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF screen(0, 0, kit::Screen::width, kit::Screen::height);
  p.fillRect(screen, Qt::white);
  const double now = kit::Clock::current().now();
  DrawContext root{p, *this, state, now, 1.0};

  p.save();
  // Only the window moves up with the keyboard; everything drawn after this restore stays put.
  p.translate(0, -state.keyboardShift);
  // Set only while the window tree is drawn, and cleared after it.
  transition_ = window.transition();
  drawView(root, window);
  transition_ = nullptr;
  p.restore();

  // Drawn in this order, so each later layer lies over the earlier ones.
  drawKeyboardArea(root, window);
  drawProgressOverlay(root);
  drawToast(root);
  drawStatusBar(root);
  drawNotice(root);
}

void Renderer::drawKeyboardArea(DrawContext& ctx, kit::Window& window) {
  auto area = keyboardArea(window);
  if (!area) return;
  QPainter& p = ctx.p;
  // When the accessory follows the keyboard it is not painted here, and the top hairline marks
  // only the input rect.
  const QRectF whole = area->accessoryObservesKeyboard ? area->inputRect : area->whole();
  if (area->inputView) {
    p.fillRect(area->inputRect, Qt::white);
    drawDetached(ctx, *area->inputView, area->inputRect.topLeft());
  } else {
    // The keyboard itself is the computer's; this shows where the phone's would be.
    QRectF kb = area->inputRect;
    p.fillRect(kb, QColor(209, 212, 217));
    p.setPen(Qt::NoPen);
    const int rows[] = {10, 9, 7};
    // Ten keys and eleven 6-point gaps fill the top row: 390 points wide gives (390 − 66) / 10 =
    // 32.4 points a key.
    const double keyW = (kb.width() - 11 * 6) / 10;
    for (int r = 0; r < 3; ++r) {
      double total = rows[r] * keyW + (rows[r] - 1) * 6;
      // Each row is centred, so the 9- and 7-key rows are indented evenly on both sides.
      double x = kb.left() + (kb.width() - total) / 2;
      // Rows are 54 points apart, holding 42-point keys with 12 points between.
      double y = kb.top() + 12 + r * 54;
      for (int k = 0; k < rows[r]; ++k) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x + k * (keyW + 6), y, keyW, 42), 5, 5);
      }
    }
    // A space bar half the keyboard wide sits in a fourth row, and a hint line below it.
    p.drawRoundedRect(QRectF(kb.left() + kb.width() * 0.25, kb.top() + 12 + 3 * 54, kb.width() * 0.5, 42), 5, 5);
    p.setPen(QColor(110, 110, 115));
    p.setFont(qtFont(kit::Font::system(13)));
    p.drawText(QRectF(kb.left(), kb.top() + 12 + 4 * 54 - 4, kb.width(), 40), Qt::AlignCenter,
               QStringLiteral("Type on your keyboard · Esc hides it"));
  }
  if (area->accessoryView && !area->accessoryObservesKeyboard) {
    p.fillRect(area->accessoryRect, QColor(247, 247, 247));
    drawDetached(ctx, *area->accessoryView, area->accessoryRect.topLeft());
  }
  p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
  p.drawLine(whole.topLeft(), whole.topRight());
}

void Renderer::drawProgressOverlay(DrawContext& ctx) {
  auto& overlay = kit::ProgressOverlay::shared();
  if (!overlay.isVisible()) return;
  QPainter& p = ctx.p;
  // A 100-point square at the screen's centre.
  const QRectF box(kit::Screen::width / 2 - 50, kit::Screen::height / 2 - 50, 100, 100);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 190));
  p.drawRoundedRect(box, 14, 14);
  const QPointF c = box.center();
  switch (overlay.state()) {
    case kit::ProgressOverlay::State::spinning: {
      // The turn advances one spoke at a time, so the picture changes only twelve times a second.
      const double turn = spinnerTurn(ctx.now, 12);
      for (int i = 0; i < 12; ++i) {
        double a = (i / 12.0 + turn) * 2 * M_PI;
        // Alpha climbs from 40 at spoke 0 to 255 at spoke 11, giving the fading tail.
        QColor spoke(255, 255, 255, 40 + 215 * i / 11);
        p.setPen(QPen(spoke, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(std::cos(a) * 12, std::sin(a) * 12), c + QPointF(std::cos(a) * 24, std::sin(a) * 24));
      }
      // Only the box is marked as moving, with the delay until the spinner's next step, so the
      // caller can redraw that square alone.
      markMoving(p, box, spinnerStepIn(ctx.now, 12));
      break;
    }
    case kit::ProgressOverlay::State::progress: {
      QRectF ring(c.x() - 28, c.y() - 28, 56, 56);
      p.setPen(QPen(QColor(255, 255, 255, 70), 6));
      p.drawEllipse(ring);
      p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::FlatCap));
      // Qt angles are in sixteenths of a degree; starting at 90° (the top) with a negative span
      // fills clockwise, so 0.25 progress draws −1440, a quarter turn.
      p.drawArc(ring, 90 * 16, -int(std::round(overlay.progress() * 360 * 16)));
      break;
    }
    case kit::ProgressOverlay::State::hidden: break;
  }
  p.restore();
}

void Renderer::drawToast(DrawContext& ctx) {
  // Above everything the window shows, a pop-up's dim and the overlay included, and moved up
  // with the screen when the keyboard pushes it.
  auto toast = kit::Toast::current();
  if (!toast) return;
  const kit::Rect at = toast->view()->frame();
  // The toast's frame is in window coordinates, so the keyboard shift applied to the window is
  // applied to it too.
  drawDetached(ctx, *toast->view(), QPointF(at.x(), at.y() - ctx.state.keyboardShift));
}

void Renderer::drawStatusBar(DrawContext& ctx) {
  QPainter& p = ctx.p;
  p.save();
  // The kit clock counts seconds; QDateTime takes milliseconds since the epoch.
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(ctx.now * 1000));
  p.setPen(QColor(20, 20, 20));
  p.setFont(qtFont(kit::Font::boldSystem(15)));
  p.drawText(QRectF(28, 14, 80, 22), Qt::AlignLeft | Qt::AlignVCenter, now.toString(QStringLiteral("H:mm")));
  // Signal and battery.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 20, 20));
  // Four bars 5 points apart, heights 4, 7, 10 and 13, all ending at y = 32 since 28 − 3i plus 4 +
  // 3i is 32.
  for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(300 + i * 5, 28 - 3 * i, 3, 4 + 3 * i), 1, 1);
  p.setPen(QPen(QColor(20, 20, 20, 140), 1));
  p.setBrush(Qt::NoBrush);
  // Battery outline, its fill inset 2 points, then the small terminal at its right end.
  p.drawRoundedRect(QRectF(330, 18, 25, 12), 3.5, 3.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 20, 20));
  p.drawRoundedRect(QRectF(332, 20, 18, 8), 2, 2);
  p.drawRoundedRect(QRectF(356.5, 22, 1.8, 4), 0.8, 0.8);
  p.restore();
}

}  // namespace shell

namespace shell {

void Renderer::drawNotice(DrawContext& ctx) {
  if (!ctx.state.notice) return;
  constexpr double kMargin = 20, kPadding = 12, kBottom = 60;
  const kit::Font font = kit::Font::system(14);
  const double width = kit::Screen::width - 2 * kMargin;
  // At most three lines, with long text cut in the middle, fitting the box's inner width.
  QStringList lines = labelLines(qstr(*ctx.state.notice), font, {width - 2 * kPadding, 3 * font.lineHeight()}, 3,
                                 kit::LineBreakMode::byTruncatingMiddle);
  // The box grows with the lines actually laid out: two lines of height L give 2L + 24 points.
  const double height = lines.size() * font.lineHeight() + 2 * kPadding;
  // The box's bottom edge sits 60 points above the screen's bottom.
  const QRectF box(kMargin, kit::Screen::height - kBottom - height, width, height);
  QPainter& p = ctx.p;
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 30, 32, 235));
  p.drawRoundedRect(box, 12, 12);
  p.setPen(Qt::white);
  p.setFont(qtFont(font));
  for (int i = 0; i < lines.size(); ++i) {
    p.drawText(QRectF(box.left() + kPadding, box.top() + kPadding + i * font.lineHeight(), width - 2 * kPadding,
                      font.lineHeight()),
               Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
  }
  p.restore();
}

}  // namespace shell
