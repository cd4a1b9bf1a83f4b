#pragma once

// A place on the hubs map (`Artwork`) and the two views that show one: `ArtworkView`, an image
// with a callout whose right button asks for directions, and `ArtworkMarkerView`, a tinted
// balloon with a glyph. Each view configures itself when it is given an Artwork; any other
// annotation leaves it as it was.
//
//   auto hub = std::make_shared<Artwork>(name, address, "hubs", kit::Coordinate{lat, lng});
//   if (auto item = hub->mapItem()) item->openInMaps({kit::DirectionsMode::driving});

#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"
#include "kit/maps/Annotation.h"
#include "kit/maps/MapItem.h"

class Artwork : public kit::Annotation {
 public:
  Artwork(std::optional<std::string> title, std::optional<std::string> locationNameText,
          std::optional<std::string> disciplineText, kit::Coordinate coordinate)
      : title_(std::move(title)),
        locationName(std::move(locationNameText)),
        discipline(std::move(disciplineText)),
        coordinate_(coordinate) {}

  std::optional<std::string> title() const override { return title_; }
  std::optional<std::string> subtitle() const override { return locationName; }
  kit::Coordinate coordinate() const override { return coordinate_; }

  // The place for the system maps: at the coordinate, the location name as its street, the
  // title as its name; nothing without a location name.
  std::optional<kit::MapItem> mapItem() const;
  // Green for "me", red for "hubs" and anything else.
  kit::Color markerTintColor() const;
  // "Flag" without a discipline, "mylocationIcon" for "me", "pin" otherwise.
  std::shared_ptr<kit::Image> markerImage() const;

 private:
  std::optional<std::string> title_;

 public:
  const std::optional<std::string> locationName;
  const std::optional<std::string> discipline;

 private:
  kit::Coordinate coordinate_;
};

class ArtworkView : public kit::AnnotationView {
 public:
  using kit::AnnotationView::AnnotationView;
  const char* className() const override { return "ArtworkView"; }
  void setAnnotation(std::shared_ptr<kit::Annotation> annotation) override;
};

class ArtworkMarkerView : public kit::MarkerAnnotationView {
 public:
  using kit::MarkerAnnotationView::MarkerAnnotationView;
  const char* className() const override { return "ArtworkMarkerView"; }
  void setAnnotation(std::shared_ptr<kit::Annotation> annotation) override;
};
