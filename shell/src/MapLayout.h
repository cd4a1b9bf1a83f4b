#pragma once

// Where the maps' parts lie, in the map view's coordinates, for drawing and for hit testing:
// markers, info windows, the my-location button, annotation views and callouts.

#include <QRectF>
#include <memory>
#include <optional>

#include "ShellLayout.h"
#include "kit/maps/MapView.h"
#include "kit/maps/PinMapView.h"

namespace shell {

MapProjection projectionFor(const kit::MapView& map);
MapProjection projectionFor(const kit::PinMapView& map);

// The marker's icon (its icon view's size, or the default pin), standing on its position.
QRectF markerRect(const kit::MapView& map, const MapProjection& projection, const kit::Marker& marker);
// The selected marker's info window, above its icon.
std::optional<QRectF> infoWindowRect(const kit::MapView& map, const MapProjection& projection);
QRectF myLocationButtonRect(const kit::MapView& map);

// The annotation's view, centred on its coordinate (balloon markers stand on it).
QRectF annotationRect(const kit::PinMapView& map, const MapProjection& projection, const kit::Annotation& annotation);
struct CalloutLayout {
  QRectF card;
  std::optional<QRectF> left;
  std::optional<QRectF> right;
  std::optional<QRectF> detail;
  QRectF text;
};
std::optional<CalloutLayout> calloutLayout(const kit::PinMapView& map, const MapProjection& projection,
                                           const kit::Annotation& annotation);

}  // namespace shell
