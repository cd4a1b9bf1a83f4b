// The layout check: what a person would see wrong on the screens shown now. Text is measured
// with the measurer in force (kit's in tests, the real fonts' in the shell's tests).

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "kit/foundation/Graphemes.h"
#include "kit/foundation/Image.h"
#include "kit/maps/MapView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextMeasurer.h"
#include "support/LayoutCheck.h"

#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace testsupport {

namespace {

constexpr double kSlack = 1.0;  // points a frame may miss by without anyone seeing it

kit::Rect meet(const kit::Rect& a, const kit::Rect& b) {
  double x0 = std::max(a.minX(), b.minX());
  double y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX());
  double y1 = std::min(a.maxY(), b.maxY());
  return kit::Rect{x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

bool shown(const kit::View& v) { return !v.isHidden() && v.alpha() >= 0.01; }

// Frames computed from fractions of the screen meet with rounding in their last bits.
bool sameRect(kit::Rect a, kit::Rect b) {
  return std::abs(a.minX() - b.minX()) < kSlack && std::abs(a.minY() - b.minY()) < kSlack &&
         std::abs(a.maxX() - b.maxX()) < kSlack && std::abs(a.maxY() - b.maxY()) < kSlack;
}

// A control over the whole window behind a pop-up's card: the dim that takes the taps beside the
// card. It is the backdrop of what lies on it, not a control beside them.
bool isBackdrop(const kit::View& v) {
  auto window = v.window();
  if (!window || !dynamic_cast<const kit::Control*>(&v)) return false;
  kit::Rect rect = v.convertRect(v.bounds(), nullptr);
  kit::Rect screen = window->convertRect(window->bounds(), nullptr);
  return rect.minX() <= screen.minX() && rect.minY() <= screen.minY() && rect.maxX() >= screen.maxX() &&
         rect.maxY() >= screen.maxY();
}

// What a person sees of a view: text, an image, a control.
bool isContent(const kit::View& v) {
  if (auto* label = dynamic_cast<const kit::Label*>(&v)) return !label->text().empty();
  if (auto* image = dynamic_cast<const kit::ImageView*>(&v)) return image->displayedImage() != nullptr;
  return dynamic_cast<const kit::Control*>(&v) != nullptr && !isBackdrop(v);
}

// The screen declared how the label is cut: its tail gives way to a closing "…", chosen as such
// or after the text has shrunk to the least size its label allows.
bool cutsItsTail(const kit::Label& label) {
  return label.lineBreakMode() == kit::LineBreakMode::byTruncatingTail &&
         (label.lineBreakModeChosen() || (label.adjustsFontSizeToFitWidth() && label.numberOfLines() == 1));
}

// Whether `shown` is the start of `text` on one line, cut between user-perceived characters and
// closed with "…": the cut a reader meets where the text ends in reading order, in either
// direction.
bool isStartClosedWithEllipsis(const std::string& text, const std::string& shown) {
  static const std::string kEllipsis = "\u2026";
  if (shown.size() <= kEllipsis.size() || !shown.ends_with(kEllipsis)) return false;
  std::string line = text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  const std::string kept = shown.substr(0, shown.size() - kEllipsis.size());
  return line.starts_with(kept) && kept.size() < line.size() &&
         kit::graphemeBoundaryAtOrBefore(line, kept.size()) == kept.size();
}

// What is wrong with `shown`, the cut of a one-line `text` too wide for `width`: a person reads
// the text's start and the "…", inside the width.
std::optional<std::string> cutFault(const std::string& text, const std::string& shown, const kit::Font& font,
                                    double width) {
  std::ostringstream out;
  if (shown == "\u2026") {
    out << "is cut to \"" << shown << "\": no room for any of it before the \"…\"";
    return out.str();
  }
  if (!isStartClosedWithEllipsis(text, shown)) {
    out << "is cut to \"" << shown << "\": not its start closed with \"…\"";
    return out.str();
  }
  double shownWidth = kit::TextMeasurer::current().lineSize(shown, font).width;
  if (shownWidth > width + kSlack) {
    out << "is cut to \"" << shown << "\", which needs " << std::ceil(shownWidth) << " points of width, has " << width;
    return out.str();
  }
  return std::nullopt;
}

// A text field not being edited cuts its text (or its placeholder) at its tail, as a label that
// declares that cut does: checked the same way. While editing it scrolls to its caret instead.
std::optional<std::string> fieldOverflow(const kit::TextField& field) {
  if (field.isEditing()) return std::nullopt;
  const std::string whole = field.text().empty()        ? field.placeholder()
                            : field.isSecureTextEntry() ? kit::text::bullets(field.text())
                                                        : field.text();
  const double width = field.textRect().width();
  if (whole.empty() || kit::TextMeasurer::current().lineSize(whole, field.font()).width <= width + kSlack) {
    return std::nullopt;
  }
  return cutFault(whole, field.displayedText(), field.font(), width);
}

std::optional<std::string> textOverflow(const kit::Label& label) {
  if (label.text().empty()) return std::nullopt;
  const auto& measurer = kit::TextMeasurer::current();
  kit::Size frame = label.bounds().size;
  std::ostringstream out;
  if (label.numberOfLines() == 1) {
    // A label that shrinks its text is measured at the size it shrank to (the smallest it allows
    // when even that is too wide).
    double width = measurer.lineSize(label.text(), label.displayFont()).width;
    if (width <= frame.width + kSlack) return std::nullopt;
    if (cutsItsTail(label)) return cutFault(label.text(), label.displayedText(), label.displayFont(), frame.width);
    out << "needs " << std::ceil(width) << " points of width, has " << frame.width;
    return out.str();
  }
  // A wrapped text cut where its lines run out closes its last line with "…".
  if (cutsItsTail(label)) return std::nullopt;
  double height = measurer.heightForWidth(label.text(), label.font(), std::max(frame.width, 1.0));
  double lineHeight = label.font().lineHeight();
  if (label.numberOfLines() > 0 && height > label.numberOfLines() * lineHeight + kSlack) {
    out << "needs " << std::ceil(height / lineHeight) << " lines, may use " << label.numberOfLines();
    return out.str();
  }
  // A wrapped text needs room for all its lines: a line that does not fit whole is not drawn
  // (the shell draws a line that misses by up to half a point).
  if (height > frame.height + 0.5) {
    out << "needs " << std::ceil(height) << " points of height, has " << frame.height;
    return out.str();
  }
  return std::nullopt;
}

// The info window a map draws over its selected marker lies outside the view tree: the map
// centres the marker, so the window must be no wider than the map, and its text must fit it.
void infoWindowFaults(const kit::MapView& map, std::vector<std::string>& faults) {
  const auto& window = map.infoWindowView();
  if (!window || !map.selectedMarker() || !shown(*window)) return;
  std::ostringstream where;
  where << "the info window of " << describeView(map) << " (" << window->bounds().width() << "x"
        << window->bounds().height() << ")";
  if (window->bounds().width() > map.bounds().width() + kSlack) {
    faults.push_back(where.str() + " is wider than the map");
  }
  std::function<void(const kit::View&)> visit = [&](const kit::View& v) {
    if (!shown(v)) return;
    if (auto* label = dynamic_cast<const kit::Label*>(&v)) {
      if (auto overflow = textOverflow(*label)) {
        faults.push_back(where.str() + ": a Label \"" + label->text() + "\": its text " + *overflow);
      }
    }
    for (const auto& child : v.subviews()) visit(*child);
  };
  visit(*window);
}

}  // namespace

// A button that shows nothing of its own: no title, no image, no background.
bool isBlankButton(const kit::View& v) {
  auto* button = dynamic_cast<const kit::Button*>(&v);
  return button && button->currentTitle().empty() && !button->currentImage() && button->backgroundColor().a < 0.01;
}

// A screen's own back control: a button titled "Back" or showing the back arrow.
bool isBackControl(const kit::View& v) {
  auto* button = dynamic_cast<const kit::Button*>(&v);
  if (!button) return false;
  auto image = button->image(kit::ControlState::normal);
  return button->title(kit::ControlState::normal) == std::optional<std::string>("Back") ||
         (image && image->name == "back");
}

std::string describeView(const kit::View& view) {
  std::ostringstream out;
  out << "a " << view.className();
  if (auto* label = dynamic_cast<const kit::Label*>(&view); label && !label->text().empty()) {
    out << " \"" << label->text() << "\"";
  } else if (auto* button = dynamic_cast<const kit::Button*>(&view); button && !button->currentTitle().empty()) {
    out << " \"" << button->currentTitle() << "\"";
  } else if (auto* field = dynamic_cast<const kit::TextField*>(&view); field && !field->text().empty()) {
    out << " \"" << (field->isSecureTextEntry() ? kit::text::bullets(field->text()) : field->text()) << "\"";
  } else if (field && !field->placeholder().empty()) {
    out << " (placeholder \"" << field->placeholder() << "\")";
  }
  if (auto owner = view.owningViewController()) out << " (the view of " << owner->className() << ")";
  kit::Rect r = view.convertRect(view.bounds(), nullptr);
  out << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
  return out.str();
}

std::vector<std::string> layoutFaults(kit::Window& window) {
  std::vector<std::string> faults;
  window.layoutPass();
  const kit::Rect screen = window.convertRect(window.bounds(), nullptr);

  // The bar of the navigation controller shown, and the view of its top screen.
  std::optional<kit::Rect> bar;
  std::shared_ptr<kit::View> topView;
  auto nav = std::dynamic_pointer_cast<kit::NavigationController>(window.rootViewController());
  if (nav && nav->isViewLoaded() && shown(nav->navigationBar())) {
    bar = nav->navigationBar().convertRect(nav->navigationBar().bounds(), nullptr);
    if (auto top = nav->topViewController(); top && top->isViewLoaded()) topView = top->view();
  }

  const bool barShowsBack = bar && nav->navigationBar().showsBackButton();

  std::function<void(const kit::View&, kit::Rect, bool)> visit = [&](const kit::View& v, kit::Rect clip, bool inTop) {
    if (!shown(v)) return;
    inTop = inTop || (topView && &v == topView.get());
    if (inTop && barShowsBack && isBackControl(v)) {
      faults.push_back(describeView(v) + " stands under the bar's own back button: two back buttons");
    }
    kit::Rect rect = v.convertRect(v.bounds(), nullptr);
    kit::Rect seen = meet(rect, clip);
    if (seen.isEmpty()) return;
    if (isContent(v)) {
      if (auto* label = dynamic_cast<const kit::Label*>(&v)) {
        if (auto overflow = textOverflow(*label)) faults.push_back(describeView(v) + ": its text " + *overflow);
      }
      if (auto* field = dynamic_cast<const kit::TextField*>(&v)) {
        if (auto overflow = fieldOverflow(*field)) faults.push_back(describeView(v) + ": its text " + *overflow);
      }
      bool partlyOut = seen.minX() < screen.minX() - kSlack || seen.maxX() > screen.maxX() + kSlack ||
                       seen.minY() < screen.minY() - kSlack || seen.maxY() > screen.maxY() + kSlack;
      bool whollyOut = meet(seen, screen).isEmpty();
      if (partlyOut && !whollyOut) faults.push_back(describeView(v) + " runs outside the window");
      if (inTop && bar && meet(seen, *bar).height() > kSlack) {
        faults.push_back(describeView(v) + " lies under the navigation bar");
      }
    }
    // Siblings that share their space: two controls, or text and a control or an image that do
    // not lie one inside the other (a background holds its content whole).
    const auto& children = v.subviews();
    for (size_t i = 0; i < children.size(); ++i) {
      const auto& a = *children[i];
      if (!shown(a) || !isContent(a)) continue;
      for (size_t j = i + 1; j < children.size(); ++j) {
        const auto& b = *children[j];
        if (!shown(b) || !isContent(b)) continue;
        bool aControl = dynamic_cast<const kit::Control*>(&a) != nullptr;
        bool bControl = dynamic_cast<const kit::Control*>(&b) != nullptr;
        bool aLabel = dynamic_cast<const kit::Label*>(&a) != nullptr;
        bool bLabel = dynamic_cast<const kit::Label*>(&b) != nullptr;
        if (!(aControl && bControl) && !(aLabel != bLabel)) continue;
        kit::Rect common = meet(a.frame(), b.frame());
        if (common.width() <= kSlack || common.height() <= kSlack) continue;
        bool nested = meet(common, a.frame()) == a.frame() || meet(common, b.frame()) == b.frame();
        if (nested && !(aControl && bControl)) continue;
        // A badge the screen laid over its sibling on purpose.
        if (a.floatsOver(b) || b.floatsOver(a)) continue;
        // A blank button laid over a field to take its taps (to open a wheel) is meant.
        if (sameRect(common, a.frame()) && sameRect(common, b.frame()) && (isBlankButton(a) || isBlankButton(b)))
          continue;
        faults.push_back(describeView(a) + " and " + describeView(b) + " overlap");
      }
    }
    if (auto* map = dynamic_cast<const kit::MapView*>(&v)) infoWindowFaults(*map, faults);
    bool clips = v.clipsToBounds() || dynamic_cast<const kit::ScrollView*>(&v) != nullptr;
    kit::Rect inner = clips ? seen : clip;
    for (const auto& child : children) visit(*child, inner, inTop);
  };
  visit(window, kit::Rect{-1e6, -1e6, 2e6, 2e6}, false);
  return faults;
}

bool checkLayout(kit::Window& window) {
  auto faults = layoutFaults(window);
  for (const auto& fault : faults) ADD_FAILURE() << "layout: " << fault;
  return faults.empty();
}

}  // namespace testsupport
