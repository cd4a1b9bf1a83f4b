/*
 * Lays out a toolbar's items left to right and routes taps to them. setItems drops null entries,
 * so itemFrames and tapItem can dereference every stored item. itemFrames measures each item's
 * natural width, then gives flexible spaces equal shares of whatever width is left after the edges
 * and gaps.
 */
#include "kit/ui/Toolbar.h"

#include <algorithm>

#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasurer.h"

namespace kit {
namespace {

constexpr double kEdge = 16;
constexpr double kGap = 8;

// Flexible spaces ask for nothing here and get their share later. Otherwise the order is: a fixed
// space or any positive explicit width, then a custom view's frame, then an image's width, and
// finally the title measured at 17 points (bold for done items).
double naturalWidth(const BarButtonItem& item) {
  if (item.systemItem() == BarButtonSystemItem::flexibleSpace) return 0;
  if (item.systemItem() == BarButtonSystemItem::fixedSpace || item.width() > 0) return item.width();
  if (item.customView()) return item.customView()->frame().width();
  if (item.image()) return item.image()->size().width;
  Font font = item.style() == BarButtonItemStyle::done ? Font::boldSystem(17) : Font::system(17);
  return TextMeasurer::current().lineSize(item.title(), font).width;
}

}  // namespace

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool /*animated*/) {
  items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
  items_ = std::move(items);
}

Size Toolbar::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : Screen::width, height}; }

std::vector<Rect> Toolbar::itemFrames() const {
  std::vector<double> widths;
  double used = 0;
  int flexible = 0;
  for (const auto& item : items_) {
    widths.push_back(naturalWidth(*item));
    used += widths.back();
    if (item->systemItem() == BarButtonSystemItem::flexibleSpace) ++flexible;
  }
  double gaps = items_.empty() ? 0 : kGap * double(items_.size() - 1);
  // Clamped at zero so an overfull bar gives its spaces no width instead of negative widths. For
  // example, a 320-wide bar holding Cancel (60), a flexible space and Done (50) has gaps of 16 and
  // spare 320 - 32 - 16 - 110 = 162, which puts Done at x = 254.
  double spare = std::max(0.0, bounds().width() - 2 * kEdge - gaps - used);
  std::vector<Rect> frames;
  double x = kEdge;
  for (size_t i = 0; i < items_.size(); ++i) {
    double w = widths[i];
    // flexible is at least 1 whenever this branch runs, so the division is never by zero.
    if (items_[i]->systemItem() == BarButtonSystemItem::flexibleSpace) w = spare / flexible;
    frames.push_back(Rect{x, 0, w, bounds().height()});
    x += w + kGap;
  }
  return frames;
}

bool Toolbar::tapItem(const std::string& title) {
  if (isHidden() || !isUserInteractionEnabled()) return false;
  for (const auto& item : items_) {
    // Only the first matching non-space item is tried; its sendAction result decides the return
    // value.
    if (!item->isSpace() && item->title() == title) return item->sendAction();
  }
  return false;
}

}  // namespace kit
