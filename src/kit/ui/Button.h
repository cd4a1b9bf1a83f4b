#pragma once

// A tappable control with a title and an image per state. What is shown follows the current
// state (disabled, highlighted, selected, normal); a state with nothing of its own shows the
// normal state's value. titleLabel() and imageView() are the views that show them: a caller
// may style titleLabel (font, adjustsFontSizeToFitWidth), but its text and colour follow the
// button's per-state values.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Image.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace kit {

enum class ButtonType { custom, system, detailDisclosure, contactAdd };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::custom);
  explicit Button(Rect frame, ButtonType type = ButtonType::custom);
  const char* className() const override { return "Button"; }

  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, ControlState state);
  std::optional<std::string> title(ControlState state) const;
  // The title shown now, "" when none.
  std::string currentTitle() const;
  void setTitleColor(std::optional<Color> color, ControlState state);
  Color titleColor(ControlState state) const;
  Color currentTitleColor() const { return titleColor(state()); }
  void setImage(std::shared_ptr<Image> image, ControlState state);
  std::shared_ptr<Image> image(ControlState state) const;
  std::shared_ptr<Image> currentImage() const { return image(state()); }
  void setBackgroundImage(std::shared_ptr<Image> image, ControlState state);
  std::shared_ptr<Image> backgroundImage(ControlState state) const;
  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImage(state()); }

  const std::shared_ptr<Label>& titleLabel() const {
    ensureChildren();
    return titleLabel_;
  }
  const std::shared_ptr<ImageView>& imageView() const {
    ensureChildren();
    return imageView_;
  }

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets insets);
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets insets);
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets insets);

  // Places the image then the title, side by side, as the content alignment says.
  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;

 protected:
  void stateDidChange() override { refresh(); }
  void didMoveToSuperview() override;

 private:
  void refresh();
  void ensureChildren() const;
  Color defaultTitleColor() const;
  template <typename T>
  static std::optional<T> lookup(const std::map<ControlState, T>& values, ControlState state);

  ButtonType type_;
  std::map<ControlState, std::string> titles_;
  std::map<ControlState, Color> titleColors_;
  std::map<ControlState, std::shared_ptr<Image>> images_;
  std::map<ControlState, std::shared_ptr<Image>> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_;
  EdgeInsets titleInsets_;
  EdgeInsets imageInsets_;
  bool childrenAdded_ = false;
};

}  // namespace kit
