/*
 * Builds and drives the shared picker. A registered nib builder creates the root, the card and its
 * controls in code, wires the three buttons, and makes three constraints whose constants the
 * root's layout reads on each pass. shared() makes the one instance on first use and registers a
 * reset that takes its root off the window and drops it. showDetailsPopup writes the mode into
 * texts, visibility and constraints, then puts the root on the key window and lays it out at once.
 * Cancel clears lists and notes before removing the root, while submit only forwards the notes to
 * the delegate.
 */
#include "ui/CustomDetailsView.h"

#include <algorithm>
#include <utility>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/Font.h"
#include "kit/ui/Nib.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "model/NotificationNames.h"
#include "model/SharedInstances.h"
#include "model/SharedState.h"
#include "ui/Controls.h"
#include "ui/Palette.h"
#include "ui/Wiring.h"

namespace {

// The picker's root: the dim over the whole screen with the card in the middle. The card's
// height and the heights inside it follow the three constraints, read at every layout.
class PickerRootView : public kit::View {
 public:
  // The root holds its owner weakly, while the owner holds the root strongly as parentView, so the
  // pair forms no cycle.
  PickerRootView(std::weak_ptr<CustomDetailsView> owner) : owner_(std::move(owner)) {}
  const char* className() const override { return "CustomDetailsViewRoot"; }

  void layoutSubviews() override {
    auto owner = owner_.lock();
    // With no owner, or before the card is connected, there is nothing to place.
    if (!owner || !owner->viewMain) return;
    const auto& bounds = this->bounds();
    // The card is 40 narrower than the root but at most 335 wide: 335 on a 375-wide root, 280 on a
    // 320-wide one. It is centred both ways.
    const double cardWidth = std::min(bounds.width() - 40, 335.0);
    // Without the constraint, the service-hub height of 288 is used.
    const double cardHeight = owner->heightMainView ? owner->heightMainView->constant() : 288;
    owner->viewMain->setFrame(
        {(bounds.width() - cardWidth) / 2, (bounds.height() - cardHeight) / 2, cardWidth, cardHeight});

    // Contents sit inside 16-point margins; for example, a 335-wide card gives 303 of inner width.
    const double inner = cardWidth - 32;
    double y = 16;
    if (owner->lblTitle) owner->lblTitle->setFrame({16, y, inner, 24});
    y += 32;
    if (owner->titleHeader) owner->titleHeader->setFrame({16, y, inner, 64});
    y += 72;
    // The hub label's row: its constant is the label's height in service-hub mode; in transfer
    // mode it is negative and pulls the selection button up over the hidden label.
    const double hubRow = owner->servHttlHeighr ? owner->servHttlHeighr->constant() : 18;
    if (owner->lblserviceHub) owner->lblserviceHub->setFrame({16, y, inner, std::max(hubRow, 0.0)});
    // The hub row starts at y 120. The selection button then lands at 120 + 18 + 8 = 146 in hub
    // mode and at 120 - 10 + 8 = 118 in transfer mode.
    y += hubRow + 8;
    if (owner->btnSelection) owner->btnSelection->setFrame({16, y, inner, 40});
    y += 48;
    // In transfer mode the notes start at 118 + 48 = 166 and are 65 high. In hub mode the constant
    // is 0, so they take no room.
    const double notes = owner->txtViewHeight ? owner->txtViewHeight->constant() : 0;
    if (owner->txtNotes) owner->txtNotes->setFrame({16, y, inner, notes});
    // The buttons pin 56 above the card's bottom: y 232 in hub mode, 276 in transfer mode. They
    // split the inner width around a 16-point gap, so (303 - 16) / 2 = 143.5 each.
    const double buttonY = cardHeight - 56;
    const double buttonWidth = (inner - 16) / 2;
    if (owner->btnCancel) owner->btnCancel->setFrame({16, buttonY, buttonWidth, 40});
    if (owner->btnSubmit) owner->btnSubmit->setFrame({32 + buttonWidth, buttonY, buttonWidth, 40});
  }

 private:
  std::weak_ptr<CustomDetailsView> owner_;
};

// Registered as the nib's builder. It fills every outlet of `owner`, wires the actions to it, and
// returns the root as the only top-level view.
kit::Nib::Views buildPickerLayout(CustomDetailsView& owner) {
  auto root = std::make_shared<PickerRootView>(weakSelf(owner));
  owner.parentView = root;

  owner.viewMain = kit::View::make();
  owner.viewMain->setBackgroundColor(kit::Color::white());
  owner.viewMain->layer().cornerRadius = 12;
  // Clipping lets the 12-point corner radius round the white fill and cut the contents at the
  // corners.
  owner.viewMain->setClipsToBounds(true);
  root->addSubview(owner.viewMain);

  owner.lblTitle = kit::View::make<kit::Label>();
  owner.lblTitle->setFont(kit::Font::boldSystem(18));
  owner.lblTitle->setTextAlignment(kit::TextAlignment::center);

  owner.titleHeader = kit::View::make<kit::Label>();
  owner.titleHeader->setNumberOfLines(0);
  owner.titleHeader->setFont(kit::Font::system(14));
  owner.titleHeader->setTextAlignment(kit::TextAlignment::center);

  owner.lblserviceHub = kit::View::make<kit::Label>();
  owner.lblserviceHub->setText("Service Hub");
  owner.lblserviceHub->setFont(kit::Font::system(13));
  owner.lblserviceHub->setTextColor(kit::Color::darkGray());

  owner.btnSelection = kit::View::make<kit::Button>(kit::ButtonType::system);
  owner.btnSelection->setTitleColor(kit::Color::black(), kit::ControlState::normal);
  owner.btnSelection->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::left);
  owner.btnSelection->layer().cornerRadius = 6;
  owner.btnSelection->layer().borderWidth = 1;
  owner.btnSelection->layer().borderColor = kit::Color::lightGray();
  // The title keeps clear of the border, as a text field's text does.
  owner.btnSelection->setContentEdgeInsets(kit::EdgeInsets{0, 10, 0, 10});

  owner.txtNotes = kit::View::make<kit::TextView>();
  owner.txtNotes->layer().cornerRadius = 6;
  owner.txtNotes->layer().borderWidth = 1;
  owner.txtNotes->layer().borderColor = kit::Color::lightGray();

  owner.btnCancel = makeButton("Cancel", kit::Color::gray());
  owner.btnSubmit = makeConfirmButton("Submit", Palette::brandBlue());
  owner.btnCancel->layer().cornerRadius = 8;
  owner.btnSubmit->layer().cornerRadius = 8;

  // Every control goes inside the card, so they move with it when layoutSubviews centres the card.
  for (const std::shared_ptr<kit::View>& view : std::initializer_list<std::shared_ptr<kit::View>>{
           owner.lblTitle, owner.titleHeader, owner.lblserviceHub, owner.btnSelection, owner.txtNotes, owner.btnCancel,
           owner.btnSubmit}) {
    owner.viewMain->addSubview(view);
  }

  // The starting constants are the service-hub values; showDetailsPopup rewrites all three each
  // time it runs.
  owner.heightMainView = std::make_shared<kit::LayoutConstraint>(288, "heightMainView");
  owner.servHttlHeighr = std::make_shared<kit::LayoutConstraint>(18, "servHttlHeighr");
  owner.txtViewHeight = std::make_shared<kit::LayoutConstraint>(0, "txtViewHeight");
  for (const auto& constraint : {owner.heightMainView, owner.servHttlHeighr, owner.txtViewHeight}) {
    // Each constraint is tied to the root, the view whose layoutSubviews reads their constants.
    constraint->setView(root);
  }

  // Cancel is routed through cancelClicked, which calls the overridable cancelDetailsPopup.
  wire(*owner.btnSelection, owner, &CustomDetailsView::btnSelectionAction);
  wire(*owner.btnSubmit, owner, &CustomDetailsView::submitClicked);
  wire(*owner.btnCancel, owner, &CustomDetailsView::cancelClicked);
  return {root};
}

}  // namespace

// Registers buildPickerLayout under nibName; loadFromNib calls this whenever that name is not yet
// registered.
void registerCustomDetailsViewNib() {
  kit::Nib::registerNib<CustomDetailsView>(CustomDetailsView::nibName,
                                           std::function<kit::Nib::Views(CustomDetailsView&)>(buildPickerLayout));
}

kit::Color CustomDetailsView::dimColor() { return kit::Color{0.106, 0.094, 0.133, 0.5, {}}; }

// The instance is built on the first call. The reset hook detaches the root from its window and
// releases the instance, so the next call builds a new one.
const std::shared_ptr<CustomDetailsView>& CustomDetailsView::shared() {
  static std::shared_ptr<CustomDetailsView> instance;
  if (!instance) {
    instance = initWithFrame(kit::Rect{});
    registerSharedInstanceReset("CustomDetailsView", [] {
      if (instance && instance->parentView) instance->parentView->removeFromSuperview();
      instance.reset();
    });
  }
  return instance;
}

CustomDetailsView::CustomDetailsView(Passkey, kit::Rect frame) : kit::View(frame) {}

// The Passkey keeps construction inside this class, so every instance has its nib loaded before it
// is returned.
std::shared_ptr<CustomDetailsView> CustomDetailsView::initWithFrame(kit::Rect frame) {
  auto view = std::make_shared<CustomDetailsView>(Passkey{}, frame);
  view->loadFromNib();
  return view;
}

void CustomDetailsView::loadFromNib() {
  // Registering on demand means the first instance does not depend on start-up code having
  // registered the nib.
  if (!kit::Nib::exists(nibName)) registerCustomDetailsViewNib();
  kit::Nib::named(nibName).instantiate(*this);
  // If the builder left no root, the frame, resizing and dim steps are skipped.
  if (!parentView) return;
  // The root fills the screen and resizes with it, so the dim covers everything and the card is
  // recentred in the new bounds.
  parentView->setFrame({0, 0, kit::Screen::width, kit::Screen::height});
  parentView->setAutoresizingMask(kit::flexibleWidth | kit::flexibleHeight);
  parentView->setBackgroundColor(dimColor());
}

void CustomDetailsView::showDetailsPopup(bool serviceHub) {
  const char* buttonTitle = serviceHub ? serviceHubButtonTitle : technicianButtonTitle;
  // Transfer mode shows 65 points of notes and hides the hub label; hub mode collapses the notes
  // to 0 and hides them.
  if (txtViewHeight) txtViewHeight->setConstant(serviceHub ? 0 : 65);
  if (txtNotes) txtNotes->setHidden(serviceHub);
  if (lblserviceHub) lblserviceHub->setHidden(!serviceHub);
  titleButton = buttonTitle;
  if (btnSelection) btnSelection->setTitle(std::string(buttonTitle), kit::ControlState::normal);
  if (lblTitle) lblTitle->setText(serviceHub ? serviceHubTitle : transferTitle);
  if (servHttlHeighr) servHttlHeighr->setConstant(serviceHub ? 18 : -10);
  if (heightMainView) heightMainView->setConstant(serviceHub ? 288 : 332);
  isServiceHub = serviceHub;

  auto window = kit::Application::shared().keyWindow();
  if (!window || !parentView) return;
  // On top of whatever the window shows, also when it was shown already.
  if (parentView->superview() == window) {
    window->bringSubviewToFront(*parentView);
  } else {
    window->addSubview(parentView);
  }
  // Layout runs now, so the card's frames already follow the new constants before the screen is
  // next drawn.
  parentView->layoutIfNeeded();
}

void CustomDetailsView::btnSelectionAction() {
  // With no delegate, a tap does nothing.
  if (delegate) delegate->selectFromList();
}

void CustomDetailsView::submitClicked() {
  if (!delegate) return;
  // The delegate may replace itself or the lists; keep it alive through the call.
  auto current = delegate;
  current->submitDetails(txtNotes ? txtNotes->text() : std::string());
}

void CustomDetailsView::cancelDetailsPopup() {
  // The lists are cleared before the delegate check, so even without a delegate the next opener
  // starts with empty lists.
  dataSource.clear();
  dataSourceID.clear();
  // Notes typed for a road that was cancelled must not travel with the next transfer.
  if (txtNotes) txtNotes->setText("");
  if (parentView) parentView->removeFromSuperview();
  // Without a delegate, no notification is posted and popUpArrived keeps its value.
  if (!delegate) return;
  kit::NotificationCenter::defaultCenter().post(NotificationName::pickerNotifiedCancel);
  popUpArrived = "";
}

void CustomDetailsView::emptyLists() {
  dataSource.clear();
  dataSourceID.clear();
}

void CustomDetailsView::fillWithTechnicians(const TechModel& model) {
  // Emptying first keeps names and ids the same length and order; for example, three technicians
  // give three names and three ids.
  emptyLists();
  for (const auto& tech : model.technicianlist) {
    dataSource.push_back(tech.techName);
    dataSourceID.push_back(tech.techId);
  }
}

// True only while the root is attached to some window; after cancel, or after the delegate removes
// it, this is false.
bool CustomDetailsView::isShown() const { return parentView && parentView->window() != nullptr; }
