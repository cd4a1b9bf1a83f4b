#pragma once

// A button of a navigation bar or a toolbar: an image, a title or a system item (Done,
// Cancel, flexible space). Its action is a closure; one stored by a screen captures the screen
// weakly. The shell and tests tap it with sendAction().

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"

namespace kit {

class View;

enum class BarButtonItemStyle { plain, bordered, done };
enum class BarButtonSystemItem { done, cancel, save, add, edit, flexibleSpace, fixedSpace };

class BarButtonItem {
 public:
  using Action = std::function<void()>;

  static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<Image> image, BarButtonItemStyle style,
                                                  Action action = {});
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style, Action action = {});
  static std::shared_ptr<BarButtonItem> system(BarButtonSystemItem item, Action action = {});
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

  // The title shown: the one given, or the system item's ("Done", "Cancel", ...).
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
  BarButtonItemStyle style() const { return style_; }
  void setStyle(BarButtonItemStyle style) { style_ = style; }
  std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
  // Flexible and fixed spaces take room in a toolbar and are never tapped.
  bool isSpace() const;
  const std::shared_ptr<View>& customView() const { return customView_; }

  // Tint, inherited from the bar when not set.
  const std::optional<Color>& tintColor() const { return tintColor_; }
  void setTintColor(Color color) { tintColor_ = std::move(color); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  double width() const { return width_; }  // of a fixed space; 0 lets the bar decide
  void setWidth(double width) { width_ = width; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  void setAction(Action action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }
  // A tap: runs the action when the item is enabled and not a space. Returns whether it ran.
  bool sendAction();

 private:
  std::string title_;
  std::shared_ptr<Image> image_;
  BarButtonItemStyle style_ = BarButtonItemStyle::plain;
  std::optional<BarButtonSystemItem> systemItem_;
  std::shared_ptr<View> customView_;
  std::optional<Color> tintColor_;
  bool enabled_ = true;
  double width_ = 0;
  int tag_ = 0;
  Action action_;
};

}  // namespace kit
