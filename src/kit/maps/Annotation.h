#pragma once

// A place shown on a pin map, and the view that shows it. An application annotation type
// subclasses Annotation; a view class subclasses AnnotationView (or MarkerAnnotationView) and
// configures itself in setAnnotation, which the map calls whenever the view is given an
// annotation (also right after it is made).

#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/foundation/Geometry.h"
#include "kit/foundation/Image.h"
#include "kit/location/Coordinate.h"
#include "kit/ui/View.h"

namespace kit {

class Annotation {
 public:
  virtual ~Annotation() = default;
  virtual Coordinate coordinate() const = 0;
  virtual std::optional<std::string> title() const { return std::nullopt; }
  virtual std::optional<std::string> subtitle() const { return std::nullopt; }
};

// A plain annotation with settable values.
class PointAnnotation : public Annotation {
 public:
  PointAnnotation() = default;
  PointAnnotation(Coordinate c, std::optional<std::string> title = {}, std::optional<std::string> subtitle = {})
      : coordinate_(c), title_(std::move(title)), subtitle_(std::move(subtitle)) {}
  Coordinate coordinate() const override { return coordinate_; }
  std::optional<std::string> title() const override { return title_; }
  std::optional<std::string> subtitle() const override { return subtitle_; }
  void setCoordinate(Coordinate c) { coordinate_ = c; }
  void setTitle(std::optional<std::string> t) { title_ = std::move(t); }
  void setSubtitle(std::optional<std::string> s) { subtitle_ = std::move(s); }

 private:
  Coordinate coordinate_;
  std::optional<std::string> title_;
  std::optional<std::string> subtitle_;
};

inline constexpr const char* kDefaultAnnotationViewReuseIdentifier = "kit.defaultAnnotationView";

enum class CalloutAccessory { left, right };

class AnnotationView : public View {
 public:
  explicit AnnotationView(std::string reuseIdentifier = {}) : reuseIdentifier_(std::move(reuseIdentifier)) {}
  const char* className() const override { return "AnnotationView"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<Annotation>& annotation() const { return annotation_; }
  // Subclasses configure themselves here, then call the base to store the annotation.
  virtual void setAnnotation(std::shared_ptr<Annotation> annotation) { annotation_ = std::move(annotation); }

  bool canShowCallout() const { return canShowCallout_; }
  void setCanShowCallout(bool c) { canShowCallout_ = c; }
  Point calloutOffset() const { return calloutOffset_; }
  void setCalloutOffset(Point p) { calloutOffset_ = p; }
  const std::shared_ptr<View>& leftCalloutAccessoryView() const { return left_; }
  void setLeftCalloutAccessoryView(std::shared_ptr<View> v) { left_ = std::move(v); }
  const std::shared_ptr<View>& rightCalloutAccessoryView() const { return right_; }
  void setRightCalloutAccessoryView(std::shared_ptr<View> v) { right_ = std::move(v); }
  const std::shared_ptr<View>& detailCalloutAccessoryView() const { return detail_; }
  void setDetailCalloutAccessoryView(std::shared_ptr<View> v) { detail_ = std::move(v); }
  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> i) { image_ = std::move(i); }

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<Annotation> annotation_;
  bool canShowCallout_ = false;
  Point calloutOffset_;
  std::shared_ptr<View> left_;
  std::shared_ptr<View> right_;
  std::shared_ptr<View> detail_;
  std::shared_ptr<Image> image_;
};

// A balloon-shaped marker with a tint and a glyph; the map's default view.
class MarkerAnnotationView : public AnnotationView {
 public:
  using AnnotationView::AnnotationView;
  const char* className() const override { return "MarkerAnnotationView"; }
  const Color& markerTintColor() const { return markerTintColor_; }
  void setMarkerTintColor(Color c) { markerTintColor_ = c; }
  const std::shared_ptr<Image>& glyphImage() const { return glyphImage_; }
  void setGlyphImage(std::shared_ptr<Image> i) { glyphImage_ = std::move(i); }

 private:
  Color markerTintColor_ = Color::systemRed();
  std::shared_ptr<Image> glyphImage_;
};

}  // namespace kit
