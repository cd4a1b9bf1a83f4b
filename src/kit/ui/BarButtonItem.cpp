/*
 * Builds bar button items through four factories, each filling one kind of content (image, title,
 * system item or custom view) on a fresh shared item, and runs taps through sendAction. A system
 * item's title comes from a fixed table, so both space kinds get an empty title, and isSpace keeps
 * a space from ever running its action.
 */
#include "kit/ui/BarButtonItem.h"

#include "kit/ui/View.h"

namespace kit {
namespace {

// Maps each system item to the title shown. Both space kinds return an empty string, and the
// trailing return covers a value outside the enum.
const char* systemTitle(BarButtonSystemItem item) {
  switch (item) {
    case BarButtonSystemItem::done: return "Done";
    case BarButtonSystemItem::cancel: return "Cancel";
    case BarButtonSystemItem::save: return "Save";
    case BarButtonSystemItem::add: return "+";
    case BarButtonSystemItem::edit: return "Edit";
    case BarButtonSystemItem::flexibleSpace:
    case BarButtonSystemItem::fixedSpace: return "";
  }
  return "";
}

}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<Image> image, BarButtonItemStyle style,
                                                        Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->image_ = std::move(image);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = std::move(title);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::system(BarButtonSystemItem systemItem, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->systemItem_ = systemItem;
  item->title_ = systemTitle(systemItem);
  // The system Done item is drawn in the bold "done" style, as the platform does.
  item->style_ = systemItem == BarButtonSystemItem::done ? BarButtonItemStyle::done : BarButtonItemStyle::plain;
  item->action_ = std::move(action);
  return item;
}

// A custom-view item has no title, image or action, so sendAction returns false on it until
// setAction is called.
std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

bool BarButtonItem::isSpace() const {
  return systemItem_ == BarButtonSystemItem::flexibleSpace || systemItem_ == BarButtonSystemItem::fixedSpace;
}

bool BarButtonItem::sendAction() {
  // A disabled item, a space or an item with no action returns false, so the caller can tell a tap
  // that did nothing from one that ran.
  if (!enabled_ || isSpace() || !action_) return false;
  auto action = action_;  // the action may replace itself
  action();
  return true;
}

}  // namespace kit
