#pragma once

// Shows an image. A template image is drawn in the view's tint colour; contentMode (on View)
// says how it fills the frame.

#include <memory>

#include "kit/foundation/Image.h"
#include "kit/ui/View.h"

namespace kit {

class ImageView : public View {
 public:
  ImageView() { setUserInteractionEnabled(false); }
  explicit ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
  explicit ImageView(std::shared_ptr<Image> image) : image_(std::move(image)) {
    setUserInteractionEnabled(false);
    if (image_) setFrame(Rect{{0, 0}, image_->size()});
  }
  const char* className() const override { return "ImageView"; }

  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image) {
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsLayout();
  }
  const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }
  // What is drawn now.
  const std::shared_ptr<Image>& displayedImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  }

  Size sizeThatFits(Size) const override { return image_ ? image_->size() : Size{}; }

 private:
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlightedImage_;
  bool highlighted_ = false;
};

}  // namespace kit
