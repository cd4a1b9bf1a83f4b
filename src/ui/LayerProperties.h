#pragma once

// The layer properties that layouts set on any view (corners, border, shadow), read and written
// through the view. They are the layer's own values: reading a colour the layer does not have
// gives none.

#include <optional>

#include "kit/foundation/Color.h"
#include "kit/foundation/Geometry.h"
#include "kit/ui/View.h"

inline double cornerRadius(const kit::View& view) { return view.layer().cornerRadius; }
inline void setCornerRadius(kit::View& view, double radius) { view.layer().cornerRadius = radius; }

inline double borderWidth(const kit::View& view) { return view.layer().borderWidth; }
inline void setBorderWidth(kit::View& view, double width) { view.layer().borderWidth = width; }

inline std::optional<kit::Color> borderColor(const kit::View& view) { return view.layer().borderColor; }
// None clears the layer's border colour.
inline void setBorderColor(kit::View& view, std::optional<kit::Color> color) {
  view.layer().borderColor = std::move(color);
}

inline double shadowRadius(const kit::View& view) { return view.layer().shadowRadius; }
inline void setShadowRadius(kit::View& view, double radius) { view.layer().shadowRadius = radius; }

inline kit::Size shadowOffset(const kit::View& view) { return view.layer().shadowOffset; }
inline void setShadowOffset(kit::View& view, kit::Size offset) { view.layer().shadowOffset = offset; }

inline std::optional<kit::Color> shadowColor(const kit::View& view) { return view.layer().shadowColor; }
inline void setShadowColor(kit::View& view, std::optional<kit::Color> color) {
  view.layer().shadowColor = std::move(color);
}

// Single precision, as the layer keeps it.
inline float shadowOpacity(const kit::View& view) { return static_cast<float>(view.layer().shadowOpacity); }
inline void setShadowOpacity(kit::View& view, float opacity) { view.layer().shadowOpacity = opacity; }
