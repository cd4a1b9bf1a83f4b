/*
 * Keeps annotations_ and views_ as parallel vectors. Adding an annotation gets its view through
 * makeView, and removing one sends its view to pool_, keyed by reuse identifier, where
 * dequeueReusableAnnotationView finds it again. The region and the user-location flag are stored
 * as given. A callout accessory tap is passed on to the delegate.
 */
#include "kit/maps/PinMapView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/location/LocationProvider.h"

namespace kit {

CoordinateRegion CoordinateRegion::make(Coordinate center, double latitudinalMeters, double longitudinalMeters) {
  // This is meters per degree of arc on a sphere of mean Earth radius, about 111,195 m.
  constexpr double kMetersPerDegree = 6'371'008.8 * std::numbers::pi / 180.0;
  const double cosLat = std::cos(center.latitude * std::numbers::pi / 180.0);
  CoordinateSpan span;
  span.latitudeDelta = std::min(180.0, latitudinalMeters / kMetersPerDegree);
  // For example, 1000 m at the equator gives about 0.009° both ways. At latitude 60°, cos is 0.5,
  // so the longitude span doubles to about 0.018°. At the poles the span is the full 360.
  span.longitudeDelta = cosLat > 1e-9 ? std::min(360.0, longitudinalMeters / (kMetersPerDegree * cosLat)) : 360.0;
  return {center, span};
}

PinMapView::PinMapView() = default;
PinMapView::PinMapView(Rect frame) : View(frame) {}

void PinMapView::registerAnnotationViewClass(const std::string& reuseIdentifier, ViewFactory factory) {
  factories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<AnnotationView> PinMapView::dequeueReusableAnnotationView(
    const std::string& reuseIdentifier, const std::shared_ptr<Annotation>& annotation) {
  std::shared_ptr<AnnotationView> view;
  // The pool is tried before the factory, and a view taken from it is erased so it is handed out
  // only once. An empty factory function yields nullptr.
  if (auto it = pool_.find(reuseIdentifier); it != pool_.end()) {
    view = it->second;
    pool_.erase(it);
  } else if (auto f = factories_.find(reuseIdentifier); f != factories_.end() && f->second) {
    view = f->second(reuseIdentifier);
  }
  if (view) view->setAnnotation(annotation);
  return view;
}

std::shared_ptr<AnnotationView> PinMapView::makeView(const std::shared_ptr<Annotation>& annotation) {
  std::shared_ptr<AnnotationView> view;
  if (auto d = delegate()) view = d->pinMapViewViewForAnnotation(*this, annotation);
  // Only the default identifier is tried here; pooled views of other identifiers are not used.
  if (!view) view = dequeueReusableAnnotationView(kDefaultAnnotationViewReuseIdentifier, annotation);
  if (!view) view = std::make_shared<MarkerAnnotationView>(kDefaultAnnotationViewReuseIdentifier);
  // A view supplied by the delegate may come back without the annotation set.
  if (view->annotation() != annotation) view->setAnnotation(annotation);
  return view;
}

void PinMapView::addAnnotation(const std::shared_ptr<Annotation>& annotation) {
  // A null annotation, or one already on the map (same pointer), is ignored.
  if (!annotation || std::ranges::find(annotations_, annotation) != annotations_.end()) return;
  annotations_.push_back(annotation);
  // The nullptr slot keeps the vectors the same length during the delegate call, so
  // viewForAnnotation returns nullptr for this annotation meanwhile.
  views_.push_back(nullptr);
  views_.back() = makeView(annotation);  // the delegate may look at annotations() meanwhile
}

void PinMapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
  for (const auto& a : annotations) addAnnotation(a);
}

void PinMapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation) {
  auto it = std::ranges::find(annotations_, annotation);
  if (it == annotations_.end()) return;
  const auto index = it - annotations_.begin();
  // The view is copied before the erase, so it stays alive until it is pooled.
  auto view = views_[static_cast<size_t>(index)];
  annotations_.erase(it);
  views_.erase(views_.begin() + index);
  if (view) {
    view->setAnnotation(nullptr);
    // A view with an empty reuse identifier is not pooled; it goes when its last reference does. A
    // multimap keeps several views per identifier.
    if (!view->reuseIdentifier().empty()) pool_.emplace(view->reuseIdentifier(), view);
  }
}

void PinMapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
  for (const auto& a : annotations) removeAnnotation(a);
}

std::shared_ptr<AnnotationView> PinMapView::viewForAnnotation(const Annotation& annotation) const {
  for (size_t i = 0; i < annotations_.size(); ++i) {
    // The lookup is linear and matches by address.
    if (annotations_[i].get() == &annotation) return views_[i];
  }
  return nullptr;
}

void PinMapView::setRegion(const CoordinateRegion& region, bool animated) {
  region_ = region;
  regionAnimated_ = animated;
}

std::optional<Location> PinMapView::userLocation() const {
  if (!showsUserLocation_) return std::nullopt;
  return LocationProvider::shared().lastKnownLocation();
}

bool PinMapView::tapCalloutAccessory(const Annotation& annotation, CalloutAccessory which) {
  auto view = viewForAnnotation(annotation);
  if (!view || !view->canShowCallout()) return false;
  auto control = which == CalloutAccessory::left ? view->leftCalloutAccessoryView() : view->rightCalloutAccessoryView();
  if (!control) return false;
  // The result is true when a control exists, even with no delegate to tell.
  if (auto d = delegate()) d->pinMapViewCalloutAccessoryControlTapped(*this, *view, *control);
  return true;
}

}  // namespace kit
