#pragma once

// The pin map: annotations shown by annotation views, around a region. Annotation views are
// made as annotations are added: the delegate's viewForAnnotation first, then the class
// registered for the default reuse identifier, then a MarkerAnnotationView. A view whose
// annotation leaves the map goes to a reuse pool, from which dequeueReusableAnnotationView
// hands it out again.
//
// The shell and tests tap a callout's accessory through tapCalloutAccessory, which tells the
// delegate as a person's tap would.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/maps/Annotation.h"

namespace kit {

class PinMapView;

struct CoordinateSpan {
  double latitudeDelta = 0;   // degrees
  double longitudeDelta = 0;  // degrees
  friend bool operator==(const CoordinateSpan&, const CoordinateSpan&) = default;
};

struct CoordinateRegion {
  Coordinate center;
  CoordinateSpan span;

  // A region `latitudinalMeters` tall and `longitudinalMeters` wide around `center`.
  static CoordinateRegion make(Coordinate center, double latitudinalMeters, double longitudinalMeters);
  friend bool operator==(const CoordinateRegion&, const CoordinateRegion&) = default;
};

class PinMapViewDelegate {
 public:
  virtual ~PinMapViewDelegate() = default;
  // A view for the annotation, or nullptr for the map's default choice.
  virtual std::shared_ptr<AnnotationView> pinMapViewViewForAnnotation(PinMapView&, const std::shared_ptr<Annotation>&) {
    return nullptr;
  }
  virtual void pinMapViewCalloutAccessoryControlTapped(PinMapView&, AnnotationView&, View& /*control*/) {}
};

class PinMapView : public View {
 public:
  using ViewFactory = std::function<std::shared_ptr<AnnotationView>(const std::string& reuseIdentifier)>;

  PinMapView();
  explicit PinMapView(Rect frame);
  const char* className() const override { return "PinMapView"; }

  void setDelegate(std::weak_ptr<PinMapViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<PinMapViewDelegate> delegate() const { return delegate_.lock(); }

  // View classes by reuse identifier.
  void registerAnnotationViewClass(const std::string& reuseIdentifier, ViewFactory factory);
  template <typename T>
  void registerAnnotationViewClass(const std::string& reuseIdentifier) {
    registerAnnotationViewClass(reuseIdentifier, [](const std::string& id) { return std::make_shared<T>(id); });
  }
  // A pooled view (or a new one of the registered class) given `annotation`; nullptr when no
  // class is registered for the identifier.
  std::shared_ptr<AnnotationView> dequeueReusableAnnotationView(const std::string& reuseIdentifier,
                                                                const std::shared_ptr<Annotation>& annotation);

  void addAnnotation(const std::shared_ptr<Annotation>& annotation);
  void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
  void removeAnnotation(const std::shared_ptr<Annotation>& annotation);
  void removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
  const std::vector<std::shared_ptr<Annotation>>& annotations() const { return annotations_; }
  // The view showing `annotation`, or nullptr.
  std::shared_ptr<AnnotationView> viewForAnnotation(const Annotation& annotation) const;

  const CoordinateRegion& region() const { return region_; }
  void setRegion(const CoordinateRegion& region, bool animated);
  bool lastRegionChangeAnimated() const { return regionAnimated_; }

  bool showsUserLocation() const { return showsUserLocation_; }
  void setShowsUserLocation(bool s) { showsUserLocation_ = s; }
  // The own position while shown, from the position provider.
  std::optional<Location> userLocation() const;

  // Input: a tap on a callout accessory of the annotation's view. Does nothing (and returns
  // false) when the annotation has no view, its view shows no callout or lacks that accessory.
  bool tapCalloutAccessory(const Annotation& annotation, CalloutAccessory which);

 private:
  std::shared_ptr<AnnotationView> makeView(const std::shared_ptr<Annotation>& annotation);

  std::weak_ptr<PinMapViewDelegate> delegate_;
  std::map<std::string, ViewFactory> factories_;
  std::multimap<std::string, std::shared_ptr<AnnotationView>> pool_;
  std::vector<std::shared_ptr<Annotation>> annotations_;
  std::vector<std::shared_ptr<AnnotationView>> views_;  // parallel to annotations_
  CoordinateRegion region_{{0, 0}, {180, 360}};
  bool regionAnimated_ = false;
  bool showsUserLocation_ = false;
};

}  // namespace kit
