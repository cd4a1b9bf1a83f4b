#include "kit/ui/TableViewCell.h"

#include <algorithm>

#include "kit/ui/Label.h"

namespace kit {
namespace {
constexpr double kTextMargin = 16;
constexpr double kTextVerticalMargin = 11;
}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 0, defaultHeight}),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(Rect{0, 0, 0, defaultHeight})) {
  setBackgroundColor(Color::white());
}

TableViewCell::~TableViewCell() = default;

// The content view is made with the cell but can only join it once the cell is owned by a
// shared_ptr (a subclass's constructor already fills it).
void TableViewCell::attachContentView() const {
  if (contentView_->superview() || weak_from_this().expired()) return;
  auto self = const_cast<TableViewCell*>(this);
  contentView_->setFrame(bounds());
  self->insertSubview(contentView_, 0);
}

const std::shared_ptr<View>& TableViewCell::contentView() const {
  attachContentView();
  // Until it joins the cell (a subclass's constructor), the content view still follows the
  // cell's size, so children placed against it keep their margins when the cell is resized.
  if (!contentView_->superview()) contentView_->setFrame(bounds());
  return contentView_;
}

const std::shared_ptr<Label>& TableViewCell::textLabel() const {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    contentView_->addSubview(textLabel_);
    const_cast<TableViewCell*>(this)->setNeedsLayout();
  }
  return textLabel_;
}

void TableViewCell::setSelected(bool selected, bool /*animated*/) { selected_ = selected; }

void TableViewCell::layoutSubviews() {
  attachContentView();
  contentView_->setFrame(bounds());
  if (textLabel_) {
    Rect area = contentView_->bounds();
    textLabel_->setFrame(Rect{kTextMargin, 0, std::max(0.0, area.width() - 2 * kTextMargin), area.height()});
  }
}

Size TableViewCell::sizeThatFits(Size size) const {
  double height = 0;
  if (textLabel_ && !textLabel_->text().empty()) {
    double width = std::max(0.0, size.width - 2 * kTextMargin);
    height = textLabel_->sizeThatFits(Size{width, 0}).height + 2 * kTextVerticalMargin;
  }
  for (const auto& part : contentView_->subviews()) {
    if (part == textLabel_ || part->isHidden()) continue;
    height = std::max(height, part->frame().maxY());
  }
  return {size.width, height > 0 ? height : defaultHeight};
}

}  // namespace kit
