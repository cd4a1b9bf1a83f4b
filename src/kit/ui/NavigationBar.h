#pragma once

// The bar at the top of a navigation controller's view. It shows the navigation items of the
// controllers on the stack: the top one's title and end items, and a back button when the top
// is not the root, has no left item and does not hide it. The navigation controller keeps its
// items in step with the stack; the shell draws it.

#include <memory>
#include <optional>
#include <vector>

#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

namespace kit {

class NavigationBar : public View {
 public:
  NavigationBar() : View(Rect{0, Screen::statusBarHeight, Screen::width, Screen::navigationBarHeight}) {
    setAutoresizingMask(flexibleWidth);
  }
  const char* className() const override { return "NavigationBar"; }

  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items) { items_ = std::move(items); }
  std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
  std::shared_ptr<NavigationItem> backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
  bool showsBackButton() const {
    auto top = topItem();
    return backItem() && !top->leftBarButtonItem() && !top->hidesBackButton();
  }

  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  const std::optional<Color>& barTintColor() const { return barTintColor_; }
  void setBarTintColor(Color color) { barTintColor_ = std::move(color); }
  const std::optional<Color>& titleTextColor() const { return titleTextColor_; }
  void setTitleTextColor(Color color) { titleTextColor_ = std::move(color); }

  Size sizeThatFits(Size size) const override { return {size.width, Screen::navigationBarHeight}; }

 private:
  std::vector<std::shared_ptr<NavigationItem>> items_;
  bool translucent_ = true;
  std::optional<Color> barTintColor_;
  std::optional<Color> titleTextColor_;
};

}  // namespace kit
