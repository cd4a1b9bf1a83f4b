// The dashboard's table: what each client-stop row shows, and the swipe actions of a row.

#include "dashboard/DashboardRows.h"
#include "dashboard/HomeCell.h"
#include "dashboard/HomeVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/Image.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "ui/Wiring.h"

namespace {

// Corner radius half the view's height makes a circle; for example, 13 on a 26-point bubble.
void round(kit::View& view, double radius) { view.layer().cornerRadius = radius; }

// What a swipe action keeps of its row from the moment the actions were built.
struct KeptRow {
  std::string status;
  std::optional<std::string> clientId;
  std::string clientName;
};

}  // namespace

std::shared_ptr<kit::TableViewCell> HomeVC::cellForRowAtIndexPath(kit::TableView& table,
                                                                  const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<HomeCell>(table.dequeueReusableCell(HomeCell::reuseIdentifier, indexPath));
  // A dequeued cell that is not a HomeCell is replaced by an empty plain cell.
  if (!cell) return std::make_shared<kit::TableViewCell>();
  configure(*cell, indexPath.row);
  return cell;
}

void HomeVC::configure(HomeCell& cell, int index) {
  // An index with no row configures from an empty JsonValue, giving "" texts, zero numbers and
  // false flags. Every part is still overwritten, so nothing of the cell's previous row stays.
  DashboardRow row(rowAt(index).value_or(JsonValue()));

  cell.lblName->setText(row.text("client_name"));
  cell.lblMiles->setText(row.text("distance"));  // shown as sent, unit and all
  cell.lblAddressText->setText(row.text("address"));

  // statusCode is one value for the whole screen, and each configure overwrites it. The swipe
  // handlers set it again from their own row before acting.
  statusCode = row.text("status");
  cell.collectedOrder = row.number("Total_collected");
  cell.TotalOrder = row.number("Total_Orders");

  std::string serviceHub = row.text("servicehub_name");
  cell.lblServiceHub->setHidden(serviceHub.empty());
  cell.lblServiceHub->setText(serviceHub);

  cell.btnContactAction->setTag(index);
  // The tag carries the row index to the shared action, which reads the row back with rowAt.
  wire(*cell.btnContactAction, *this, &HomeVC::ContactButtonActionWithSender);
  round(*cell.viewStatuss, 6);
  round(*cell.viewCollected, cell.viewCollected->frame().height() / 2);
  round(*cell.viewTotalOrder, cell.viewTotalOrder->frame().height() / 2);

  cell.btnClientTransfer->setTag(index);
  wire(*cell.btnClientTransfer, *this, &HomeVC::clientTrnsferClickedWithSender);
  const bool transfer = row.flag("clienttransfer");
  cell.btnClientTransfer->setHidden(!transfer);
  cell.imgClientTransfer->setHidden(!transfer);

  cell.imageTime->setHidden(!row.flag("drawtimepicture"));
  cell.imgWarningStatus->setHidden(!row.flag("warningstatus"));
  const bool clientType = row.flag("client_type_status");
  cell.viewClientStatusType->setHidden(!clientType);
  if (clientType) round(*cell.viewClientStatusType, 6);

  // A zero count hides its bubble and clears the text. For example, Total_collected 3 shows "3",
  // and 2.5 shows countText's decimal form.
  cell.viewCollected->setHidden(cell.collectedOrder == 0);
  cell.lblCollectedCount->setText(cell.collectedOrder == 0 ? std::string() : countText(cell.collectedOrder));
  cell.viewTotalOrder->setHidden(cell.TotalOrder == 0);
  cell.lblTotalOrderCount->setText(cell.TotalOrder == 0 ? std::string() : countText(cell.TotalOrder));

  kit::console("here is the status code : " + statusCode);

  cell.lblStatuss->setText(row.text("statusname"));  // the status words always come from the server
  const DashboardRowLook look = dashboardRowLook(statusCode);
  cell.viewStatuss->setBackgroundColor(look.badge);
  cell.btnStatusChanged->setHidden(!look.statusButtonShown);
  // The image is set even when the button is hidden, so a reused cell never keeps the previous
  // row's image.
  cell.btnStatusChanged->setImage(kit::Image::named(look.statusButtonImage), kit::ControlState::normal);
  cell.btnDropOFF->setHidden(!look.dropOffShown);
  cell.btnDropOFF->setTag(index);
  wire(*cell.btnDropOFF, *this, &HomeVC::btnDropOffActionWithSender);

  cell.btnStatusChanged->setTag(index);
  wire(*cell.btnStatusChanged, *this, &HomeVC::EnRouteActionWithSender);

  round(*cell.viewOrder, 10);
  auto& card = cell.viewOrder->layer();
  card.shadowColor = kit::Color::darkGray();
  // With zero offset and radius 2, the full-opacity shadow falls evenly on all sides of the card.
  card.shadowOpacity = 1.0;
  card.shadowOffset = kit::Size{0, 0};
  card.shadowRadius = 2;

  // The last row draws no separator; a reused cell gets the ordinary one back.
  const bool last = index == static_cast<int>(dataArray.size()) - 1;
  cell.setSeparatorInset(last ? kit::EdgeInsets{0, cell.frame().width(), 0, 0} : kit::EdgeInsets{0, 16, 0, 0});
  cell.setSelectionStyle(kit::TableViewCellSelectionStyle::none);
}

// ---- Swipe actions

std::shared_ptr<kit::SwipeActionsConfiguration> HomeVC::leadingSwipeActionsConfigurationForRowAtIndexPath(
    kit::TableView&, const kit::IndexPath& indexPath) {
  auto found = rowAt(indexPath.row);
  if (!found) return nullptr;
  // techID is refreshed from the stored value each time leading actions are built, and is kept
  // unchanged when nothing is stored.
  if (auto technicianId = userDefaults().stringForKey(SessionKey::techUserId)) techID = *technicianId;

  DashboardRow row(*found);
  KeptRow kept{row.text("status"), row.optionalText("client_id"), row.text("client_name")};
  const LeadingSwipeAction kind = leadingSwipeAction(kept.status);
  // A nullptr configuration gives the row no leading action.
  if (kind == LeadingSwipeAction::none) return nullptr;

  // The handler acts on the row it was built for. The service-hub client is taken when the
  // action is tapped, not here: building another row's actions must not change the client of a
  // road already under way.
  auto weak = weakSelf(*this);
  auto handler = [weak, kept](kit::ContextualAction&, kit::View&, kit::ContextualAction::Completion completion) {
    auto self = weak.lock();
    if (!self) return;
    self->statusCode = kept.status;
    // A row without a client id stores "" as the client id instead of removing the stored key.
    self->Client_ID = kept.clientId.value_or("");
    userDefaults().setString(SessionKey::clientId, self->Client_ID);
    // This re-derives the action from the kept status, so it always agrees with the action's
    // title.
    if (leadingSwipeAction(kept.status) == LeadingSwipeAction::accept) {
      self->openStatusPopUp(PopUpKind::acceptClient, self->Client_ID);
    } else {
      self->selectedClientId = kept.clientId.value_or("");
      self->startServiceHubRoad(kept.clientName);
    }
    // Reporting true lets the table close the swipe once the action has run.
    if (completion) completion(true);
  };
  std::shared_ptr<kit::ContextualAction> action;
  if (kind == LeadingSwipeAction::accept) {
    action = kit::ContextualAction::make(kit::ContextualActionStyle::normal, "Accept", handler);
    action->setBackgroundColor(kit::Color::green());
  } else {
    action = kit::ContextualAction::make(kit::ContextualActionStyle::normal, "Service Hub", handler);
    action->setBackgroundColor(serviceHubActionColor());
  }
  return kit::SwipeActionsConfiguration::make({action});
}

std::shared_ptr<kit::SwipeActionsConfiguration> HomeVC::trailingSwipeActionsConfigurationForRowAtIndexPath(
    kit::TableView&, const kit::IndexPath& indexPath) {
  auto weak = weakSelf(*this);
  const int index = indexPath.row;
  // Unlike the leading action, only the index is kept, and the row is read when tapped. If no row
  // is at that index by then, the swipe reports false and nothing opens.
  auto action = kit::ContextualAction::make(
      kit::ContextualActionStyle::normal, "Reject",
      [weak, index](kit::ContextualAction&, kit::View&, kit::ContextualAction::Completion completion) {
        auto self = weak.lock();
        auto found = self ? self->rowAt(index) : std::nullopt;
        if (!found) {
          if (completion) completion(false);
          return;
        }
        DashboardRow row(*found);
        self->statusCode = row.text("status");
        self->Client_ID = row.text("client_id");
        userDefaults().setString(SessionKey::clientId, self->Client_ID);
        self->openStatusPopUp(PopUpKind::rejectClient, self->Client_ID);
        if (completion) completion(true);
      });
  action->setBackgroundColor(kit::Color::red());
  return kit::SwipeActionsConfiguration::make({action});
}
