/*
 * Lists the clients whose orders the technician has collected. loadView builds the table and an
 * empty-state label, and viewDidLoad sends "Allcollectedorder" with the stored tech id. An "OK"
 * reply replaces dataArray, which every table method and button action reads by row index through
 * rowOf. Each cell's call button carries its row index as its tag, so dialling and row selection
 * find the same row again. Selecting a row opens "ClientVC", but only when that screen takes its
 * inputs through CollectedClientInputs.
 */
#include "collection/CollectedVC.h"

#include "collection/CollectedClientInputs.h"
#include "collection/collectedCell.h"
#include "kit/foundation/CompilerWarnings.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/PercentEncoding.h"
#include "kit/foundation/URL.h"
#include "kit/ui/Font.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Storyboard.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/JsonValue.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

constexpr double kToast = 0.8;
constexpr const char* kNoClients = "No Clients Found";

// Bounds-checked access to one reply row. A negative index, an index at or past the end, or a
// dataArray that is not an array all give an empty JsonValue. Cells and actions then fall back to
// "" or return early instead of reading out of range.
JsonValue rowOf(const nlohmann::json& rows, int index) {
  if (index < 0 || !rows.is_array() || static_cast<size_t>(index) >= rows.size()) return JsonValue();
  return JsonValue(&rows[static_cast<size_t>(index)]);
}

// A count badge: hidden at 0, else the count's decimal text.
void showCount(kit::View& badge, kit::Label& label, const JsonValue& count) {
  // Half the height rounds the badge into a pill or a circle.
  badge.layer().cornerRadius = badge.frame().height() / 2;
  const std::optional<double> value = count.number();
  // An absent count hides the badge just like a zero. For example, "Total_Orders": 3 shows the
  // badge with "3", while 0 or no key hides it and leaves the label's old text unseen.
  badge.setHidden(value.value_or(0) == 0);
  if (value && *value != 0) label.setText(count.numberText().value_or(""));
}

}  // namespace

void CollectedVC::loadView() {
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::systemGroupedBackground());
  setView(root);
  // The table starts under the status and navigation bars and fills the rest of the screen.
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;
  tblCollected =
      kit::View::make<kit::TableView>(kit::Rect{0, top, kit::Screen::width, kit::Screen::bounds().height() - top});
  tblCollected->setAutoresizingMask(kit::flexibleWidth | kit::flexibleHeight);
  tblCollected->setBackgroundColor(kit::Color::clear());
  tblCollected->registerClass<collectedCell>(collectedCell::reuseIdentifier);
  lblNodataCollected =
      makeLabel({20, top + 40, kit::Screen::width - 40, 24}, kit::Font::system(16), kit::Color::darkGray());
  lblNodataCollected->setTextAlignment(kit::TextAlignment::center);
  root->addSubview(tblCollected);
  root->addSubview(lblNodataCollected);
}

void CollectedVC::viewDidLoad() {
  SideMenuViewController::viewDidLoad();
  KIT_LITERAL_ASSIGNMENT_BEGIN
  menuHomeFromCollected = kMenuFlagRaised;
  menuCollectedFromCollected = kMenuFlagRaised;
  KIT_LITERAL_ASSIGNMENT_END
  tblCollected->reloadData();
  tblCollected->setDataSource(sharedAs<kit::TableViewDataSource>());
  tblCollected->setDelegate(sharedAs<kit::TableViewDelegate>());
  requestCollectedOrders();
}

void CollectedVC::requestCollectedOrders() {
  // A reply that cannot be read leaves dataArray as it was and only shows the empty-state text.
  sendFormRequest(
      *this, "Allcollectedorder", {{"tech_id", storedTechId()}},
      [self = sharedAs<CollectedVC>()](const ServerReply& reply) { self->applyCollectedOrders(reply); },
      {.onUnreadableReply = [self = sharedAs<CollectedVC>()] { self->lblNodataCollected->setText(kNoClients); }});
}

void CollectedVC::applyCollectedOrders(const ServerReply& reply) {
  progressOverlay::stop();
  const std::string message = reply.message().value_or("");
  // A reply without a message has nothing to say: no empty toast.
  auto tell = [this, &message] {
    if (!message.empty()) showToast(view(), message, kToast);
  };
  tell();
  if (reply.isOK()) {
    lblNodataCollected->setText("");
    // On "OK" the rows come from "Client_Details". Without that list, dataArray becomes an empty
    // array, so the table shows no rows and the empty-state label stays blank.
    const nlohmann::json* rows = reply.list("Client_Details");
    dataArray = rows ? *rows : nlohmann::json::array();
    tblCollected->reloadData();
    return;
  }
  // On any other status the previous rows stay in dataArray and the table is not reloaded; only
  // the label changes.
  lblNodataCollected->setText(kNoClients);
  tell();
}

// ---- The list

int CollectedVC::numberOfSectionsInTableView(kit::TableView&) { return 1; }

int CollectedVC::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(dataArray.size()); }

std::optional<double> CollectedVC::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return collectedCell::height;
}

std::shared_ptr<kit::TableViewCell> CollectedVC::cellForRowAtIndexPath(kit::TableView& table,
                                                                       const kit::IndexPath& path) {
  auto cell = std::static_pointer_cast<collectedCell>(table.dequeueReusableCell(collectedCell::reuseIdentifier, path));
  const JsonValue row = rowOf(dataArray, path.row);
  cell->lblName->setText(row["client_name"].text().value_or(""));
  cell->lblMiles->setText(row["distance"].text().value_or(""));
  cell->lblAddress->setText(row["address"].text().value_or(""));
  cell->lblStatus->setText(row["statusname"].text().value_or(""));
  // The tag is the row index, the only link ContactButtonActionWithSender has back to the row's
  // data.
  cell->btnContact->setTag(path.row);
  wire(*cell->btnContact, *this, &CollectedVC::ContactButtonActionWithSender);
  auto& card = cell->viewCollected->layer();
  card.cornerRadius = 10;
  card.shadowColor = kit::Color::darkGray();
  card.shadowOpacity = 1;
  card.shadowOffset = kit::Size{0, 0};
  card.shadowRadius = 2;
  cell->collectedOrder = row["Total_collected"].number();
  cell->TotalOrder = row["Total_Orders"].number();
  showCount(*cell->viewTotalCollected, *cell->lblTotalCollected, row["Total_collected"]);
  showCount(*cell->viewTotalOrder, *cell->lblTotalOrders, row["Total_Orders"]);
  // The last row's separator is inset by the cell's full width, which pushes it out of sight. With
  // 5 rows only row 4 gets that; the others get an inset of 16.
  const bool last = path.row == static_cast<int>(dataArray.size()) - 1;
  cell->setSeparatorInset(last ? kit::EdgeInsets{0, cell->bounds().width(), 0, 0} : kit::EdgeInsets{0, 16, 0, 0});
  cell->setSelectionStyle(kit::TableViewCellSelectionStyle::none);
  return cell;
}

void CollectedVC::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
  openCollectedClient(path.row);
}

// ---- A row's client

void CollectedVC::ContactButtonActionWithSender(kit::Control& sender) {
  // The tag set in cellForRowAtIndexPath picks the row; a tag with no matching row in the current
  // dataArray does nothing.
  const JsonValue row = rowOf(dataArray, sender.tag());
  if (!row.exists()) return;
  selectedcollectedContact = sender.tag();
  phoneNumberss = row["client_phone"].text().value_or("");
  // The number is encoded into the link, so whatever the server stored stays one phone number.
  auto url = kit::URL::fromString("tel://" + kit::percentEncode(phoneNumberss, kit::UrlCharacters::unreserved));
  if (!url) return;
  // A device that cannot dial only logs a console line; the stored index and number stay set.
  if (application.canOpenURL(url->string())) {
    application.openURL(url->string());
  } else {
    kit::console("contact pad Not Open");
  }
}

void CollectedVC::openCollectedClient(int index) {
  const JsonValue row = rowOf(dataArray, index);
  if (!row.exists() || !storyboard()) return;
  auto client = storyboard()->instantiate("ClientVC");
  // Any class instantiated under "ClientVC" that does not take CollectedClientInputs is dropped
  // without being shown.
  auto inputs = std::dynamic_pointer_cast<CollectedClientInputs>(client);
  if (!inputs) return;
  // The client screen gets only the row's phone and client id as text, "" for a missing key.
  inputs->takeCollectedClient(row["client_phone"].text().value_or(""), row["client_id"].text().value_or(""));
  if (auto navigation = navigationController()) navigation->pushViewController(client, true);
}

void CollectedVC::btnMenuAction() { openSideMenu(kit::Color::white()); }
