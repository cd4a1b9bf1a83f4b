#pragma once

// The contents of a route stop's info window: the stop's client name. It lives in the nib
// "MarkerInfoView" (registerMarkerInfoViewNib), from which the route map loads a new one each
// time the map asks for the window.

#include <memory>

#include "kit/ui/Label.h"
#include "kit/ui/View.h"

class MarkerInfoView : public kit::View {
 public:
  MarkerInfoView() = default;
  explicit MarkerInfoView(kit::Rect frame) : kit::View(frame) {}
  const char* className() const override { return "MarkerInfoView"; }

  std::shared_ptr<kit::Label> nameLabel;
};

// Registers the nib "MarkerInfoView": one MarkerInfoView with its name label.
void registerMarkerInfoViewNib();
