/*
 * Keeps a title, title colour, image and background image per control state, and pushes the
 * current state's values into a child label and image view. Each setter stores or erases one
 * state's value and calls refresh, which copies the current values into the children and marks
 * layout; stateDidChange reaches refresh the same way. Lookups fall back from the asked state to
 * normal, then to nothing. The children join the view tree lazily through ensureChildren, and
 * layoutSubviews places the image left of the title inside the content insets.
 */
#include "kit/ui/Button.h"

#include <algorithm>

namespace kit {

Button::Button(ButtonType type) : type_(type) {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::system(type == ButtonType::system ? 17 : 18));
  titleLabel_->setUserInteractionEnabled(false);
  imageView_ = std::make_shared<ImageView>();
  // Detail-disclosure and contact-add buttons get a named normal-state image and a 22 by 22 frame;
  // the two-argument constructor then replaces that frame with the one given.
  if (type == ButtonType::detailDisclosure || type == ButtonType::contactAdd) {
    images_[ControlState::normal] = Image::named(type == ButtonType::detailDisclosure ? "info.circle" : "plus.circle");
    setFrame(Rect{0, 0, 22, 22});
  }
  // Runs once so a new button's children already match its state, both hidden while no title or
  // image is set.
  refresh();
}

Button::Button(Rect frame, ButtonType type) : Button(type) { setFrame(frame); }

// The label and image view join the tree on first use: the constructor cannot call
// addSubview, which needs shared_from_this.
void Button::ensureChildren() const {
  if (childrenAdded_) return;
  // weak_from_this yields null while no shared_ptr owns the button yet, as during construction;
  // the method then returns without setting the flag, so a later call tries again.
  auto self = std::const_pointer_cast<View>(weak_from_this().lock());
  if (!self) return;
  auto* button = const_cast<Button*>(this);
  button->childrenAdded_ = true;
  self->addSubview(imageView_);
  self->addSubview(titleLabel_);
}

void Button::didMoveToSuperview() { ensureChildren(); }

template <typename T>
std::optional<T> Button::lookup(const std::map<ControlState, T>& values, ControlState state) {
  if (auto it = values.find(state); it != values.end()) return it->second;
  if (auto it = values.find(ControlState::normal); it != values.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
  if (title) {
    titles_[state] = std::move(*title);
  } else {
    titles_.erase(state);
  }
  refresh();
}

std::optional<std::string> Button::title(ControlState state) const { return lookup(titles_, state); }

std::string Button::currentTitle() const { return title(state()).value_or(""); }

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
  if (color) {
    titleColors_[state] = std::move(*color);
  } else {
    titleColors_.erase(state);
  }
  refresh();
}

Color Button::defaultTitleColor() const {
  // Used when no state has a colour: white for custom buttons, grey for other types while
  // disabled, otherwise the tint colour. It reads the button's current state, not the state passed
  // to titleColor.
  if (type_ == ButtonType::custom) return Color::white();
  if (state() == ControlState::disabled) return Color::gray();
  return tintColor();
}

Color Button::titleColor(ControlState state) const {
  if (auto c = lookup(titleColors_, state)) return *c;
  return defaultTitleColor();
}

void Button::setImage(std::shared_ptr<Image> image, ControlState state) {
  if (image) {
    images_[state] = std::move(image);
  } else {
    images_.erase(state);
  }
  refresh();
}

std::shared_ptr<Image> Button::image(ControlState state) const { return lookup(images_, state).value_or(nullptr); }

// Background images are only stored for backgroundImage and currentBackgroundImage to read;
// refresh does not use them, so this setter does not call it.
void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState state) {
  if (image) {
    backgroundImages_[state] = std::move(image);
  } else {
    backgroundImages_.erase(state);
  }
}

std::shared_ptr<Image> Button::backgroundImage(ControlState state) const {
  return lookup(backgroundImages_, state).value_or(nullptr);
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
  // Equal insets return early, so no layout pass is scheduled when nothing changed.
  if (insets == contentInsets_) return;
  contentInsets_ = insets;
  setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
  if (insets == titleInsets_) return;
  titleInsets_ = insets;
  setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
  if (insets == imageInsets_) return;
  imageInsets_ = insets;
  setNeedsLayout();
}

void Button::refresh() {
  titleLabel_->setText(currentTitle());
  titleLabel_->setTextColor(currentTitleColor());
  // Each child is hidden when it has nothing to show: the label on empty text, the image view on a
  // null image.
  titleLabel_->setHidden(titleLabel_->text().empty());
  imageView_->setImage(currentImage());
  imageView_->setHidden(imageView_->image() == nullptr);
  setNeedsLayout();
}

Size Button::sizeThatFits(Size) const {
  // The proposed size is ignored. Width puts image and title side by side; height takes the
  // taller, each wrapped in the content insets. Example: insets of 8 all round, a 20x20 image and
  // a 60x17 title give 96 by 36.
  Size title = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({});
  Size image = imageView_->image() ? imageView_->image()->size() : Size{};
  return {contentInsets_.left + image.width + title.width + contentInsets_.right,
          contentInsets_.top + std::max(image.height, title.height) + contentInsets_.bottom};
}

namespace {

// An image larger than the content shrinks, keeping its proportions, until it fits; a smaller
// one keeps its own size. So a photo set as a button's image stays inside the button.
Size fittedImageSize(Size image, Size content) {
  // A zero or negative image side yields an empty size, which also keeps the divisions below from
  // dividing by zero. Example: a 200x100 image in 50x40 content scales by min(1, 0.25, 0.4) = 0.25
  // to 50x25.
  if (image.width <= 0 || image.height <= 0) return Size{};
  const double scale =
      std::min({1.0, std::max(0.0, content.width) / image.width, std::max(0.0, content.height) / image.height});
  return Size{image.width * scale, image.height * scale};
}

}  // namespace

void Button::layoutSubviews() {
  ensureChildren();
  Rect b = bounds();
  // The content rect is the bounds shrunk by contentInsets. Its width can go negative when the
  // insets exceed the bounds; the max(0, ...) calls below clamp that.
  Rect content{b.minX() + contentInsets_.left, b.minY() + contentInsets_.top,
               b.width() - contentInsets_.left - contentInsets_.right,
               b.height() - contentInsets_.top - contentInsets_.bottom};
  Size title = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({});
  Size image = imageView_->image() ? fittedImageSize(imageView_->image()->size(), content.size) : Size{};
  // Without an image, a filled title takes the content width (a left-aligned long title is
  // cut at the right edge instead of overflowing).
  auto align = contentHorizontalAlignment();
  // Fill stretches the title to the room beside the image, and every alignment then caps it there.
  // Example: content 100 wide, image 24 and a title 120 wide give a title 76 wide.
  if (align == ContentHorizontalAlignment::fill) title.width = std::max(0.0, content.width() - image.width);
  title.width = std::min(title.width, std::max(0.0, content.width() - image.width));
  double total = image.width + title.width;
  double x = content.minX();
  switch (align) {
    // Example: content 100 wide and a total of 60 start center at x + 20 and right at x + 40.
    case ContentHorizontalAlignment::center: x += (content.width() - total) / 2; break;
    case ContentHorizontalAlignment::right: x += content.width() - total; break;
    case ContentHorizontalAlignment::left:
    case ContentHorizontalAlignment::fill: break;
  }
  // Top and bottom pin to the content edges; fill and center both centre vertically without
  // stretching.
  auto yFor = [&](double h) {
    switch (contentVerticalAlignment()) {
      case ContentVerticalAlignment::top: return content.minY();
      case ContentVerticalAlignment::bottom: return content.maxY() - h;
      case ContentVerticalAlignment::fill:
      case ContentVerticalAlignment::center: break;
    }
    return content.minY() + (content.height() - h) / 2;
  };
  // Edge insets shift each view without resizing it: left and top move it right and down, right
  // and bottom move it back.
  imageView_->setFrame(Rect{x + imageInsets_.left - imageInsets_.right,
                            yFor(image.height) + imageInsets_.top - imageInsets_.bottom, image.width, image.height});
  titleLabel_->setFrame(Rect{x + image.width + titleInsets_.left - titleInsets_.right,
                             yFor(title.height) + titleInsets_.top - titleInsets_.bottom, title.width, title.height});
}

}  // namespace kit
