#pragma once

// A route map's lines kept between frames as tiles of device pixels. Stroking a day's route
// (dozens of wide lines with round joins) costs most of a frame, yet while the map is dragged
// only where the lines lie on the screen changes: a frame then copies the tiles in view and
// strokes only the tiles that come into view. The tiles are made again when the lines (their
// points, width or colour), the zoom or the device's scale change.
//
//   layers.of(map).draw(painter, map.polylines(), projection, bounds, opacity);
//
// Drawn with any transform other than a scale and a shift, or over more tiles than a screen
// holds, the lines are stroked directly, as they always were.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ShellLayout.h"
#include "kit/maps/Overlays.h"

namespace kit {
class View;
}

namespace shell {

class RouteLayer {
 public:
  // Tiles are this many device pixels square.
  static constexpr int kTileSize = 256;
  // Tiles kept at most (about 16 MB); beyond it those farthest from the view go.
  static constexpr size_t kMaxTiles = 64;

  using Lines = std::vector<std::shared_ptr<kit::Polyline>>;

  // Draws `lines` where `projection` puts them, the painter at the map's coordinates and
  // clipped to `bounds`; `opacity` is the map's.
  void draw(QPainter& p, const Lines& lines, const MapProjection& projection, const QRectF& bounds, double opacity);

  // Tiles made since the layer began (each one is a stroke of the lines under it).
  size_t tilesMade() const { return tilesMade_; }

 private:
  // One line as it was when the tiles were made, its points in world pixels.
  struct Line {
    const kit::Polyline* source;
    std::vector<kit::Coordinate> coordinates;
    double width;
    kit::Color color;
    QPolygonF points;
    QRectF reach;  // the points' bounds widened by the stroke
  };

  // Whether the tiles were made for these lines at this scale.
  bool matches(const Lines& lines, double worldScale, double dpr) const;
  void rebuild(const Lines& lines, const MapProjection& projection, double worldScale, double dpr);
  static void strokeDirectly(QPainter& p, const Lines& lines, const MapProjection& projection, double opacity);
  // The tile at (column, row) of the world pixels, made now if it is not kept; null when no
  // line crosses it.
  const QImage* tile(int64_t column, int64_t row);
  void forgetFarTiles(int64_t column0, int64_t row0, int64_t column1, int64_t row1);

  double worldScale_ = 0;   // device pixels per world unit
  double deviceScale_ = 1;  // device pixels per point
  double dpr_ = 1;          // the device's pixels per logical pixel
  std::vector<Line> lines_;
  std::map<std::pair<int64_t, int64_t>, std::unique_ptr<QImage>> tiles_;  // null: no line there
  size_t tilesMade_ = 0;
};

// The route layers of the maps drawn, each kept while its map lives.
class RouteLayers {
 public:
  RouteLayer& of(const kit::View& map);

 private:
  std::vector<std::pair<std::weak_ptr<const kit::View>, std::unique_ptr<RouteLayer>>> layers_;
};

}  // namespace shell
