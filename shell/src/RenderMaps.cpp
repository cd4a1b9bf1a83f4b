// The route map and the pin map: on raster tiles when a tile address is set, else on a plain
// projected canvas (a light ground with a grid); then route lines, markers and pins, the own
// position, info windows and callouts.

#include <QPainterPath>
#include <cmath>

#include "Fonts.h"
#include "Icons.h"
#include "MapLayout.h"
#include "Renderer.h"
#include "kit/maps/MapView.h"
#include "kit/maps/PinMapView.h"
#include "services/TileCache.h"

namespace shell::draw {
namespace {

// Fills the whole view with the light ground colour, its alpha scaled by the draw opacity. Tiles
// are drawn over it, so any tile that is not yet cached leaves this colour showing.
void ground(DrawContext& ctx, const QRectF& bounds) {
  ctx.p.fillRect(bounds, QColor(242, 239, 233, int(255 * ctx.opacity)));
}

// Vertical lines fall every `step` degrees of longitude, with step = 360 / 2^n and n = floor(zoom)
// + 2, never below 0. For example, zoom 3.4 gives n = 5 and a step of 11.25 degrees. Horizontal
// lines do not follow latitude: they are a quarter of the view's width apart, phased to the
// equator so they move when the map is panned.
void gridFrom(DrawContext& ctx, const QRectF& bounds, const MapProjection& projection) {
  // Lines every 1/2^n of the world, where n keeps them 64 to 128 points apart.
  int n = std::max(0, int(std::floor(projection.zoom())) + 2);
  double step = 360.0 / std::exp2(n);
  kit::Coordinate topLeft = projection.coordinate(bounds.topLeft());
  kit::Coordinate bottomRight = projection.coordinate(bounds.bottomRight());
  QPainter& p = ctx.p;
  p.setPen(QPen(QColor(222, 216, 205, int(255 * ctx.opacity)), 1));
  // Starts at the multiple of `step` at or west of the left edge and runs one step past the right
  // edge. It stops after at most 64 lines, however wide the span is.
  double lonStart = std::floor(topLeft.longitude / step) * step;
  for (double lon = lonStart; lon <= bottomRight.longitude + step && lon < lonStart + 64 * step; lon += step) {
    // Only the longitude decides x; the latitude 0 is there just to make a coordinate.
    double x = projection.point({0, lon}).x();
    p.drawLine(QPointF(x, bounds.top()), QPointF(x, bounds.bottom()));
  }
  // This is enough rows to cover the height at a spacing of width / 4, plus two. The width is
  // floored at 1 so a zero-width view cannot divide by zero. For example, a 400 x 600 view gives
  // yStep 100 and rows 8, so lines i = -1..7.
  double rows = bounds.height() / std::max(1.0, bounds.width()) * 4 + 2;
  double yStep = bounds.width() / 4;
  // fmod can return a negative value, which is why the loop starts at i = -1 to cover the band
  // above y0.
  double y0 = std::fmod(projection.point({0, 0}).y(), yStep);
  for (int i = -1; i < rows; ++i) {
    double y = y0 + i * yStep;
    p.drawLine(QPointF(bounds.left(), y), QPointF(bounds.right(), y));
  }
}

// The tiles under the view at the zoom nearest the map's, scaled to it, on the plain ground
// where a tile is not at hand yet.
void tiles(DrawContext& ctx, const QRectF& bounds, const MapProjection& projection, TileCache& cache) {
  QPainter& p = ctx.p;
  ground(ctx, bounds);
  // The tile zoom is the map's zoom rounded and clamped to 0..19, and n = 2^z tiles span each side
  // of the world. World coordinates run 0..1, so floor(world * n) is a tile index. For example, z
  // = 2 and world x 0.3 give tile 1.
  const int z = std::clamp(int(std::lround(projection.zoom())), 0, 19);
  const double n = std::exp2(z);
  const QPointF topLeft = projection.viewToWorld(QPointF(0, 0));
  const QPointF bottomRight = projection.viewToWorld(QPointF(bounds.width(), bounds.height()));
  const double size = projection.scale() / n;
  // Column indices are not clamped or wrapped, so they can be negative or at least n. They go to
  // the cache as they are.
  const int64_t x0 = int64_t(std::floor(topLeft.x() * n)), x1 = int64_t(std::floor(bottomRight.x() * n));
  // Rows are clamped to 0..n-1 because no tile rows exist above or below the world.
  const int64_t y0 = std::max<int64_t>(0, int64_t(std::floor(topLeft.y() * n)));
  const int64_t y1 = std::min<int64_t>(int64_t(n) - 1, int64_t(std::floor(bottomRight.y() * n)));
  // The save/restore pair confines the clip, the multiplied opacity and smooth scaling to the
  // tiles. Ground was drawn before it, with its own opacity.
  p.save();
  p.setClipRect(bounds, Qt::IntersectClip);
  p.setOpacity(p.opacity() * ctx.opacity);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // At most 64 rows and 64 columns are drawn per frame.
  for (int64_t ty = y0; ty <= y1 && ty - y0 < 64; ++ty) {
    for (int64_t tx = x0; tx <= x1 && tx - x0 < 64; ++tx) {
      // A tile the cache returns as null is skipped, and the ground shows through there.
      if (const QImage* image = cache.tile(z, tx, ty)) {
        // worldToView gives a point relative to the view, so the bounds' origin is added. Each
        // tile is stretched to `size`, the projection's scale divided by n.
        QPointF at = projection.worldToView(double(tx) / n, double(ty) / n) + bounds.topLeft();
        p.drawImage(QRectF(at, QSizeF(size, size)), *image);
      }
    }
  }
  p.restore();
}

// What the tile server asks to show with its tiles, in the bottom corner, over everything.
void attribution(DrawContext& ctx, const QRectF& bounds, const TileCache& cache) {
  // An empty attribution draws nothing at all.
  if (cache.attribution().empty()) return;
  QPainter& p = ctx.p;
  QFont font = qtFont(kit::Font::system(10));
  QString text = qstr(cache.attribution());
  // The box is the text's advance plus 8 points of padding, never wider than the view, in a
  // 16-point strip at the bottom right.
  double width = std::min(bounds.width(), QFontMetricsF(font).horizontalAdvance(text) + 8);
  QRectF box(bounds.right() - width, bounds.bottom() - 16, width, 16);
  p.fillRect(box, QColor(255, 255, 255, int(190 * ctx.opacity)));
  p.setPen(QColor(40, 40, 40, int(255 * ctx.opacity)));
  p.setFont(font);
  p.drawText(box, Qt::AlignCenter, text);
}

// A balloon pin in `r`, its point at the bottom middle (designed in a 24 x 36 box).
void defaultPin(QPainter& p, const QRectF& r, const QColor& color, double opacity) {
  p.save();
  p.translate(r.topLeft());
  p.scale(r.width() / 24.0, r.height() / 36.0);
  QPainterPath path;
  path.moveTo(12, 36);
  path.cubicTo(9, 28, 1, 20, 1, 12);
  path.arcTo(QRectF(1, 1, 22, 22), 180, -180);
  path.cubicTo(23, 20, 15, 28, 12, 36);
  QColor fill = color;
  // The colour's own alpha is kept and then scaled by the opacity.
  fill.setAlphaF(float(fill.alphaF() * opacity));
  p.setPen(QPen(QColor(0, 0, 0, int(60 * opacity)), 0.8));
  p.setBrush(fill);
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, int(230 * opacity)));
  p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
  p.restore();
}

// Draws a translucent 22-point halo, then a white 9-point ring, then a 6.5-point blue dot; each
// one covers the last. It leaves the pen and brush changed, so the callers call it between save
// and restore.
void ownPosition(QPainter& p, QPointF at, double opacity) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 122, 255, int(40 * opacity)));
  p.drawEllipse(at, 22, 22);
  p.setBrush(QColor(255, 255, 255, int(255 * opacity)));
  p.drawEllipse(at, 9, 9);
  p.setBrush(QColor(0, 122, 255, int(255 * opacity)));
  p.drawEllipse(at, 6.5, 6.5);
}

// The shadow is the same rounded path moved 2 points down and filled first. The white card then
// hides all of it except a sliver along the lower edge.
void card(QPainter& p, const QRectF& r, double opacity) {
  QPainterPath path;
  path.addRoundedRect(r, 8, 8);
  p.fillPath(path.translated(0, 2), QColor(0, 0, 0, int(35 * opacity)));
  p.fillPath(path, QColor(255, 255, 255, int(250 * opacity)));
}

// Draws tiles or ground first, then, under the clip, the grid (only when there are no tiles),
// route lines, own position, markers, the info window and the location button. The attribution
// comes last, outside the clip.
void routeMap(DrawContext& ctx, kit::MapView& map, const QRectF& bounds) {
  QPainter& p = ctx.p;
  MapProjection projection = projectionFor(map);
  // A null cache means no tile address is set, and the plain grid is used instead.
  auto cache = TileCache::current();
  if (cache) {
    tiles(ctx, bounds, projection, *cache);
  } else {
    ground(ctx, bounds);
  }
  p.save();
  p.setClipRect(bounds, Qt::IntersectClip);
  if (!cache) gridFrom(ctx, bounds, projection);
  // Kept between frames: a drag moves the lines without stroking them again.
  ctx.renderer.routeLayers().of(map).draw(p, map.polylines(), projection, bounds, ctx.opacity);
  if (map.isMyLocationEnabled()) {
    if (auto own = map.myLocation()) ownPosition(p, projection.point(own->coordinate), ctx.opacity);
  }
  auto markers = map.markers();
  // A stable sort by ascending zIndex draws higher markers later, on top; markers with equal
  // zIndex keep the map's order.
  std::stable_sort(markers.begin(), markers.end(),
                   [](const auto& a, const auto& b) { return a->zIndex() < b->zIndex(); });
  for (const auto& marker : markers) {
    QRectF r = markerRect(map, projection, *marker);
    // Markers whose rect lies more than 50 points outside the view are skipped.
    if (!r.intersects(bounds.adjusted(-50, -50, 50, 50))) continue;
    if (marker->iconView()) {
      ctx.renderer.drawDetached(ctx, *marker->iconView(), r.topLeft());
    } else {
      defaultPin(p, r, QColor(234, 67, 53), ctx.opacity);
    }
  }
  // A custom info window view takes precedence. Otherwise, a card for the selected marker shows
  // its title and snippet. With neither, nothing is drawn.
  if (auto info = infoWindowRect(map, projection)) {
    if (map.infoWindowView()) {
      ctx.renderer.drawDetached(ctx, *map.infoWindowView(), info->topLeft());
    } else if (auto marker = map.selectedMarker()) {
      card(p, *info, ctx.opacity);
      // The title takes a 20-point row 8 points below the card's top. The snippet follows it, or
      // takes the title's place when there is no title.
      double y = info->top() + 8;
      if (marker->title()) {
        p.setPen(QColor(0, 0, 0, int(255 * ctx.opacity)));
        p.setFont(qtFont(kit::Font::boldSystem(15)));
        p.drawText(QRectF(info->left() + 12, y, info->width() - 24, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   qstr(*marker->title()));
        y += 20;
      }
      if (marker->snippet()) {
        p.setPen(QColor(60, 60, 67, int(255 * ctx.opacity)));
        p.setFont(qtFont(kit::Font::system(13)));
        p.drawText(QRectF(info->left() + 12, y, info->width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   qstr(*marker->snippet()));
      }
    }
  }
  if (map.settings().myLocationButton) {
    // The button is drawn as a shadow disc 1.5 points lower, a white disc over it, and the icon
    // inset 10 points on each side, tinted blue.
    QRectF b = myLocationButtonRect(map);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(40 * ctx.opacity)));
    p.drawEllipse(b.translated(0, 1.5));
    p.setBrush(QColor(255, 255, 255, int(255 * ctx.opacity)));
    p.drawEllipse(b);
    drawImage(p, *kit::Image::named("mylocationIcon"), b.adjusted(10, 10, -10, -10), kit::ContentMode::scaleAspectFit,
              QColor(0, 122, 255));
  }
  p.restore();
  // The attribution is drawn after restore, so it lies over markers, windows and the button alike.
  if (cache) attribution(ctx, bounds, *cache);
}

// Uses the same ground, tile and grid order as the route map. Annotations are drawn in the map's
// order with no sorting or culling, over the user's position.
void pinMap(DrawContext& ctx, kit::PinMapView& map, const QRectF& bounds) {
  QPainter& p = ctx.p;
  MapProjection projection = projectionFor(map);
  auto cache = TileCache::current();
  if (cache) {
    tiles(ctx, bounds, projection, *cache);
  } else {
    ground(ctx, bounds);
  }
  p.save();
  p.setClipRect(bounds, Qt::IntersectClip);
  if (!cache) gridFrom(ctx, bounds, projection);
  if (map.showsUserLocation()) {
    if (auto own = map.userLocation()) ownPosition(p, projection.point(own->coordinate), ctx.opacity);
  }
  for (const auto& annotation : map.annotations()) {
    QRectF r = annotationRect(map, projection, *annotation);
    auto view = map.viewForAnnotation(*annotation);
    auto* marker = dynamic_cast<kit::MarkerAnnotationView*>(view.get());
    // An annotation with no view, or with a marker view, gets the balloon pin. Its tint is the
    // marker's tint colour, or red without a marker view.
    if (!view || marker) {
      QColor tint = marker ? qcolor(marker->markerTintColor()) : QColor(255, 59, 48);
      defaultPin(p, QRectF(r.left(), r.top(), r.width(), r.height()), tint, ctx.opacity);
      // The glyph is 14 x 14, centred across the pin and 5 points from its top, so it lands on the
      // pin's head in white.
      if (marker && marker->glyphImage()) {
        drawImage(p, *marker->glyphImage(), QRectF(r.center().x() - 7, r.top() + 5, 14, 14),
                  kit::ContentMode::scaleAspectFit, Qt::white);
      }
    } else if (view->image()) {
      drawImage(p, *view->image(), r, kit::ContentMode::scaleAspectFit, qcolor(view->tintColor()));
    }
  }
  const auto& callout = ctx.state.callout;
  // The callout is drawn only when the shared state's callout names this map and its annotation
  // still exists; both are weak references.
  auto annotation = callout && callout->map.lock().get() == &map ? callout->annotation.lock() : nullptr;
  if (annotation) {
    if (auto layout = calloutLayout(map, projection, *annotation)) {
      card(p, layout->card, ctx.opacity);
      double y = layout->text.top();
      if (auto title = annotation->title()) {
        p.setPen(QColor(0, 0, 0, int(255 * ctx.opacity)));
        p.setFont(qtFont(kit::Font::boldSystem(15)));
        // The title is cut at its tail to the text width and takes a 22-point row. The subtitle's
        // 18-point row follows it.
        p.drawText(QRectF(layout->text.left(), y, layout->text.width(), 22), Qt::AlignLeft | Qt::AlignVCenter,
                   qtMetrics(kit::Font::boldSystem(15)).elidedText(qstr(*title), Qt::ElideRight, layout->text.width()));
        y += 22;
      }
      if (auto subtitle = annotation->subtitle()) {
        p.setPen(QColor(60, 60, 67, int(255 * ctx.opacity)));
        p.setFont(qtFont(kit::Font::system(13)));
        p.drawText(QRectF(layout->text.left(), y, layout->text.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                   qtMetrics(kit::Font::system(13)).elidedText(qstr(*subtitle), Qt::ElideRight, layout->text.width()));
      }
      // Each accessory view is drawn at the position the callout layout gave it.
      auto view = map.viewForAnnotation(*annotation);
      if (layout->left) ctx.renderer.drawDetached(ctx, *view->leftCalloutAccessoryView(), layout->left->topLeft());
      if (layout->right) ctx.renderer.drawDetached(ctx, *view->rightCalloutAccessoryView(), layout->right->topLeft());
      if (layout->detail)
        ctx.renderer.drawDetached(ctx, *view->detailCalloutAccessoryView(), layout->detail->topLeft());
    }
  }
  p.restore();
  if (cache) attribution(ctx, bounds, *cache);
}

}  // namespace

// Returns true once a route map or pin map is drawn, and false for any other view, leaving it
// undrawn.
bool maps(DrawContext& ctx, kit::View& view, const QRectF& bounds) {
  if (auto* map = dynamic_cast<kit::MapView*>(&view)) {
    routeMap(ctx, *map, bounds);
    return true;
  }
  if (auto* map = dynamic_cast<kit::PinMapView*>(&view)) {
    pinMap(ctx, *map, bounds);
    return true;
  }
  return false;
}

}  // namespace shell::draw
