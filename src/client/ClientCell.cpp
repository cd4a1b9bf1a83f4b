/*
 * Builds the view trees for the client screen's patient row, one strip action and the strip's
 * header and footer in code. Frames are computed once from the screen width when each view is
 * constructed. The constructors only create and place subviews; the client screen sets their text,
 * images and colours when it configures a row. registerClientCellNibs adds factories for the
 * header and footer under their nib names, so a strip that registers those nibs can dequeue wired
 * views.
 */
#include "client/ClientCell.h"

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"
#include "kit/ui/Font.h"
#include "kit/ui/Nib.h"
#include "kit/ui/Screen.h"
#include "model/SharedState.h"
#include "ui/Controls.h"
#include "ui/Wiring.h"

namespace {

// Horizontal margin on each side of the card. On a 375-point screen the card is 375 − 2·10 = 355
// wide.
constexpr double kCardInset = 10;
// Height of the action strip's collection view. Its frame adds 4 points of padding above and
// below, for 68 in all.
constexpr double kStripHeight = 60;

// The strip scrolls sideways with square items 56 points on a side (ClientStatusCell::side), 4
// points apart, so each action cell fills exactly one item.
kit::CollectionViewFlowLayout stripLayout() {
  kit::CollectionViewFlowLayout layout;
  layout.scrollDirection = kit::ScrollDirection::horizontal;
  layout.itemSize = {ClientStatusCell::side, ClientStatusCell::side};
  layout.minimumLineSpacing = 4;
  layout.minimumInteritemSpacing = 4;
  return layout;
}

}  // namespace

// The cell is 196 + 12 = 208 high, and the card sits at y 6, leaving 6 points above and below it.
ClientCell::ClientCell() : kit::TableViewCell(kit::TableViewCellStyle::defaultStyle, reuseIdentifier) {
  const double width = kit::Screen::width;
  const double cardWidth = width - 2 * kCardInset;
  const double cardHeight = 196;
  setFrame(kit::Rect{0, 0, width, cardHeight + 12});
  setBackgroundColor(kit::Color::clear());

  viewForCollectedOrder = kit::View::make(kit::Rect{kCardInset, 6, cardWidth, cardHeight});
  // Only the card follows width changes; every other frame below is fixed from cardWidth at
  // construction.
  viewForCollectedOrder->setAutoresizingMask(kit::flexibleWidth);
  contentView()->addSubview(viewForCollectedOrder);
  auto& card = *viewForCollectedOrder;

  // Left-column labels are cardWidth − 136 wide. With a 355-point card they run from 12 to 231,
  // leaving 8 points before the right column at 239, which is 104 wide and ends 12 short of the
  // card's edge.
  lblPatientName = makeLabel({12, 10, cardWidth - 136, 22}, kit::Font::boldSystem(16));
  viewRoom = kit::View::make(kit::Rect{cardWidth - 116, 10, 104, 24});
  // This frame is relative to viewRoom: a 4-point inset inside the 104-point badge. Long room ids
  // shrink to fit instead of being cut.
  lblRoomID = makeLabel({4, 2, 96, 20}, kit::Font::system(13), kit::Color::red());
  lblRoomID->setTextAlignment(kit::TextAlignment::center);
  lblRoomID->setAdjustsFontSizeToFitWidth(true);
  viewRoom->addSubview(lblRoomID);

  lblTotalOrders = makeLabel({12, 34, cardWidth - 136, 18}, kit::Font::system(13), kit::Color::darkGray());
  lblDOB = makeLabel({12, 54, cardWidth - 136, 18}, kit::Font::system(13), kit::Color::darkGray());
  // Clear of the draw-time clock to its right; a long list of tests is cut, the rest is in the orders.
  lblLabTest = makeLabel({12, 74, cardWidth - 136, 18}, kit::Font::system(13), kit::Color::darkGray());
  lblLabTest->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
  lblUrgencyName = makeLabel({12, 94, 150, 18}, kit::Font::boldSystem(13), themePinkColor());

  viewStatus = kit::View::make(kit::Rect{cardWidth - 116, 40, 104, 26});
  // Coordinates are inside viewStatus, the same way lblRoomID sits inside viewRoom.
  lblStatuss = makeLabel({4, 3, 96, 20}, kit::Font::system(12), kit::Color::white());
  lblStatuss->setTextAlignment(kit::TextAlignment::center);
  lblStatuss->setAdjustsFontSizeToFitWidth(true);
  viewStatus->addSubview(lblStatuss);

  // The clock icon and lblTime share the row at y 72. The label starts 22 points right of the
  // icon, at cardWidth − 94, and its 82-point width ends at cardWidth − 12, level with the right
  // column.
  imgView = kit::View::make<kit::ImageView>(kit::Rect{cardWidth - 116, 72, 18, 18});
  imgView->setImage(kit::Image::named("clock"));
  lblTime = makeLabel({cardWidth - 94, 72, 82, 18}, kit::Font::system(13), kit::Color::darkGray());
  // 34 − 22 leaves the warning icon 12 points from the card's right edge, on the urgency row.
  imgWarning = kit::View::make<kit::ImageView>(kit::Rect{cardWidth - 34, 94, 22, 22});
  imgWarning->setImage(kit::Image::named("warning"));

  // The strip frame starts at 122, below the urgency row (94 + 18 = 112). It ends at 122 + 68 =
  // 190, inside the 196-point card.
  viewCollectionForCorner = kit::View::make(kit::Rect{8, 122, cardWidth - 16, kStripHeight + 8});
  // The strip is inset 4 points in its frame on each side: (cardWidth − 16) − 8 = cardWidth − 24.
  clientStatusList = kit::View::make<kit::CollectionView>(kit::Rect{4, 4, cardWidth - 24, kStripHeight}, stripLayout());
  clientStatusList->setBackgroundColor(kit::Color::clear());
  viewCollectionForCorner->addSubview(clientStatusList);
  // The strip can dequeue ClientStatusCell by this identifier only after this registration.
  clientStatusList->registerClass<ClientStatusCell>(ClientStatusCell::reuseIdentifier);

  // Only the card's direct children are listed; lblRoomID, lblStatuss and clientStatusList are
  // already inside their containers. Later entries draw above earlier ones.
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{
           lblPatientName, viewRoom, lblTotalOrders, lblDOB, lblLabTest, lblUrgencyName, viewStatus, imgView, lblTime,
           imgWarning, viewCollectionForCorner}) {
    card.addSubview(part);
  }
}

// Square cell matching the strip layout's item size. The 24-point icon is centred at (56 − 24) / 2
// = 16.
ClientStatusCell::ClientStatusCell() : kit::CollectionViewCell(kit::Rect{0, 0, side, side}) {
  viewForBackground = kit::View::make(kit::Rect{0, 0, side, side});
  imgView = kit::View::make<kit::ImageView>(kit::Rect{(side - 24) / 2, 6, 24, 24});
  imgView->setContentMode(kit::ContentMode::scaleAspectFit);
  // Two lines under the icon, so a two-word action ("Batch Collect") is shown whole.
  lbTitle = makeLabel({1, 31, side - 2, 24}, kit::Font::system(10));
  // The label spans 1 to 55, so two lines of 10-point text fit within the 56-point cell.
  lbTitle->setTextAlignment(kit::TextAlignment::center);
  lbTitle->setNumberOfLines(2);
  viewForBackground->addSubview(imgView);
  viewForBackground->addSubview(lbTitle);
  contentView()->addSubview(viewForBackground);
}

// The view is 50×50, matching the size the client screen reports for headers and footers. The
// 32-point image is centred by 9-point margins (9 + 32 + 9 = 50). The button, added last, covers
// the whole view, so a tap anywhere goes to it.
CustomStripEndView::CustomStripEndView() : kit::CollectionReusableView(kit::Rect{0, 0, 50, 50}) {
  imgProfileCustomer = kit::View::make<kit::ImageView>(kit::Rect{9, 9, 32, 32});
  imgProfileCustomer->setContentMode(kit::ContentMode::scaleAspectFit);
  btnAction = kit::View::make<kit::Button>(kit::Rect{0, 0, 50, 50});
  addSubview(imgProfileCustomer);
  addSubview(btnAction);
}

// The stored flag is only returned by isHideBtn. Visibility depends on which setter is called, not
// on the value passed.
void CustomStripEndView::setIsHideBtn(bool value) {
  isHideBtn_ = value;
  imgProfileCustomer->setHidden(true);
  btnAction->setHidden(true);
  btnAction->setTitle("", kit::ControlState::normal);
}

void CustomStripEndView::setShowBtn(bool value) {
  showBtn_ = value;
  imgProfileCustomer->setHidden(false);
  btnAction->setHidden(false);
  btnAction->setTitle("", kit::ControlState::normal);
}

// With no callback set, a tap does nothing. The string passed is fixed and carries no row data.
void CustomStripEndView::clivkNavigate(kit::Control&) {
  if (callbackClickToOpen) callbackClickToOpen("yes Clicked");
}

// Header and footer differ only in their image; both inherit the same image view and button.
CustomHeaderView::CustomHeaderView() { imgProfileCustomer->setImage(kit::Image::named("missed_draw")); }

CustomFooterView::CustomFooterView() { imgProfileCustomer->setImage(kit::Image::named("collect_specimen")); }

void registerClientCellNibs() {
  // The button's action is connected once the view is owned, as a nib connects its outlets.
  auto connect = [](const std::shared_ptr<CustomStripEndView>& view) {
    // Each factory call builds a fresh view, so every header or footer the strip creates gets its
    // own button wiring.
    wire(*view->btnAction, *view, &CustomStripEndView::clivkNavigate);
    return kit::Nib::Views{view};
  };
  // connect is copied into each factory, so the factories stay valid after this function returns.
  kit::Nib::registerNib(CustomHeaderView::nibName, [connect] { return connect(std::make_shared<CustomHeaderView>()); });
  kit::Nib::registerNib(CustomFooterView::nibName, [connect] { return connect(std::make_shared<CustomFooterView>()); });
}
