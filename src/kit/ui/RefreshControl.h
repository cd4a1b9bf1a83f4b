#pragma once

// Pull-to-refresh: a control added to a table as a subview. A person's pull (the shell's
// drag, TableView::userPullToRefresh in tests) starts refreshing and sends valueChanged; the
// owner calls endRefreshing when its reload has finished.

#include <optional>
#include <string>

#include "kit/ui/Control.h"

namespace kit {

// Text with one colour, as the control's title is set.
struct AttributedTitle {
  std::string text;
  std::optional<Color> color;
  friend bool operator==(const AttributedTitle&, const AttributedTitle&) = default;
};

class RefreshControl : public Control {
 public:
  static constexpr double height = 60;

  RefreshControl() : Control(Rect{0, -height, 0, height}) {}
  const char* className() const override { return "RefreshControl"; }

  const std::optional<AttributedTitle>& attributedTitle() const { return title_; }
  void setAttributedTitle(AttributedTitle title) { title_ = std::move(title); }

  bool isRefreshing() const { return refreshing_; }
  // Shows the spinner without sending an action (code that starts a refresh itself).
  void beginRefreshing() { refreshing_ = true; }
  void endRefreshing() { refreshing_ = false; }

  // A person's pull: begins refreshing and sends valueChanged. Nothing happens while already
  // refreshing or when disabled. Returns whether the action was sent.
  bool userPull() {
    if (refreshing_ || !isEnabled()) return false;
    refreshing_ = true;
    sendActions(ControlEvent::valueChanged);
    return true;
  }

 private:
  std::optional<AttributedTitle> title_;
  bool refreshing_ = false;
};

}  // namespace kit
