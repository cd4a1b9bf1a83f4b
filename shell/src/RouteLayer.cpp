/*
 * Draws a map's route lines either by stroking them with the painter's transform or, when the
 * painter only scales and shifts uniformly and a screen's worth of tiles covers the view, by
 * copying cached device-pixel tiles. draw decides which path applies, rebuilds the kept lines when
 * matches reports a change, places tiles by a single rounded pixel shift, then trims tiles far
 * from view. Tiles are stroked lazily on first use from the lines' projected world-pixel points,
 * and tiles no line reaches are remembered as null. RouteLayers hands each live map view its own
 * layer.
 */
#include "RouteLayer.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>

#include "Renderer.h"
#include "kit/ui/View.h"

namespace shell {
namespace {

QPen linePen(const QColor& color, double width, double scale) {
  // Lines thinner than one point are widened to one; `scale` converts points to the pixels of the
  // target painter.
  return QPen(color, std::max(1.0, width) * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

void RouteLayer::draw(QPainter& p, const Lines& lines, const MapProjection& projection, const QRectF& bounds,
                      double opacity) {
  if (lines.empty()) return;
  const QTransform transform = p.transform();
  const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // Device pixels per point: the painter's x scale times the device pixel ratio.
  const double scale = transform.m11() * dpr;  // device pixels per point
  // Tiles are used only when the transform is at most a scale plus a shift, with equal x and y
  // scales and a positive size.
  const bool plain = transform.type() <= QTransform::TxScale && transform.m11() == transform.m22() && scale > 0;
  // Where the map's corner lies, in device pixels and in the layer's world pixels: one shift
  // takes the layer's pixels to the device's, the same for every tile so that they meet.
  const double worldScale = projection.scale() * scale;
  const QPointF cornerDevice = transform.map(bounds.topLeft()) * dpr;
  const QPointF cornerWorld = projection.viewToWorld(bounds.topLeft()) * worldScale;
  // The tile range covering the view: world pixels from the corner to the corner plus the view's
  // size in device pixels, divided into 256-pixel tiles.
  const int64_t column0 = int64_t(std::floor(cornerWorld.x() / kTileSize));
  const int64_t row0 = int64_t(std::floor(cornerWorld.y() / kTileSize));
  const int64_t column1 = int64_t(std::floor((cornerWorld.x() + bounds.width() * scale) / kTileSize));
  const int64_t row1 = int64_t(std::floor((cornerWorld.y() + bounds.height() * scale) / kTileSize));
  if (!plain || column1 - column0 > 32 || row1 - row0 > 32) {
    // Turned, or larger than any screen: the lines are stroked where they are, as they always were.
    strokeDirectly(p, lines, projection, opacity);
    return;
  }
  // Any change of lines, zoom or pixel ratio discards every tile and re-projects the lines.
  if (!matches(lines, worldScale, dpr)) rebuild(lines, projection, worldScale, dpr);

  const QPointF shift = cornerDevice - cornerWorld;
  // Rounded to whole pixels so every tile lands on the pixel grid and neighbouring tiles meet
  // without seams.
  const QPoint offset(int(std::lround(shift.x())), int(std::lround(shift.y())));
  p.save();
  // With the transform reset, positions are device pixels divided by the pixel ratio, and each
  // tile carries that ratio, so it covers exactly its 256 device pixels.
  p.resetTransform();
  p.setOpacity(p.opacity() * opacity);
  for (int64_t row = row0; row <= row1; ++row) {
    for (int64_t column = column0; column <= column1; ++column) {
      if (const QImage* image = tile(column, row)) {
        const QPointF at(double(offset.x() + column * kTileSize) / dpr, double(offset.y() + row * kTileSize) / dpr);
        p.drawImage(at, *image);
      }
    }
  }
  p.restore();
  forgetFarTiles(column0, row0, column1, row1);
}

void RouteLayer::strokeDirectly(QPainter& p, const Lines& lines, const MapProjection& projection, double opacity) {
  for (const auto& line : lines) {
    QPolygonF points;
    // Points are projected into map coordinates each time and stroked under the painter's own
    // transform, so the pen scale is 1.
    for (const auto& c : line->path().coordinates()) points << projection.point(c);
    QColor color = qcolor(line->strokeColor());
    color.setAlphaF(float(color.alphaF() * opacity));
    p.setPen(linePen(color, line->strokeWidth(), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points);
  }
}

bool RouteLayer::matches(const Lines& lines, double worldScale, double dpr) const {
  // Floating values are compared exactly, so any change in zoom or pixel ratio counts as a
  // mismatch.
  if (worldScale != worldScale_ || dpr != dpr_ || lines.size() != lines_.size()) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const kit::Polyline& now = *lines[i];
    const Line& then = lines_[i];
    // A line is the same only if it is the same object with the same width, colour and
    // coordinates.
    if (then.source != &now || then.width != now.strokeWidth() || then.color != now.strokeColor() ||
        then.coordinates != now.path().coordinates()) {
      return false;
    }
  }
  return true;
}

void RouteLayer::rebuild(const Lines& lines, const MapProjection& projection, double worldScale, double dpr) {
  worldScale_ = worldScale;
  dpr_ = dpr;
  // Equals draw's device pixels per point, because worldScale was the projection scale times it.
  deviceScale_ = worldScale / projection.scale();
  tiles_.clear();
  lines_.clear();
  for (const auto& line : lines) {
    Line kept{line.get(), line->path().coordinates(), line->strokeWidth(), line->strokeColor(), {}, {}};
    // The projection's own placing (it takes the nearer way round the world), in world pixels.
    for (const auto& c : kept.coordinates) kept.points << projection.viewToWorld(projection.point(c)) * worldScale;
    // Half the stroke width in device pixels plus 2 for antialiasing: width 6 at 3 pixels a point
    // reaches 6 × 3 / 2 + 2 = 11 pixels.
    const double reach = std::max(1.0, kept.width) * deviceScale_ / 2 + 2;
    kept.reach = kept.points.boundingRect().adjusted(-reach, -reach, reach, reach);
    lines_.push_back(std::move(kept));
  }
}

const QImage* RouteLayer::tile(int64_t column, int64_t row) {
  auto found = tiles_.find({column, row});
  // Kept entries may be null, so an empty tile is not tested against the lines again.
  if (found != tiles_.end()) return found->second.get();
  const QRectF area(double(column * kTileSize), double(row * kTileSize), kTileSize, kTileSize);
  std::unique_ptr<QImage> image;
  for (const Line& line : lines_) {
    // Lines whose widened bounds miss the tile are skipped, and a tile no line reaches stays
    // without an image.
    if (!line.reach.intersects(area)) continue;
    if (!image) {
      image = std::make_unique<QImage>(kTileSize, kTileSize, QImage::Format_ARGB32_Premultiplied);
      image->fill(Qt::transparent);
      image->setDevicePixelRatio(dpr_);
    }
    QPainter tp(image.get());
    tp.setRenderHint(QPainter::Antialiasing);
    // Tile pixels are world pixels minus the tile's corner.
    tp.translate(-area.topLeft());
    tp.setPen(linePen(qcolor(line.color), line.width, deviceScale_));
    tp.setBrush(Qt::NoBrush);
    tp.drawPolyline(line.points);
  }
  // Counts every tile made, empty ones included.
  ++tilesMade_;
  return tiles_.emplace(std::make_pair(column, row), std::move(image)).first->second.get();
}

void RouteLayer::forgetFarTiles(int64_t column0, int64_t row0, int64_t column1, int64_t row1) {
  if (tiles_.size() <= kMaxTiles) return;
  // Keep what is in view and a ring around it; the rest is made again if it comes back.
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    const auto [column, row] = it->first;
    // Keeps tiles in the visible range and one tile around it; others are dropped and made again
    // if they come back into view.
    const bool near = column >= column0 - 1 && column <= column1 + 1 && row >= row0 - 1 && row <= row1 + 1;
    it = near ? std::next(it) : tiles_.erase(it);
  }
}

RouteLayer& RouteLayers::of(const kit::View& map) {
  // Entries whose map has gone are dropped first, so their layers and tiles are freed.
  std::erase_if(layers_, [](const auto& entry) { return entry.first.expired(); });
  for (auto& [view, layer] : layers_) {
    // Found by comparing the live map's address; a new layer is added when none matches.
    if (view.lock().get() == &map) return *layer;
  }
  layers_.emplace_back(map.weak_from_this(), std::make_unique<RouteLayer>());
  return *layers_.back().second;
}

}  // namespace shell
