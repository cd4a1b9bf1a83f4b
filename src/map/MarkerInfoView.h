#pragma once

// The contents of a route stop's info window: the stop's client name. It lives in the nib
// "MarkerInfoView" (registerMarkerInfoViewNib), from which the route map loads a new one each
// time the map asks for the window.

#include <memory>
#include <string>

#include "kit/ui/Label.h"
#include "kit/ui/View.h"

class MarkerInfoView : public kit::View {
 public:
  MarkerInfoView() = default;
  explicit MarkerInfoView(kit::Rect frame) : kit::View(frame) {}
  const char* className() const override { return "MarkerInfoView"; }

  std::shared_ptr<kit::Label> nameLabel;

  // Shows `name` whole: the window takes the name's width on one line, up to `widest` points
  // (the map's width less a margin), and wraps a longer name onto as many lines as it needs.
  void showName(const std::string& name, double widest);
};

// Registers the nib "MarkerInfoView": one MarkerInfoView with its name label.
void registerMarkerInfoViewNib();
