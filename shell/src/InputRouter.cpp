#include "InputRouter.h"

#include <QLineF>
#include <cmath>

#include "MapLayout.h"
#include "ShellLayout.h"
#include "kit/maps/MapView.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Control.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace shell {
namespace {

// How far (in points) and how hard a finger must go before a touch means more than a tap.
constexpr double kDragThreshold = 6;            // a press that moves less is still a tap
constexpr double kFlickDistance = 40;           // a quick drag at least this long is a swipe
constexpr double kPullToRefresh = 70;           // a list pulled further past its top refreshes
constexpr double kPullFollowRatio = 0.5;        // past the top, a list follows the finger half-way
constexpr double kPullMaxRefreshHeights = 1.5;  // ... up to one and a half spinners' height
constexpr double kTopSlack = 0.5;               // a list within half a point of its top is at it
constexpr double kMapStepMinimum = 1;           // smaller map moves wait to add up
// A row's swipe actions: how far they may be overpulled, and where letting go leaves them.
constexpr double kSwipeOverpull = 1.6;           // times the actions' width
constexpr double kFullSwipeActionsWidths = 1.5;  // a full swipe goes past one and a half widths
constexpr double kFullSwipeRowFraction = 0.45;   // ... and nearly half the row
constexpr double kSwipeStaysOpenFraction = 0.5;  // let go past half the actions, they stay open
// The keyboard keeps this much room between itself and the field being edited.
constexpr double kKeyboardGap = 10;
constexpr double kDefaultInputViewHeight = 44;

// `local` in view's coordinates, in its superview's.
QPointF toSuperview(const kit::View& view, QPointF local) {
  return local - qpoint(view.bounds().origin) + qpoint(view.frame().origin);
}

template <typename T>
std::shared_ptr<T> nearest(std::shared_ptr<kit::View> view) {
  for (; view; view = view->superview()) {
    if (auto t = std::dynamic_pointer_cast<T>(view)) return t;
  }
  return nullptr;
}

// The nearest scroll view from `view` up that can move along the drag's axis.
std::shared_ptr<kit::ScrollView> scrollerFor(std::shared_ptr<kit::View> view, bool horizontal) {
  for (; view; view = view->superview()) {
    auto sv = std::dynamic_pointer_cast<kit::ScrollView>(view);
    if (!sv || !sv->isScrollEnabled() || !sv->isUserInteractionEnabled()) continue;
    if (dynamic_cast<kit::TextView*>(sv.get()) && !sv->isFirstResponder() &&
        sv->contentSize().height <= sv->bounds().height()) {
      continue;
    }
    kit::Point max = sv->maximumContentOffset();
    kit::EdgeInsets inset = sv->contentInset();
    bool canMove = horizontal ? max.x > -inset.left : max.y > -inset.top;
    if (canMove || (!horizontal && dynamic_cast<kit::TableView*>(sv.get()))) return sv;
  }
  return nullptr;
}

}  // namespace

InputRouter::InputRouter(std::shared_ptr<kit::Window> window, ShellState& state)
    : window_(std::move(window)), state_(state) {}

std::optional<InputRouter::Target> InputRouter::targetAt(QPointF point) const {
  if (!window_) return std::nullopt;
  auto hitIn = [&](std::shared_ptr<kit::View> root, QPointF offset) -> std::optional<Target> {
    QPointF inSuper = point + offset;
    QPointF inRoot = inSuper - qpoint(root->frame().origin) + qpoint(root->bounds().origin);
    auto hit = root->hitTest({inRoot.x(), inRoot.y()});
    if (!hit) return std::nullopt;
    // Down from the root to the hit view.
    QPointF l = inRoot;
    std::vector<kit::View*> chain;
    for (auto v = hit; v && v != root; v = v->superview()) chain.push_back(v.get());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      l = l - qpoint((*it)->frame().origin) + qpoint((*it)->bounds().origin);
    }
    return Target{root, offset, hit, l};
  };
  if (auto area = keyboardArea(*window_)) {
    if (area->accessoryView && !area->accessoryObservesKeyboard && area->accessoryRect.contains(point)) {
      return hitIn(area->accessoryView, qpoint(area->accessoryView->frame().origin) - area->accessoryRect.topLeft());
    }
    if (area->inputRect.contains(point)) {
      if (area->inputView) {
        return hitIn(area->inputView, qpoint(area->inputView->frame().origin) - area->inputRect.topLeft());
      }
      return std::nullopt;  // the stand-in keyboard takes the touch and does nothing
    }
  }
  return hitIn(window_, QPointF(0, state_.keyboardShift));
}

bool InputRouter::ignoringTouches() const { return window_ && window_->isIgnoringTouches(); }

void InputRouter::press(QPointF point, Qt::KeyboardModifiers modifiers) {
  // While a screen slides or a view animates the window takes no touch, as on the platform: a
  // second click of a double click does not reach the screen the first one opened.
  if (ignoringTouches()) {
    drag_ = Drag::none;
    pressTarget_.reset();
    return;
  }
  pressPoint_ = lastPoint_ = point;
  pressModifiers_ = modifiers;
  pressTime_.start();
  drag_ = Drag::undecided;
  pressTarget_ = targetAt(point);
  if (!pressTarget_) return;
  // The views under the finger hear the touch begin, from the deepest up.
  QPointF local = pressTarget_->local;
  for (auto v = pressTarget_->hit; v; v = v->superview()) {
    v->touchesBegan({local.x(), local.y()});
    local = toSuperview(*v, local);
  }
  setHighlighted(true);
}

void InputRouter::setHighlighted(bool on) {
  if (!on) {
    if (auto c = highlighted_.lock()) c->setHighlighted(false);
    highlighted_.reset();
    return;
  }
  if (!pressTarget_) return;
  auto control = nearest<kit::Control>(pressTarget_->hit);
  if (control && control->isEnabled() && !dynamic_cast<kit::TextField*>(control.get()) &&
      !dynamic_cast<kit::DatePicker*>(control.get())) {
    control->setHighlighted(true);
    highlighted_ = control;
  }
}

void InputRouter::move(QPointF point) {
  if (drag_ == Drag::none) return;
  if (drag_ == Drag::undecided) {
    if (QLineF(pressPoint_, point).length() < kDragThreshold) return;
    setHighlighted(false);
    beginDrag(point);
  }
  updateDrag(point);
  lastPoint_ = point;
}

void InputRouter::release(QPointF point) {
  if (drag_ == Drag::none) return;
  setHighlighted(false);
  if (drag_ == Drag::undecided) {
    drag_ = Drag::none;
    // A touch that ends once something has started moving is no tap.
    if (!ignoringTouches()) tap(point);
  } else {
    updateDrag(point);
    endDrag(point);
    drag_ = Drag::none;
  }
  pressTarget_.reset();
}

void InputRouter::beginDrag(QPointF point) {
  const QPointF d = point - pressPoint_;
  const bool horizontal = std::abs(d.x()) > std::abs(d.y());
  drag_ = Drag::flick;
  if (!pressTarget_) return;
  if (beginSelecting()) return;
  auto hit = pressTarget_->hit;
  // A wheel turns with a vertical drag.
  if (!horizontal) {
    for (auto v = hit; v; v = v->superview()) {
      if (dynamic_cast<kit::PickerView*>(v.get()) || dynamic_cast<kit::DatePicker*>(v.get())) {
        QPointF local = pressTarget_->local;
        for (auto u = hit; u && u != v; u = u->superview()) local = toSuperview(*u, local);
        int component = 0;
        if (auto* picker = dynamic_cast<kit::PickerView*>(v.get())) {
          component = pickerComponentAt(*picker, local.x());
        } else {
          auto wheels = dateWheels(*static_cast<kit::DatePicker*>(v.get()));
          for (size_t i = 0; i < wheels.size(); ++i) {
            if (local.x() >= wheels[i].column.left() && local.x() < wheels[i].column.right()) component = int(i);
          }
        }
        state_.wheel = WheelDrag{v, component, 0};
        drag_ = Drag::wheel;
        return;
      }
    }
  }
  if (auto map = nearest<kit::MapView>(hit); map && map->settings().scrollGestures) {
    mapView_ = map;
    mapLast_ = pressPoint_;
    drag_ = Drag::map;
    return;
  }
  if (horizontal) {
    if (auto table = nearest<kit::TableView>(hit)) {
      QPointF local = pressTarget_->local;
      for (auto u = hit; u && u != table; u = u->superview()) local = toSuperview(*u, local);
      if (auto row = table->indexPathForRowAtPoint({local.x(), local.y()})) {
        auto edge = d.x() < 0 ? kit::SwipeEdge::trailing : kit::SwipeEdge::leading;
        auto actions =
            edge == kit::SwipeEdge::trailing ? table->trailingSwipeActions(*row) : table->leadingSwipeActions(*row);
        if (actions) {
          state_.swipe = SwipeReveal{table, *row, edge, actions, 0};
          drag_ = Drag::swipeRow;
          return;
        }
        state_.swipe.reset();
      }
    }
  }
  if (auto sv = scrollerFor(hit, horizontal)) {
    scroller_ = sv;
    scrollStart_ = sv->contentOffset();
    horizontalScroll_ = horizontal;
    drag_ = Drag::scroll;
  }
}

// A drag that starts in the text input being edited selects from where it started.
bool InputRouter::beginSelecting() {
  QPointF local = pressTarget_->local;
  for (auto v = pressTarget_->hit; v; v = v->superview()) {
    if (v->isFirstResponder() && dynamic_cast<kit::TextEditing*>(v.get())) {
      selecting_ = v;
      selectingFrom_ = local;
      placeCaret(*v, local, pressModifiers_ & Qt::ShiftModifier);
      drag_ = Drag::select;
      return true;
    }
    local = toSuperview(*v, local);
  }
  return false;
}

void InputRouter::updateDrag(QPointF point) {
  const QPointF d = point - pressPoint_;
  switch (drag_) {
    case Drag::scroll:
      if (auto sv = scroller_.lock()) {
        kit::Point to = scrollStart_;
        if (horizontalScroll_) {
          to.x -= d.x();
        } else {
          to.y -= d.y();
        }
        sv->userScrollTo(to);
        // Past the top, a list with a refresh control follows the finger part of the way.
        auto table = std::dynamic_pointer_cast<kit::TableView>(sv);
        double top = -sv->contentInset().top;
        if (!horizontalScroll_ && table && table->refreshControl() && to.y < top) {
          state_.pull =
              Pull{sv, std::min(kit::RefreshControl::height * kPullMaxRefreshHeights, (top - to.y) * kPullFollowRatio)};
        } else {
          state_.pull.reset();
        }
      }
      break;
    case Drag::wheel:
      if (state_.wheel) state_.wheel->offset = d.y();
      break;
    case Drag::select:
      if (auto input = selecting_.lock(); input && input->isFirstResponder())
        placeCaret(*input, selectingFrom_ + d, true);
      break;
    case Drag::map:
      if (auto map = std::dynamic_pointer_cast<kit::MapView>(mapView_.lock())) {
        QPointF step = point - mapLast_;
        if (step.manhattanLength() < kMapStepMinimum) break;
        MapProjection projection = projectionFor(*map);
        QPointF centre(map->bounds().width() / 2, map->bounds().height() / 2);
        kit::CameraPosition camera = map->camera();
        camera.target = projection.coordinate(centre - step);
        map->userIsMovingCamera(camera);
        mapLast_ = point;
      }
      break;
    case Drag::swipeRow:
      if (state_.swipe && state_.swipe->actions) {
        double pull = state_.swipe->edge == kit::SwipeEdge::trailing ? -d.x() : d.x();
        state_.swipe->offset = std::clamp(pull, 0.0, swipeActionsWidth(*state_.swipe->actions) * kSwipeOverpull);
      }
      break;
    default: break;
  }
}

void InputRouter::endDrag(QPointF point) {
  const QPointF d = point - pressPoint_;
  switch (drag_) {
    case Drag::scroll:
      state_.pull.reset();
      if (auto table = std::dynamic_pointer_cast<kit::TableView>(scroller_.lock())) {
        if (!horizontalScroll_ && scrollStart_.y <= -table->contentInset().top + kTopSlack && d.y() > kPullToRefresh) {
          table->userPullToRefresh();
        }
      }
      scroller_.reset();
      break;
    case Drag::wheel: {
      if (!state_.wheel) break;
      auto view = state_.wheel->view.lock();
      int steps = int(std::lround(-state_.wheel->offset / kPickerRowHeight));
      int component = state_.wheel->component;
      state_.wheel.reset();
      if (auto* picker = dynamic_cast<kit::PickerView*>(view.get())) {
        picker->userScrollTo(std::max(0, picker->selectedRow(component)) + steps, component);
      } else if (auto* date = dynamic_cast<kit::DatePicker*>(view.get())) {
        auto wheels = dateWheels(*date);
        if (component < int(wheels.size())) date->userSelect(wheels[size_t(component)].turn(steps));
      }
      break;
    }
    case Drag::swipeRow: {
      if (!state_.swipe || !state_.swipe->actions) break;
      auto table = state_.swipe->table.lock();
      double full = swipeActionsWidth(*state_.swipe->actions);
      double rowWidth = table ? table->bounds().width() : kit::Screen::width;
      if (table && state_.swipe->actions->performsFirstActionWithFullSwipe() &&
          state_.swipe->offset > full * kFullSwipeActionsWidths &&
          state_.swipe->offset > rowWidth * kFullSwipeRowFraction) {
        state_.swipe.reset();
        table->performSwipeAction(size_t(0));
      } else if (state_.swipe->offset > full * kSwipeStaysOpenFraction) {
        state_.swipe->offset = full;
      } else {
        state_.swipe.reset();
      }
      break;
    }
    case Drag::flick: {
      if (!pressTarget_) break;
      bool horizontal = std::abs(d.x()) > std::abs(d.y());
      double distance = horizontal ? std::abs(d.x()) : std::abs(d.y());
      if (distance < kFlickDistance) break;
      kit::SwipeDirection direction = horizontal ? (d.x() < 0 ? kit::SwipeDirection::left : kit::SwipeDirection::right)
                                                 : (d.y() < 0 ? kit::SwipeDirection::up : kit::SwipeDirection::down);
      kit::deliverSwipe(pressTarget_->hit, direction, {pressTarget_->local.x(), pressTarget_->local.y()});
      break;
    }
    case Drag::map:
      if (auto map = std::dynamic_pointer_cast<kit::MapView>(mapView_.lock())) map->userEndedCameraGesture();
      break;
    default: break;
  }
  mapView_.reset();
}

void InputRouter::wheel(QPointF point, double dx, double dy) {
  if (ignoringTouches()) return;
  auto target = targetAt(point);
  if (!target) return;
  for (auto v = target->hit; v; v = v->superview()) {
    if (auto* picker = dynamic_cast<kit::PickerView*>(v.get())) {
      int steps = dy > 0 ? -1 : 1;
      picker->userScrollTo(std::max(0, picker->selectedRow(0)) + steps, 0);
      return;
    }
  }
  bool horizontal = std::abs(dx) > std::abs(dy);
  if (auto sv = scrollerFor(target->hit, horizontal)) {
    kit::Point to = sv->contentOffset();
    if (horizontal) {
      to.x -= dx;
    } else {
      to.y -= dy;
    }
    sv->userScrollTo(to);
  }
}

void InputRouter::prepareFrame() {
  if (!window_) return;
  if (state_.swipe && drag_ != Drag::swipeRow) {
    auto table = state_.swipe->table.lock();
    if (!table || table->swipedRow() != std::optional<kit::IndexPath>(state_.swipe->row) || !table->window()) {
      state_.swipe.reset();
    }
  }
  if (state_.callout) {
    auto map = state_.callout->map.lock();
    auto annotation = state_.callout->annotation.lock();
    if (!map || !annotation || !map->viewForAnnotation(*annotation)) state_.callout.reset();
  }
  window_->layoutPass();
  state_.keyboardShift = 0;
  auto area = keyboardArea(*window_);
  if (!area) return;
  for (const auto& view : {area->inputView, area->accessoryView}) {
    if (!view) continue;
    // Input views are as wide as the screen, as the keyboard is.
    if (view->frame().width() != kit::Screen::width) {
      kit::Rect f = view->frame();
      view->setFrame(
          kit::Rect{f.x(), f.y(), kit::Screen::width, f.height() > 0 ? f.height() : kDefaultInputViewHeight});
    }
    view->layoutIfNeeded();
  }
  if (kit::KeyboardAvoidance::isEnabled() && !area->accessoryObservesKeyboard) {
    kit::Rect field = area->responder->convertRect(area->responder->bounds(), nullptr);
    double keyboardTop = area->whole().top();
    double shift = field.maxY() + kKeyboardGap - keyboardTop;
    shift = std::min(shift, field.minY() - kit::Screen::statusBarHeight - kKeyboardGap);
    state_.keyboardShift = std::max(0.0, shift);
  }
}

}  // namespace shell
