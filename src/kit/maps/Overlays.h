#pragma once

// What a route map draws over its tiles: markers and polylines. An overlay is shown by setting
// its map; the map then holds it (strongly) until its map is set to nullptr or another map.
// Make overlays with std::make_shared: they hand themselves to their map.

#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/location/Coordinate.h"
#include "kit/maps/Path.h"

namespace kit {

class MapView;
class View;

class Overlay : public std::enable_shared_from_this<Overlay> {
 public:
  virtual ~Overlay() = default;
  std::shared_ptr<MapView> map() const { return map_.lock(); }
  // Adds the overlay to `map` (leaving the one it was on); nullptr takes it off.
  void setMap(const std::shared_ptr<MapView>& map);
  double zIndex() const { return zIndex_; }
  void setZIndex(double z) { zIndex_ = z; }

 private:
  std::weak_ptr<MapView> map_;
  double zIndex_ = 0;
};

// A pin at a position. Without an icon view the map draws its default pin.
class Marker : public Overlay {
 public:
  Marker() = default;
  explicit Marker(Coordinate position) : position_(position) {}
  static std::shared_ptr<Marker> make(Coordinate position) { return std::make_shared<Marker>(position); }

  Coordinate position() const { return position_; }
  void setPosition(Coordinate p) { position_ = p; }
  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> t) { title_ = std::move(t); }
  const std::optional<std::string>& snippet() const { return snippet_; }
  void setSnippet(std::optional<std::string> s) { snippet_ = std::move(s); }
  const std::shared_ptr<View>& iconView() const { return iconView_; }
  void setIconView(std::shared_ptr<View> v) { iconView_ = std::move(v); }

 private:
  Coordinate position_;
  std::optional<std::string> title_;
  std::optional<std::string> snippet_;
  std::shared_ptr<View> iconView_;
};

// A line along a path.
class Polyline : public Overlay {
 public:
  Polyline() = default;
  explicit Polyline(Path path) : path_(std::move(path)) {}
  static std::shared_ptr<Polyline> make(Path path) { return std::make_shared<Polyline>(std::move(path)); }

  const Path& path() const { return path_; }
  void setPath(Path p) { path_ = std::move(p); }
  double strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(double w) { strokeWidth_ = w; }
  const Color& strokeColor() const { return strokeColor_; }
  void setStrokeColor(Color c) { strokeColor_ = c; }

 private:
  Path path_;
  double strokeWidth_ = 1;
  Color strokeColor_ = Color::blue();
};

}  // namespace kit
