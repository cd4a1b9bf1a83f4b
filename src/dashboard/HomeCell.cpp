/*
 * Builds the fixed layout of one dashboard row: a white card inset 10 points at the sides and 6 at
 * the top and bottom, holding labels, badges, buttons and marks at fixed offsets. The constructor
 * only places and styles the parts. Texts, visibility, tags, targets and corner rounding come from
 * HomeVC's configure each time the cell is shown. Parts on the right are placed from cardWidth, so
 * they sit against the card's right edge for the screen width read at construction.
 */
#include "dashboard/HomeCell.h"

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "model/SharedState.h"
#include "ui/Controls.h"
#include "ui/Palette.h"

namespace {

std::shared_ptr<kit::View> makeBubble(kit::Rect frame, kit::Color color) {
  auto bubble = kit::View::make(frame);
  bubble->setBackgroundColor(color);
  // Clipping keeps the count label inside the bubble once configure rounds it to half its height,
  // which turns the 26-point bubble into a circle of radius 13.
  bubble->setClipsToBounds(true);
  return bubble;
}

}  // namespace

HomeCell::HomeCell() : kit::TableViewCell(kit::TableViewCellStyle::defaultStyle, reuseIdentifier) {
  const double width = kit::Screen::width;
  setFrame(kit::Rect{0, 0, width, height});
  setBackgroundColor(kit::Color::clear());

  // On a 375-point screen this gives a 355-point card from x 10 to 365, and a card height of 172 −
  // 12 = 160.
  const double cardWidth = width - 20;
  viewOrder = kit::View::make(kit::Rect{10, 6, cardWidth, height - 12});
  viewOrder->setBackgroundColor(kit::Color::white());
  viewOrder->setAutoresizingMask(kit::flexibleWidth);
  contentView()->addSubview(viewOrder);

  // The left-hand labels end 140 points short of the card's right edge, which leaves that strip
  // for the badge, the buttons and the bubbles.
  lblName = makeClientNameLabel(cardWidth - 140);
  lblMiles = makeLabel({12, 34, cardWidth - 140, 18}, kit::Font::system(13), kit::Color::darkGray());
  // Two lines of address and one of service hub; longer ones end in "…" (the card's height is
  // the same for every row).
  lblAddressText = makeLabel({12, 54, cardWidth - 140, 36}, kit::Font::system(13), kit::Color::darkGray());
  lblAddressText->setNumberOfLines(2);
  lblAddressText->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
  // The service-hub line starts at y 92, just below the address's two lines, which end at 54 + 36
  // = 90.
  lblServiceHub = makeLabel({12, 92, cardWidth - 140, 18}, kit::Font::system(12), kit::Color::rgb(85, 155, 225));
  lblServiceHub->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
  for (const auto& label : {lblName, lblMiles, lblAddressText, lblServiceHub}) viewOrder->addSubview(label);

  // The badge starts 122 points from the card's right edge and is 110 wide, so it ends 12 points
  // from that edge, matching the labels' 12-point left margin.
  viewStatuss = kit::View::make(kit::Rect{cardWidth - 122, 10, 110, 26});
  lblStatuss = makeLabel({6, 3, 98, 20}, kit::Font::system(12), kit::Color::white());
  // The status words fill the badge's one line, shrinking to three quarters at most; longer
  // words (another laboratory's "Delivered · " and the lab's name) end in "…".
  lblStatuss->setTextAlignment(kit::TextAlignment::center);
  lblStatuss->setAdjustsFontSizeToFitWidth(true);
  lblStatuss->setMinimumScaleFactor(0.75);
  lblStatuss->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
  viewStatuss->addSubview(lblStatuss);
  viewOrder->addSubview(viewStatuss);

  // The status button and the drop-off button share the space under the badge. dashboardRowLook
  // never asks for both at once, so they never overlap on screen.
  btnStatusChanged = kit::View::make<kit::Button>(kit::Rect{cardWidth - 52, 42, 40, 40});
  viewOrder->addSubview(btnStatusChanged);
  btnDropOFF = kit::View::make<kit::Button>(kit::Rect{cardWidth - 112, 42, 100, 32});
  btnDropOFF->setTitle("Drop Off", kit::ControlState::normal);
  btnDropOFF->setBackgroundColor(kit::Color::rgb(153, 31, 123));
  viewOrder->addSubview(btnDropOFF);

  // The collected and total bubbles, the clock and the warning mark share one row at y 88–114, at
  // offsets −122, −90, −58 and −32 from the card's right edge.
  viewCollected = makeBubble({cardWidth - 122, 88, 26, 26}, kit::Color::systemGreen());
  lblCollectedCount = makeLabel({0, 0, 26, 26}, kit::Font::system(12), kit::Color::white());
  lblCollectedCount->setTextAlignment(kit::TextAlignment::center);
  viewCollected->addSubview(lblCollectedCount);
  viewTotalOrder = makeBubble({cardWidth - 90, 88, 26, 26}, Palette::brandBlue());
  lblTotalOrderCount = makeLabel({0, 0, 26, 26}, kit::Font::system(12), kit::Color::white());
  lblTotalOrderCount->setTextAlignment(kit::TextAlignment::center);
  viewTotalOrder->addSubview(lblTotalOrderCount);
  viewOrder->addSubview(viewCollected);
  viewOrder->addSubview(viewTotalOrder);

  imageTime = kit::View::make<kit::ImageView>(kit::Rect{cardWidth - 58, 90, 22, 22});
  imageTime->setImage(kit::Image::named("clock"));
  imgWarningStatus = kit::View::make<kit::ImageView>(kit::Rect{cardWidth - 32, 90, 22, 22});
  imgWarningStatus->setImage(kit::Image::named("warning"));
  // The 12-point client-type mark becomes a circle when configure rounds it with radius 6.
  viewClientStatusType = kit::View::make(kit::Rect{12, 114, 12, 12});
  viewClientStatusType->setBackgroundColor(themePinkColor());
  for (const auto& view : {std::static_pointer_cast<kit::View>(imageTime),
                           std::static_pointer_cast<kit::View>(imgWarningStatus), viewClientStatusType}) {
    viewOrder->addSubview(view);
  }

  // The bottom row sits 50 points above the card's full height inside the card's coordinates: 122
  // to 152 in the 160-point card.
  btnContactAction = makeImageButton(kit::Rect{12, height - 50, 36, 30}, "phone");
  btnClientTransfer = kit::View::make<kit::Button>(kit::Rect{56, height - 50, 120, 30});
  btnClientTransfer->setTitle("Transfer", kit::ControlState::normal);
  btnClientTransfer->setTitleColor(Palette::brandBlue(), kit::ControlState::normal);
  // The transfer image starts at x 180, just right of the transfer button (56 + 120), and
  // configure always shows or hides it together with the button.
  imgClientTransfer = kit::View::make<kit::ImageView>(kit::Rect{180, height - 46, 22, 22});
  imgClientTransfer->setImage(kit::Image::named("transfer"));
  viewOrder->addSubview(btnContactAction);
  viewOrder->addSubview(btnClientTransfer);
  viewOrder->addSubview(imgClientTransfer);
}
