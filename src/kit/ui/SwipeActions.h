#pragma once

// The buttons revealed by swiping a table row. The table asks its delegate for a
// configuration when a swipe starts; a tap on an action runs its handler, which reports
// through the completion whether it was performed (the row then closes).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"

namespace kit {

class View;

enum class ContextualActionStyle { normal, destructive };

class ContextualAction {
 public:
  using Completion = std::function<void(bool actionPerformed)>;
  using Handler = std::function<void(ContextualAction& action, View& sourceView, Completion completion)>;

  static std::shared_ptr<ContextualAction> make(ContextualActionStyle style, std::string title, Handler handler) {
    auto action = std::make_shared<ContextualAction>();
    action->style_ = style;
    action->title_ = std::move(title);
    action->handler_ = std::move(handler);
    return action;
  }

  ContextualActionStyle style() const { return style_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  // The platform's grey for normal actions and red for destructive ones until set.
  Color backgroundColor() const {
    if (backgroundColor_) return *backgroundColor_;
    return style_ == ContextualActionStyle::destructive ? Color::systemRed() : Color::rgb(142, 142, 147);
  }
  void setBackgroundColor(Color color) { backgroundColor_ = std::move(color); }
  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }

  // Runs the handler (the table does this on a tap).
  void perform(View& sourceView, Completion completion) {
    if (handler_) handler_(*this, sourceView, std::move(completion));
  }

 private:
  ContextualActionStyle style_ = ContextualActionStyle::normal;
  std::string title_;
  std::optional<Color> backgroundColor_;
  std::shared_ptr<Image> image_;
  Handler handler_;
};

class SwipeActionsConfiguration {
 public:
  static std::shared_ptr<SwipeActionsConfiguration> make(std::vector<std::shared_ptr<ContextualAction>> actions) {
    auto config = std::make_shared<SwipeActionsConfiguration>();
    config->actions_ = std::move(actions);
    return config;
  }

  const std::vector<std::shared_ptr<ContextualAction>>& actions() const { return actions_; }
  // A full swipe performs the first action (the platform's default).
  bool performsFirstActionWithFullSwipe() const { return fullSwipe_; }
  void setPerformsFirstActionWithFullSwipe(bool full) { fullSwipe_ = full; }

 private:
  std::vector<std::shared_ptr<ContextualAction>> actions_;
  bool fullSwipe_ = true;
};

}  // namespace kit
