#pragma once

// Reusable views of a collection view: supplementary views (section headers and footers) and
// cells. Subclasses add their parts to contentView() (cells) or to themselves (headers). A view
// scrolled out of sight waits in the reuse pool and gets prepareForReuse() before it is handed
// out again.

#include <memory>
#include <string>

#include "kit/ui/View.h"

namespace kit {

class CollectionReusableView : public View {
 public:
  using View::View;
  const char* className() const override { return "CollectionReusableView"; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  virtual void prepareForReuse() {}

 private:
  friend class CollectionView;
  std::string reuseIdentifier_;
};

class CollectionViewCell : public CollectionReusableView {
 public:
  CollectionViewCell() : contentView_(std::make_shared<View>()) {}
  explicit CollectionViewCell(Rect frame)
      : CollectionReusableView(frame), contentView_(std::make_shared<View>(Rect{{}, frame.size})) {}
  const char* className() const override { return "CollectionViewCell"; }

  // The view that holds the cell's parts; it fills the cell.
  const std::shared_ptr<View>& contentView() const {
    attachContentView();
    return contentView_;
  }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }

  void layoutSubviews() override {
    attachContentView();
    contentView_->setFrame(bounds());
  }

 private:
  friend class CollectionView;
  // The content view joins the cell once the cell is owned by a shared_ptr.
  void attachContentView() const {
    if (contentView_->superview() || weak_from_this().expired()) return;
    contentView_->setFrame(bounds());
    const_cast<CollectionViewCell*>(this)->insertSubview(contentView_, 0);
  }

  std::shared_ptr<View> contentView_;
  bool selected_ = false;
};

}  // namespace kit
