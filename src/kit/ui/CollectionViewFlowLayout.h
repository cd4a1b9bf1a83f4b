#pragma once

// The flow layout of a collection view: items of a section placed in lines (rows when
// scrolling vertically, columns when horizontally), a new line when the next item would not
// fit, a header before each section and a footer after it when their reference size is not
// zero. Items in a line are left-aligned (top-aligned when horizontal) at the minimum spacing;
// the platform spreads a full line's items evenly instead, which none of our screens relies on.

#include <functional>
#include <vector>

#include "kit/foundation/Geometry.h"

namespace kit {

enum class ScrollDirection { vertical, horizontal };

class CollectionViewFlowLayout {
 public:
  ScrollDirection scrollDirection = ScrollDirection::vertical;
  Size itemSize{50, 50};
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  EdgeInsets sectionInset;
  Size headerReferenceSize;
  Size footerReferenceSize;

  // One section's settings, as the collection view resolved them (its delegate may answer
  // for each section or item).
  struct SectionInput {
    int items = 0;
    std::function<Size(int item)> itemSize;
    Size headerSize;
    Size footerSize;
    EdgeInsets inset;
    double lineSpacing = 0;
    double interitemSpacing = 0;
  };
  struct SectionFrames {
    Rect header;  // empty when there is none
    Rect footer;
    std::vector<Rect> items;
  };
  struct Result {
    std::vector<SectionFrames> sections;
    Size contentSize;
  };

  // Places the sections in a view of `bounds` size.
  Result layout(const std::vector<SectionInput>& sections, Size bounds) const;
};

}  // namespace kit
