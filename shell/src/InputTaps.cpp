// What a tap does: the first view from the one under the finger up its superviews that takes it.

#include <cmath>

#include "InputRouter.h"
#include "MapLayout.h"
#include "Renderer.h"
#include "ShellLayout.h"
#include "TextLayout.h"
#include "kit/maps/MapView.h"
#include "kit/maps/PinMapView.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Control.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Toolbar.h"

namespace shell {
namespace {

// Maps a point from the view's coordinates to its superview's: subtract the bounds origin (the
// scroll offset), then add the frame origin. For example, local (10, 5) with bounds origin (0,
// 100) and frame origin (20, 40) gives (30, -55).
QPointF toSuperview(const kit::View& view, QPointF local) {
  return local - qpoint(view.bounds().origin) + qpoint(view.frame().origin);
}

// `point` (phone) in `view`'s coordinates, through the window with the keyboard shift. The
// window point of the view's own origin already accounts for its scroll offset.
QPointF inView(const kit::View& view, QPointF point, double shift) {
  // Adding the shift turns a phone point into a window point, as targetAt does with offset (0,
  // keyboardShift). For example, point (50, 300) with shift 80 and window origin (0, 200) gives
  // (50, 180).
  kit::Point origin = view.convertPoint({0, 0}, nullptr);
  return QPointF(point.x() - origin.x, point.y() + shift - origin.y);
}

// The back button is checked first, then the left item, then the right item. A back tap on a bar
// whose superview's owner is not a NavigationController is still swallowed.
bool tapNavigationBar(kit::NavigationBar& bar, QPointF local) {
  NavBarLayout layout = navBarLayout(bar);
  auto owner = bar.superview() ? bar.superview()->owningViewController() : nullptr;
  auto nav = std::dynamic_pointer_cast<kit::NavigationController>(owner);
  auto top = bar.topItem();
  if (layout.back && layout.back->contains(local)) {
    if (nav) nav->tapBackButton();
    return true;
  }
  // A layout rect alone is not enough: the top item must still have the bar button item before its
  // action is sent.
  if (layout.left && top && top->leftBarButtonItem() && layout.left->contains(local)) {
    top->leftBarButtonItem()->sendAction();
    return true;
  }
  if (layout.right && top && top->rightBarButtonItem() && layout.right->contains(local)) {
    top->rightBarButtonItem()->sendAction();
    return true;
  }
  return true;  // the bar takes every tap that lands on it
}

// Walks only as far as the shorter of items and frames, and skips spaces. Returns true even on a
// miss, so the tap stops at the toolbar.
bool tapToolbar(kit::Toolbar& bar, QPointF local) {
  auto frames = bar.itemFrames();
  const auto& items = bar.items();
  for (size_t i = 0; i < items.size() && i < frames.size(); ++i) {
    if (!items[i]->isSpace() && qrect(frames[i]).contains(local)) {
      items[i]->sendAction();
      return true;
    }
  }
  return true;
}

// Checks in order: the my-location button, the info window, the markers, then the map itself.
// Every path returns true, so a route map takes every tap.
bool tapRouteMap(kit::MapView& map, QPointF local) {
  MapProjection projection = projectionFor(map);
  if (map.settings().myLocationButton && myLocationButtonRect(map).contains(local)) {
    map.tapMyLocationButton();
    return true;
  }
  // With no info window, value_or yields an empty rect, which contains no point, so the tap falls
  // through to the markers.
  if (infoWindowRect(map, projection).value_or(QRectF()).contains(local)) return true;
  const auto& markers = map.markers();
  // Markers are tested from the end of the list, so where two rects overlap, the later marker gets
  // the tap.
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    if (markerRect(map, projection, **it).contains(local)) {
      map.tapMarker(*it);
      return true;
    }
  }
  map.tapMap();
  return true;
}

}  // namespace

// A row counts as open only with a positive offset. With no open row the tap is not taken, and the
// stale swipe state is dropped.
bool InputRouter::tapSwipeActions(QPointF point) {
  if (!state_.swipe) return false;
  auto table = state_.swipe->table.lock();
  auto actions = state_.swipe->actions;
  bool open = state_.swipe->offset > 0;
  if (!table || !actions || !open) {
    state_.swipe.reset();
    return false;
  }
  QPointF local = inView(*table, point, state_.keyboardShift);
  auto rects = swipeActionRects(qrect(table->rectForRow(state_.swipe->row)), *actions, state_.swipe->edge);
  // Clears the swipe before any action runs, so every tap closes the row, whether it hits an
  // action or not.
  state_.swipe.reset();
  for (size_t i = 0; i < rects.size(); ++i) {
    if (rects[i].contains(local)) {
      table->performSwipeAction(i);
      return true;
    }
  }
  return true;  // a tap elsewhere only closes the row
}

// A tap inside the card is always consumed; the right accessory is tested before the left. A tap
// outside closes the callout and returns false, so the tap goes on.
bool InputRouter::tapCallout(QPointF point) {
  if (!state_.callout) return false;
  auto map = state_.callout->map.lock();
  auto annotation = state_.callout->annotation.lock();
  if (!map || !annotation) {
    state_.callout.reset();
    return false;
  }
  QPointF local = inView(*map, point, state_.keyboardShift);
  auto layout = calloutLayout(*map, projectionFor(*map), *annotation);
  if (!layout || !layout->card.contains(local)) {
    state_.callout.reset();
    return false;  // the tap goes on to what is under it
  }
  if (layout->right && layout->right->contains(local)) {
    map->tapCalloutAccessory(*annotation, kit::CalloutAccessory::right);
  } else if (layout->left && layout->left->contains(local)) {
    map->tapCalloutAccessory(*annotation, kit::CalloutAccessory::left);
  }
  return true;
}

// Order matters: the toast first, then closing an open swipe row, then the callout, and only then
// the hit chain. The toast rect is in window coordinates, hence the added shift.
void InputRouter::tap(QPointF point) {
  // A tap on the toast takes it away and goes on to what lies under it: the toast takes no touch.
  if (auto toast = kit::Toast::current()) {
    const kit::Rect at = toast->view()->frame();
    if (at.contains({point.x(), point.y() + state_.keyboardShift})) toast->tap();
  }
  if (tapSwipeActions(point)) return;
  if (tapCallout(point)) return;
  auto target = targetAt(point);
  if (!target) return;
  QPointF local = target->local;
  for (auto v = target->hit; v; v = v->superview()) {
    if (tapView(v, local)) return;
    local = toSuperview(*v, local);
  }
}

// Without extend, the anchor becomes the click offset and the selection collapses there. With
// extend, the anchor is kept only if it is still one end of a non-empty selection. For example,
// anchor 7, selection {3, 4}, Shift+click at 1 gives {1, 6}.
void InputRouter::placeCaret(kit::View& view, QPointF local, bool extend) {
  auto* input = dynamic_cast<kit::TextEditing*>(&view);
  auto offset = draw::caretOffsetAt(view, local);
  if (!input || !offset) return;
  const kit::TextRange now = input->selectedRange();
  if (!extend) {
    caret_.anchor = *offset;
  } else if (now.length == 0 || (caret_.anchor != now.location && caret_.anchor != now.end())) {
    caret_.anchor = now.location;
  }
  // Dropping goalX makes the next Up or Down take its x from this caret.
  caret_.goalX.reset();
  input->setSelectedRange(
      {std::min(caret_.anchor, *offset), std::max(caret_.anchor, *offset) - std::min(caret_.anchor, *offset)});
}

// Cases are tried in this order and the first match ends the tap. TextField and DatePicker are
// tested before the generic Control, so they never get control->tap().
bool InputRouter::tapView(const std::shared_ptr<kit::View>& view, QPointF local) {
  kit::Point at{local.x(), local.y()};
  // A click in a text input edits it with the caret there; Shift+click in the one being edited
  // selects to there.
  auto clickInput = [&](kit::View& input) {
    // Uses the modifiers saved at press, and extends only in the input already being edited.
    const bool extend = input.isFirstResponder() && (pressModifiers_ & Qt::ShiftModifier);
    if (input.becomeFirstResponder()) placeCaret(input, local, extend);
  };
  if (auto* field = dynamic_cast<kit::TextField*>(view.get())) {
    // A disabled field still takes the tap; it just does not start editing.
    if (field->isEnabled()) clickInput(*field);
    return true;
  }
  if (auto* date = dynamic_cast<kit::DatePicker*>(view.get())) {
    auto wheels = dateWheels(*date);
    for (const auto& w : wheels) {
      if (!w.column.contains(local)) continue;
      // Rounds the tap's distance from the column's centre, in row heights. A tap 1.4 rows below
      // the centre turns the wheel one step; within half a row it does nothing.
      int steps = int(std::lround((local.y() - w.column.center().y()) / kPickerRowHeight));
      if (steps != 0) date->userSelect(w.turn(steps));
    }
    return true;
  }
  if (auto* control = dynamic_cast<kit::Control*>(view.get())) {
    control->tap();
    return true;
  }
  if (auto* text = dynamic_cast<kit::TextView*>(view.get()); text && text->isEditable()) {
    clickInput(*text);
    return true;
  }
  if (auto* search = dynamic_cast<kit::SearchBar*>(view.get())) {
    auto cancel = searchCancelRect(*search);
    if (cancel && cancel->contains(local)) {
      search->clickCancelButton();
    } else {
      clickInput(*search);
    }
    return true;
  }
  if (auto* picker = dynamic_cast<kit::PickerView*>(view.get())) {
    int component = pickerComponentAt(*picker, local.x());
    // The same rounding as the date wheels, measured from the picker's vertical middle, in the
    // component under the tap's x.
    int steps = int(std::lround((local.y() - picker->bounds().height() / 2) / kPickerRowHeight));
    if (steps != 0) picker->userScrollTo(std::max(0, picker->selectedRow(component)) + steps, component);
    return true;
  }
  // Only the first enabled tap recogniser fires; other kinds of recogniser are ignored here.
  for (const auto& g : view->gestureRecognizers()) {
    if (g->isEnabled() && dynamic_cast<kit::TapGestureRecognizer*>(g.get())) {
      g->recognize(at);
      return true;
    }
  }
  if (auto* bar = dynamic_cast<kit::NavigationBar*>(view.get())) return tapNavigationBar(*bar, local);
  if (auto* bar = dynamic_cast<kit::Toolbar*>(view.get())) return tapToolbar(*bar, local);
  // A cell whose superview is not a table is not taken here, so the tap climbs on. Inside a table,
  // the cell takes the tap even when it has no index path.
  if (auto* cell = dynamic_cast<kit::TableViewCell*>(view.get())) {
    if (auto table = std::dynamic_pointer_cast<kit::TableView>(cell->superview())) {
      if (auto row = table->indexPathForCell(*cell)) table->selectRow(*row);
      return true;
    }
  }
  if (auto* cell = dynamic_cast<kit::CollectionViewCell*>(view.get())) {
    if (auto list = std::dynamic_pointer_cast<kit::CollectionView>(cell->superview())) {
      if (auto item = list->indexPathForCell(*cell)) list->selectItem(*item);
      return true;
    }
  }
  if (auto* map = dynamic_cast<kit::MapView*>(view.get())) return tapRouteMap(*map, local);
  // Annotations are tested last first. A hit opens the callout only if the annotation's view
  // allows one; a miss closes any callout.
  if (auto map = std::dynamic_pointer_cast<kit::PinMapView>(view)) {
    MapProjection projection = projectionFor(*map);
    const auto& annotations = map->annotations();
    for (auto it = annotations.rbegin(); it != annotations.rend(); ++it) {
      if (annotationRect(*map, projection, **it).contains(local)) {
        auto annotationView = map->viewForAnnotation(**it);
        if (annotationView && annotationView->canShowCallout()) state_.callout = Callout{map, *it};
        return true;
      }
    }
    state_.callout.reset();
    return true;
  }
  // False makes tap() convert the point and offer it to the superview.
  return false;
}

}  // namespace shell
