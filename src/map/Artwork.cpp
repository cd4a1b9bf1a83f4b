/*
 * Derives an Artwork's map item, marker colour and marker image from its optional fields. The two
 * annotation views style their callout and marker only when handed an Artwork, and then pass any
 * annotation on to their base class.
 */
#include "map/Artwork.h"

#include "kit/location/Placemark.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace {

const kit::Point kCalloutOffset{-5, 5};

}  // namespace

std::optional<kit::MapItem> Artwork::mapItem() const {
  if (!locationName) return std::nullopt;
  kit::MapItem item(kit::Placemark::withCoordinate(coordinate_, {{kit::kPostalAddressStreetKey, *locationName}}));
  item.setName(title_);
  return item;
}

kit::Color Artwork::markerTintColor() const {
  // An absent discipline compares unequal to "me", so it gets red like any other value.
  return discipline == "me" ? kit::Color::systemGreen() : kit::Color::systemRed();
}

std::shared_ptr<kit::Image> Artwork::markerImage() const {
  if (!discipline) return kit::Image::named("Flag");
  return kit::Image::named(*discipline == "me" ? "mylocationIcon" : "pin");
}

void ArtworkView::setAnnotation(std::shared_ptr<kit::Annotation> annotation) {
  // Each Artwork handed in builds a fresh directions button and detail label on every call.
  if (auto artwork = std::dynamic_pointer_cast<Artwork>(annotation)) {
    setCanShowCallout(true);
    setCalloutOffset(kCalloutOffset);
    auto directions = kit::View::make<kit::Button>(kit::Rect{0, 0, 48, 48});
    directions->setBackgroundImage(kit::Image::named("location"), kit::ControlState::normal);
    setRightCalloutAccessoryView(directions);
    setImage(artwork->markerImage());
    auto detail = kit::View::make<kit::Label>();
    detail->setNumberOfLines(0);
    detail->setFont(detail->font().withSize(12));
    // A missing location name gives an empty detail text rather than an absent one.
    detail->setText(artwork->locationName.value_or(""));
    setDetailCalloutAccessoryView(detail);
  }
  // Runs for every annotation, so a non-Artwork is still stored, only without the styling.
  kit::AnnotationView::setAnnotation(std::move(annotation));
}

void ArtworkMarkerView::setAnnotation(std::shared_ptr<kit::Annotation> annotation) {
  if (auto artwork = std::dynamic_pointer_cast<Artwork>(annotation)) {
    setCanShowCallout(true);
    setCalloutOffset(kCalloutOffset);
    setRightCalloutAccessoryView(kit::View::make<kit::Button>(kit::ButtonType::detailDisclosure));
    setMarkerTintColor(artwork->markerTintColor());
    setGlyphImage(artwork->markerImage());
  }
  kit::MarkerAnnotationView::setAnnotation(std::move(annotation));
}
