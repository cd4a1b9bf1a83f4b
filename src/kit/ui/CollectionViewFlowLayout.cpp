/*
 * Turns per-section settings into frames for a flow layout. A single pass moves a main-axis
 * position through each section in turn: header, leading inset, item lines, trailing inset,
 * footer. The frames come out per section, and the final position becomes the content length. Axes
 * lets one vertical-minded algorithm serve both scroll directions by swapping which size and inset
 * components it reads.
 */
#include "kit/ui/CollectionViewFlowLayout.h"

#include <algorithm>

namespace kit {
namespace {

// Lays the sections out along a main axis (the scrolling one) with lines across a cross axis
// of fixed extent. Written for the vertical case; the horizontal one swaps the axes.
struct Axes {
  bool vertical;
  double main(Size s) const { return vertical ? s.height : s.width; }
  double cross(Size s) const { return vertical ? s.width : s.height; }
  Rect rect(double mainPos, double crossPos, double mainLen, double crossLen) const {
    return vertical ? Rect{crossPos, mainPos, crossLen, mainLen} : Rect{mainPos, crossPos, mainLen, crossLen};
  }
  double mainBefore(const EdgeInsets& i) const { return vertical ? i.top : i.left; }
  double mainAfter(const EdgeInsets& i) const { return vertical ? i.bottom : i.right; }
  double crossBefore(const EdgeInsets& i) const { return vertical ? i.left : i.top; }
  double crossAfter(const EdgeInsets& i) const { return vertical ? i.right : i.bottom; }
};

}  // namespace

// Returns one SectionFrames per input section in the same order, so section indexes carry over
// directly.
CollectionViewFlowLayout::Result CollectionViewFlowLayout::layout(const std::vector<SectionInput>& sections,
                                                                  Size bounds) const {
  const Axes axes{scrollDirection == ScrollDirection::vertical};
  const double extent = axes.cross(bounds);
  Result result;
  double pos = 0;
  for (const auto& section : sections) {
    SectionFrames frames;
    double headerLen = axes.main(section.headerSize);
    // A zero or negative header length leaves frames.header empty and takes no space.
    if (headerLen > 0) {
      frames.header = axes.rect(pos, 0, headerLen, extent);
      pos += headerLen;
    }
    // The main-axis insets are added even when a section has no items, so an empty section still
    // takes inset space.
    pos += axes.mainBefore(section.inset);
    const double lineStart = axes.crossBefore(section.inset);
    const double lineEnd = extent - axes.crossAfter(section.inset);
    double linePos = pos;
    double across = lineStart;
    double lineLen = 0;
    for (int i = 0; i < section.items; ++i) {
      Size size = section.itemSize ? section.itemSize(i) : itemSize;
      double itemMain = axes.main(size);
      double itemCross = axes.cross(size);
      // Wraps only from the second item on, so an item wider than the line still gets placed on a
      // line of its own. Worked example: extent 320, side insets 10, items 50 wide with spacing 10
      // start at 10, 70, 130, 190 and 250; the sixth would end at 360, past 310, so it wraps. The
      // 1e-9 tolerance absorbs rounding.
      if (i > 0 && across + itemCross > lineEnd + 1e-9) {
        linePos += lineLen + section.lineSpacing;
        across = lineStart;
        lineLen = 0;
      }
      frames.items.push_back(axes.rect(linePos, across, itemMain, itemCross));
      across += itemCross + section.interitemSpacing;
      lineLen = std::max(lineLen, itemMain);
    }
    // The line advances by its tallest item, and line spacing is added only between lines, never
    // after the last.
    if (section.items > 0) pos = linePos + lineLen;
    pos += axes.mainAfter(section.inset);
    double footerLen = axes.main(section.footerSize);
    if (footerLen > 0) {
      frames.footer = axes.rect(pos, 0, footerLen, extent);
      pos += footerLen;
    }
    result.sections.push_back(std::move(frames));
  }
  // The cross extent is taken from bounds unchanged; only the main axis grows with the content.
  result.contentSize = axes.vertical ? Size{bounds.width, pos} : Size{pos, bounds.height};
  return result;
}

}  // namespace kit
