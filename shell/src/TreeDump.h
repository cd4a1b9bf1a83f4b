#pragma once

// A view tree as indented text, one view a line: kind, frame, and what is notable (hidden,
// alpha, offset, text). For test messages and for looking into a layout from the console.

#include <string>

#include "kit/ui/View.h"

namespace shell {

std::string describeTree(const kit::View& root, int maxDepth = 64);

}  // namespace shell
