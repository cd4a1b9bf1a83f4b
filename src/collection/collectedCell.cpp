#include "collection/collectedCell.h"

#include "kit/foundation/Image.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "ui/Controls.h"
#include "ui/Palette.h"

namespace {

constexpr double kAddressHeight = 36;

std::shared_ptr<kit::View> makeBadge(kit::Rect frame, kit::Color color, std::shared_ptr<kit::Label>& label) {
  auto badge = kit::View::make(frame);
  badge->setBackgroundColor(color);
  badge->setClipsToBounds(true);
  label = makeLabel({0, 0, frame.width(), frame.height()}, kit::Font::system(12), kit::Color::white());
  label->setTextAlignment(kit::TextAlignment::center);
  badge->addSubview(label);
  return badge;
}

}  // namespace

collectedCell::collectedCell() : kit::TableViewCell(kit::TableViewCellStyle::defaultStyle, reuseIdentifier) {
  const double width = kit::Screen::width;
  setFrame(kit::Rect{0, 0, width, height});
  setBackgroundColor(kit::Color::clear());
  const double cardWidth = width - 20;
  viewCollected = kit::View::make(kit::Rect{10, 6, cardWidth, height - 12});
  viewCollected->setBackgroundColor(kit::Color::white());
  viewCollected->setAutoresizingMask(kit::flexibleWidth);
  contentView()->addSubview(viewCollected);

  lblName = makeClientNameLabel(cardWidth - 140);
  lblMiles = makeLabel({12, 34, cardWidth - 140, 18}, kit::Font::system(13), kit::Color::darkGray());
  // Two lines of address; a longer one is cut at the end of the second on purpose, and the call
  // button stands below them, clear of the text.
  lblAddress = makeLabel({12, 54, cardWidth - 140, kAddressHeight}, kit::Font::system(13), kit::Color::darkGray());
  lblAddress->setNumberOfLines(2);
  lblAddress->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
  // The status words on the name's line, at the card's right; longer ones (another
  // laboratory's "Delivered · " and the lab's name) end in "…".
  lblStatus = makeLabel({cardWidth - 122, 10, 110, 22}, kit::Font::system(13));
  lblStatus->setTextAlignment(kit::TextAlignment::right);
  lblStatus->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
  btnContact = makeImageButton(kit::Rect{12, 54 + kAddressHeight + 4, 36, 28}, "phone");
  viewTotalCollected = makeBadge({cardWidth - 90, 60, 26, 26}, kit::Color::systemGreen(), lblTotalCollected);
  viewTotalOrder = makeBadge({cardWidth - 58, 60, 26, 26}, Palette::brandBlue(), lblTotalOrders);
  for (const std::shared_ptr<kit::View>& part :
       {std::static_pointer_cast<kit::View>(lblName), std::static_pointer_cast<kit::View>(lblMiles),
        std::static_pointer_cast<kit::View>(lblAddress), std::static_pointer_cast<kit::View>(lblStatus),
        std::static_pointer_cast<kit::View>(btnContact), viewTotalCollected, viewTotalOrder}) {
    viewCollected->addSubview(part);
  }
}
