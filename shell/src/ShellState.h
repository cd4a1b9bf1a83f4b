#pragma once

// What the shell shows beyond kit's state: the row opened by a swipe and how far it is pulled,
// the pin-map annotation whose callout is open, and the shift that keeps the edited field above
// the keyboard. The input router changes it; the renderer draws from it.

#include <memory>
#include <optional>
#include <string>

#include "kit/maps/Annotation.h"
#include "kit/maps/PinMapView.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/SwipeActions.h"
#include "kit/ui/TableView.h"

namespace shell {

struct SwipeReveal {
  std::weak_ptr<kit::TableView> table;
  kit::IndexPath row;
  kit::SwipeEdge edge = kit::SwipeEdge::trailing;
  std::shared_ptr<kit::SwipeActionsConfiguration> actions;
  // How far the row is pulled aside, in points (the full width of the actions once open).
  double offset = 0;
};

struct Callout {
  std::weak_ptr<kit::PinMapView> map;
  std::weak_ptr<kit::Annotation> annotation;
};

// A picker or date-picker wheel being turned by a drag, not yet at rest.
struct WheelDrag {
  std::weak_ptr<kit::View> view;
  int component = 0;
  double offset = 0;  // points the wheel has moved down
};

// A list pulled down past its top by a drag: drawn that much lower until the finger lets go.
struct Pull {
  std::weak_ptr<kit::ScrollView> view;
  double distance = 0;
};

struct ShellState {
  std::optional<WheelDrag> wheel;
  std::optional<Pull> pull;
  std::optional<SwipeReveal> swipe;
  std::optional<Callout> callout;
  // Points the window's content is drawn higher so the edited field clears the keyboard.
  double keyboardShift = 0;
  // The desk's notice shown over the phone for a moment (what was handed to the desktop).
  std::optional<std::string> notice;
};

}  // namespace shell
