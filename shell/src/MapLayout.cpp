/*
 * Works out where each part of a map lies, in the map view's coordinates: marker icons, the
 * selected marker's info window, the my-location button, annotation views and annotation callouts.
 * Every placement goes through a MapProjection from projectionFor, which turns a coordinate into a
 * point. A MapView projects from its camera's target and zoom, and a PinMapView from its region.
 * An attached view counts with its frame size when that size is positive, and with a fixed default
 * otherwise. Info windows and callouts are built on markerRect and annotationRect, so they stay
 * above their marker or annotation.
 */
#include "MapLayout.h"

#include <algorithm>

#include "Fonts.h"
#include "kit/maps/Annotation.h"

namespace shell {
namespace {

// The default pin, used when a marker has no icon view with a positive size.
constexpr double kPinWidth = 26;
constexpr double kPinHeight = 40;
// The balloon used for annotations that have no view or a marker annotation view; its width also
// gives the square fallback for other views without an image.
constexpr double kBalloonWidth = 30;
constexpr double kBalloonHeight = 40;

// Falls back when the view is null or when either side of its frame is zero or negative; a 40 × 0
// frame, for example, gives `fallback`.
QSizeF sizeOr(const std::shared_ptr<kit::View>& view, QSizeF fallback) {
  if (!view || view->frame().width() <= 0 || view->frame().height() <= 0) return fallback;
  return QSizeF(view->frame().width(), view->frame().height());
}

}  // namespace

MapProjection projectionFor(const kit::MapView& map) {
  return MapProjection(map.camera().target, map.camera().zoom, map.bounds().size);
}

MapProjection projectionFor(const kit::PinMapView& map) {
  return MapProjection::forRegion(map.region(), map.bounds().size);
}

QRectF markerRect(const kit::MapView&, const MapProjection& projection, const kit::Marker& marker) {
  QPointF at = projection.point(marker.position());
  QSizeF size = sizeOr(marker.iconView(), QSizeF(kPinWidth, kPinHeight));
  // The icon's bottom centre sits on the position: at (100, 200) the default pin gives (87, 160,
  // 26, 40).
  return QRectF(at.x() - size.width() / 2, at.y() - size.height(), size.width(), size.height());
}

std::optional<QRectF> infoWindowRect(const kit::MapView& map, const MapProjection& projection) {
  auto marker = map.selectedMarker();
  if (!marker) return std::nullopt;
  QRectF icon = markerRect(map, projection, *marker);
  QSizeF size;
  if (map.infoWindowView()) {
    size = sizeOr(map.infoWindowView(), QSizeF(200, 60));
  } else {
    // With no custom view, a marker with neither title nor snippet has no window.
    if (!marker->title() && !marker->snippet()) return std::nullopt;
    double w = 0;
    if (marker->title())
      w = std::max(w, qtMetrics(kit::Font::boldSystem(15)).horizontalAdvance(qstr(*marker->title())));
    if (marker->snippet())
      w = std::max(w, qtMetrics(kit::Font::system(13)).horizontalAdvance(qstr(*marker->snippet())));
    // 16 points of padding, plus 20 for a title line and 18 for a snippet line, so both give 54;
    // the width is the wider text plus 24, capped 20 short of the map's width.
    double h = 16 + (marker->title() ? 20 : 0) + (marker->snippet() ? 18 : 0);
    size = QSizeF(std::min(w + 24, map.bounds().width() - 20), h);
  }
  // Centred over the icon, with its bottom 6 points above the icon's top.
  return QRectF(icon.center().x() - size.width() / 2, icon.top() - size.height() - 6, size.width(), size.height());
}

QRectF myLocationButtonRect(const kit::MapView& map) {
  // 58 is the 44-point button plus a 14-point inset from the right and bottom edges.
  return QRectF(map.bounds().width() - 58, map.bounds().height() - 58, 44, 44);
}

QRectF annotationRect(const kit::PinMapView& map, const MapProjection& projection, const kit::Annotation& annotation) {
  QPointF at = projection.point(annotation.coordinate());
  auto view = map.viewForAnnotation(annotation);
  // With no view, or with a marker annotation view, the balloon stands on the coordinate; any
  // other view is centred on it.
  if (!view || dynamic_cast<kit::MarkerAnnotationView*>(view.get())) {
    return QRectF(at.x() - kBalloonWidth / 2, at.y() - kBalloonHeight, kBalloonWidth, kBalloonHeight);
  }
  QSizeF size = sizeOr(view, view->image() ? QSizeF(32, 32) : QSizeF(kBalloonWidth, kBalloonWidth));
  return QRectF(at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(), size.height());
}

std::optional<CalloutLayout> calloutLayout(const kit::PinMapView& map, const MapProjection& projection,
                                           const kit::Annotation& annotation) {
  auto view = map.viewForAnnotation(annotation);
  // There is no callout without a view, or when the view says it can't show one.
  if (!view || !view->canShowCallout()) return std::nullopt;
  QRectF anchor = annotationRect(map, projection, annotation);
  CalloutLayout layout;
  double textWidth = 0;
  if (auto title = annotation.title()) textWidth = qtMetrics(kit::Font::boldSystem(15)).horizontalAdvance(qstr(*title));
  if (auto subtitle = annotation.subtitle()) {
    textWidth = std::max(textWidth, qtMetrics(kit::Font::system(13)).horizontalAdvance(qstr(*subtitle)));
  }
  QSizeF left = view->leftCalloutAccessoryView() ? sizeOr(view->leftCalloutAccessoryView(), QSizeF(32, 32)) : QSizeF();
  QSizeF right =
      view->rightCalloutAccessoryView() ? sizeOr(view->rightCalloutAccessoryView(), QSizeF(32, 32)) : QSizeF();
  QSizeF detail =
      view->detailCalloutAccessoryView() ? sizeOr(view->detailCalloutAccessoryView(), QSizeF(0, 0)) : QSizeF();
  // At least 56 tall, or the taller accessory plus 6 above and 6 below; a detail view adds its
  // full height under that.
  double height = std::max({56.0, left.height() + 12, right.height() + 12});
  height += detail.height();
  // The wider of text and detail, plus the accessories and 36 points of padding, capped at the
  // map's width less 16; the 120 floor below wins over the cap on a very narrow map.
  double width =
      std::min(map.bounds().width() - 16, std::max(textWidth, detail.width()) + left.width() + right.width() + 36);
  width = std::max(width, 120.0);
  // Centred on the anchor and shifted by the callout offset, then kept 8 points from each side. On
  // a 390-wide map, a 200-wide card over an anchor centred at 380 starts at 280, which clamps to
  // 182. The max keeps clamp's upper bound from falling below 8.
  double x = std::clamp(anchor.center().x() - width / 2 + view->calloutOffset().x, 8.0,
                        std::max(8.0, map.bounds().width() - 8 - width));
  // The card's bottom sits 8 points above the anchor's top, before the vertical offset.
  layout.card = QRectF(x, anchor.top() - height - 8 + view->calloutOffset().y, width, height);
  double top = layout.card.top() + 6;
  if (!left.isEmpty()) layout.left = QRectF(layout.card.left() + 6, top, left.width(), left.height());
  if (!right.isEmpty())
    layout.right = QRectF(layout.card.right() - 6 - right.width(), top, right.width(), right.height());
  // The text lies between the accessories with 12-point insets, is 44 tall and has a width of at
  // least 0; the detail sits just under it, on the same left edge.
  double textLeft = layout.card.left() + 12 + left.width();
  double textRight = layout.card.right() - 12 - right.width();
  layout.text = QRectF(textLeft, top, std::max(0.0, textRight - textLeft), 44);
  if (!detail.isEmpty()) layout.detail = QRectF(textLeft, top + 44, detail.width(), detail.height());
  return layout;
}

}  // namespace shell
