/*
 * Builds the side menu panel in code and serves its item table. make fills in the five titles and
 * icons. It then lays out the user image, the table, the name button and the name label, each
 * placed from the frame of the part before it and from the screen size. The panel is the table's
 * data source and delegate. Row selections, taps on the name button and touches on the user image
 * go to the weakly held delegate, with rows mapped to menu items by sidebarItemForRow.
 */
#include "ui/SidebarView.h"

#include "kit/foundation/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "ui/SidemenuuTableViewCell.h"
#include "ui/Wiring.h"

namespace {

constexpr double kUserNameFontSize = 20;

}  // namespace

// Rows 0 to 4 map one to one onto the enum values; -1 or 5 give nothing.
std::optional<SidebarItem> sidebarItemForRow(int row) {
  if (row < 0 || row > static_cast<int>(SidebarItem::logOut)) return std::nullopt;
  return static_cast<SidebarItem>(row);
}

// A tenth of three quarters of the screen height: 800 points give rows 60 high.
double SidebarView::rowHeight() { return screenHeight * 0.75 / 10; }

SidebarView::SidebarView(Passkey, kit::Rect frame) : kit::View(frame) {}

std::shared_ptr<SidebarView> SidebarView::make(kit::Rect frame) {
  // The private Passkey lets only make construct a panel; setupTableView then passes the panel
  // itself to the table through sharedAs.
  auto panel = std::make_shared<SidebarView>(Passkey{}, frame);
  panel->TitleArray = {"Home", "Collected Clients", "Supply Hubs Nearby", "Messages", "Log out"};
  for (const char* name : {"interface", "signs", "mylocationIcon", "(Message)", "multimedia-option"}) {
    panel->ImageArray.push_back(kit::Image::named(name));
  }
  panel->setBackgroundColor(kit::Color::rgb(54, 55, 56));
  panel->setClipsToBounds(true);
  // The parts are placed relative to the user image, so it goes first.
  panel->setupUserImageView();
  panel->setupTableView();
  panel->setupUserNameButton();
  panel->setupEmailLabel();
  return panel;
}

// The parts follow the panel's edges as the layout constraints of the platform would; their
// sizes come from the screen.

void SidebarView::setupUserImageView() {
  userImageView = kit::View::make<kit::ImageView>(
      kit::Rect{15, kit::Screen::statusBarHeight + 10, screenHeight / 1.8 * 0.5, screenHeight / 3 / 2.8});
  userImageView->setContentMode(kit::ContentMode::scaleToFill);
  userImageView->setUserInteractionEnabled(true);
  userImageView->setBackgroundColor(kit::Color::clear());
  const auto stored = userDefaults().stringForKey(SessionKey::tavuLaboratories);
  // The stored string is used as an image name; with none stored, the key itself is the name.
  userImageView->setImage(kit::Image::named(stored.value_or(SessionKey::tavuLaboratories)));
  addSubview(userImageView);
}

void SidebarView::setupTableView() {
  // Below the image by a quarter of screenHeight/2.7 plus 5; e.g. 800 with a 20-point status bar
  // gives 125.2 + 74.1 + 5, about 204.3.
  const double top = userImageView->frame().maxY() + screenHeight / 2.7 * 0.25 + 5;
  TableView =
      kit::View::make<kit::TableView>(kit::Rect{0, top, frame().width(), std::max(0.0, frame().height() - top)});
  // Lets the table follow the panel when the panel's frame is resized.
  TableView->setAutoresizingMask(kit::flexibleWidth | kit::flexibleHeight);
  TableView->registerClass<SidemenuuTableViewCell>(SidemenuuTableViewCell::cellIdentifier);
  TableView->setTableFooterView(kit::View::make());
  TableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::none);
  TableView->setAllowsSelection(true);
  TableView->setBounces(false);
  TableView->setShowsVerticalScrollIndicator(false);
  TableView->setBackgroundColor(kit::Color::systemGroupedBackground());
  addSubview(TableView);
  TableView->setDelegate(sharedAs<kit::TableViewDelegate>());
  TableView->setDataSource(sharedAs<kit::TableViewDataSource>());
}

void SidebarView::setupUserNameButton() {
  const kit::Rect image = userImageView->frame();
  // Placed 4 points right of the image and just below it; screenHeight 800 gives a gap of about
  // 13.2 points.
  UserNameLabel = kit::View::make<kit::Button>(kit::Rect{image.x() + 4, image.maxY() + screenHeight / 3.8 * 0.5 * 0.125,
                                                         screenWidth / 1.7, screenHeight / 2.7 * 0.25 / 3.5});
  UserNameLabel->setBackgroundColor(kit::Color::clear());
  addSubview(UserNameLabel);
  // The title label is styled directly and no title is set for any state, so the button
  // itself shows no name: the label below does.
  const auto& title = UserNameLabel->titleLabel();
  title->setAdjustsFontSizeToFitWidth(true);
  title->setTextColor(kit::Color::black());
  title->setText("Test Test");
  title->setFont(kit::Font::system(kUserNameFontSize));
  UserNameLabel->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::left);
  wire(*UserNameLabel, *this, &SidebarView::UserNameAction);
}

void SidebarView::setupEmailLabel() {
  const kit::Rect name = UserNameLabel->frame();
  EmailLabel = kit::View::make<kit::Label>(
      kit::Rect{name.x(), name.maxY() + 3, screenWidth / 1.7, screenHeight / 2.7 * 0.25 * 0.25});
  EmailLabel->setAdjustsFontSizeToFitWidth(true);
  EmailLabel->setBackgroundColor(kit::Color::clear());
  EmailLabel->setTextColor(kit::Color::black());
  // Three points smaller than the name's font: 20 gives 17.
  EmailLabel->setFont(kit::Font::system(UserNameLabel->titleLabel()->font().pointSize - 3));
  // Shows the stored user name, or nothing when none is stored.
  EmailLabel->setText(userDefaults().stringForKey(SessionKey::userName).value_or(""));
  addSubview(EmailLabel);
}

int SidebarView::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(TitleArray.size()); }

std::shared_ptr<kit::TableViewCell> SidebarView::cellForRowAtIndexPath(kit::TableView& table,
                                                                       const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SidemenuuTableViewCell>(
      table.dequeueReusableCell(SidemenuuTableViewCell::cellIdentifier, indexPath));
  // A dequeued cell of another class yields no cell.
  if (!cell) return nullptr;
  const auto row = static_cast<size_t>(indexPath.row);
  // Rows past the arrays get no text and no image; make fills both arrays with five entries.
  cell->Namelabel->setText(row < TitleArray.size() ? TitleArray[row] : "");
  cell->Namelabel->setTextColor(kit::Color::darkGray());
  cell->imageview->setImage(row < ImageArray.size() ? ImageArray[row] : nullptr);
  cell->setBackgroundColor(kit::Color::clear());
  cell->setSelectionStyle(kit::TableViewCellSelectionStyle::none);
  return cell;
}

void SidebarView::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  // The row stays selected: the menu closes on every item anyway.
  if (auto d = delegate.lock()) d->sidebarDidSelect(sidebarItemForRow(indexPath.row));
}

std::optional<double> SidebarView::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return rowHeight();
}

void SidebarView::UserNameAction() {
  if (auto d = delegate.lock()) d->sidebarDidTapProfile();
}

void SidebarView::touchesBegan(kit::Point point) {
  // Only a hit on the image view itself counts, not a view inside it or anywhere else on the
  // panel.
  if (!userImageView || hitTest(point) != userImageView) return;
  if (auto d = delegate.lock()) d->sidebarDidTapProfile();
}
