#pragma once

// Views kept in nibs (the route map's marker info window, "MarkerInfoView").

#include <memory>
#include <string>

#include "kit/ui/View.h"

// The first top-level object of the nib `name` when that object is a view; nullptr when the nib
// cannot be loaded, holds nothing, or starts with something that is not a view.
std::shared_ptr<kit::View> loadViewFromNib(const std::string& name);
