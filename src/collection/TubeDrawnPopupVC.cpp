#include "collection/TubeDrawnPopupVC.h"

#include <algorithm>
#include <initializer_list>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "model/SharedState.h"
#include "net/ServerRequest.h"
#include "ui/LayerProperties.h"
#include "ui/PopUpAppearance.h"
#include "ui/TargetAction.h"
#include "ui/ToastAndOverlay.h"
#include "ui/ViewSetup.h"

namespace {

constexpr double kMargin = 20;
constexpr double kButtonHeight = 44;
constexpr int kSelectAllSection = 0;
constexpr int kTubeSection = 1;

std::shared_ptr<kit::Button> makeButton(const std::string& title, kit::Color background) {
  auto button = kit::View::make<kit::Button>(kit::ButtonType::system);
  button->setTitle(title, kit::ControlState::normal);
  button->setTitleColor(kit::Color::white(), kit::ControlState::normal);
  button->setBackgroundColor(std::move(background));
  return button;
}

// The card in the middle of the dim: a title, the list and the two buttons.
class TubePopUpView : public kit::View {
 public:
  explicit TubePopUpView(std::weak_ptr<TubeDrawnPopupVC> owner) : owner_(std::move(owner)) {}
  const char* className() const override { return "TubeDrawnPopup"; }

  void layoutSubviews() override {
    auto owner = owner_.lock();
    if (!owner || !owner->viewSelectLabour) return;
    auto& o = *owner;
    const double width = bounds().width() - 2 * kMargin;
    const double height = std::min(bounds().height() - 160, 520.0);
    o.viewSelectLabour->setFrame({kMargin, (bounds().height() - height) / 2, width, height});
    o.TBLSelectLabourList->setFrame({0, 50, width, height - 50 - kButtonHeight - 2 * kMargin});
    const double buttonWidth = (width - 3 * kMargin) / 2;
    const double y = height - kButtonHeight - kMargin;
    o.btnCancel->setFrame({kMargin, y, buttonWidth, kButtonHeight});
    o.btnSubmit->setFrame({2 * kMargin + buttonWidth, y, buttonWidth, kButtonHeight});
  }

 private:
  std::weak_ptr<TubeDrawnPopupVC> owner_;
};

}  // namespace

// ---- Layout: what the storyboard scene holds and connects

void TubeDrawnPopupVC::loadView() {
  auto root = std::make_shared<TubePopUpView>(sharedAs<TubeDrawnPopupVC>());
  root->setFrame(kit::Screen::bounds());
  root->setAutoresizingMask(kit::flexibleWidth | kit::flexibleHeight);
  viewSelectLabour = kit::View::make();
  viewSelectLabour->setBackgroundColor(kit::Color::white());
  setCornerRadius(*viewSelectLabour, 10);
  viewSelectLabour->setClipsToBounds(true);
  root->addSubview(viewSelectLabour);

  auto title = kit::View::make<kit::Label>(kit::Rect{kMargin, 12, kit::Screen::width - 4 * kMargin, 28});
  title->setText("Select Tubes Drawn");
  title->setFont(kit::Font::boldSystem(17));
  const double cardWidth = kit::Screen::width - 2 * kMargin;
  TBLSelectLabourList = kit::View::make<kit::TableView>();
  TBLSelectLabourList->setSeparatorStyle(kit::TableViewCellSeparatorStyle::none);
  TBLSelectLabourList->registerCell(SelectTubeCell::reuseIdentifier,
                                    [cardWidth] { return std::make_shared<SelectTubeCell>(cardWidth); });
  TBLSelectLabourList->setDataSource(sharedAs<kit::TableViewDataSource>());
  TBLSelectLabourList->setDelegate(sharedAs<kit::TableViewDelegate>());
  btnCancel = makeButton("Cancel", kit::Color::gray());
  btnSubmit = makeButton("Submit", kit::Color::rgb(20, 133, 201));
  for (const std::shared_ptr<kit::View>& part : std::initializer_list<std::shared_ptr<kit::View>>{
           title, TBLSelectLabourList, btnCancel, btnSubmit}) {
    viewSelectLabour->addSubview(part);
  }
  for (auto* button : {btnCancel.get(), btnSubmit.get()}) dropShadow(*button, true);
  btnSubmit->addTarget(weak_from_this(), "btnSubmitAction:", targetAction(*this, &TubeDrawnPopupVC::btnSubmitAction),
                       kit::ControlEvent::touchUpInside);
  btnCancel->addTarget(weak_from_this(), "btnCancelAction:", targetAction(*this, &TubeDrawnPopupVC::btnCancelAction),
                       kit::ControlEvent::touchUpInside);
  setView(root);
}

void TubeDrawnPopupVC::viewDidLoad() {
  selectedTubes.clear();
  if (!client_ID.empty()) requestTubeList(client_ID);
  dimPopUpBackground(*view());
  showPopUpAnimated(*this);
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

// ---- The tube kinds

void TubeDrawnPopupVC::requestTubeList(const std::string& clientId) {
  sendFormRequest(*this, "getpatientsdata", {{"client_id", clientId}},
                  [self = sharedAs<TubeDrawnPopupVC>()](const ServerReply& reply) { self->applyTubeList(reply); });
}

void TubeDrawnPopupVC::applyTubeList(const ServerReply& reply) {
  progressOverlay::stop();
  if (!reply.isOK()) return;
  selectedTubes.clear();
  tubeList_Array = tubeKindsOf(reply);
  TBLSelectLabourList->reloadData();
}

// ---- The list

int TubeDrawnPopupVC::numberOfSectionsInTableView(kit::TableView&) { return 2; }

int TubeDrawnPopupVC::numberOfRowsInSection(kit::TableView&, int section) {
  return section == kSelectAllSection ? 1 : static_cast<int>(tubeList_Array.size());
}

std::optional<double> TubeDrawnPopupVC::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return SelectTubeCell::height;
}

std::shared_ptr<kit::TableViewCell> TubeDrawnPopupVC::cellForRowAtIndexPath(kit::TableView& table,
                                                                         const kit::IndexPath& path) {
  auto cell = std::static_pointer_cast<SelectTubeCell>(table.dequeueReusableCell(SelectTubeCell::reuseIdentifier, path));
  cell->lblTitle->setTextAlignment(kit::TextAlignment::left);
  if (path.section == kSelectAllSection) {
    cell->lblTitle->setText("SelectAll");
    cell->txtCount->setHidden(true);
    cell->txtCount->setTag(0);
    if (!tubeList_Array.empty()) {
      cell->btnCheck->setImage(everyTubeTicked() ? checkedImage : uncheckedImage, kit::ControlState::normal);
    }
  } else if (path.row >= 0 && static_cast<size_t>(path.row) < tubeList_Array.size()) {
    const tubeDrawnModel& tube = *tubeList_Array[static_cast<size_t>(path.row)];
    cell->btnCheck->setImage(tube.isCheck ? checkedImage : uncheckedImage, kit::ControlState::normal);
    cell->lblTitle->setText(tube.tubeName.value_or(""));
    cell->txtCount->setHidden(false);
    cell->txtCount->setText(tube.tubeCount.value_or(""));
    cell->txtCount->setTag(path.row);
    cell->txtCount->setDelegate(sharedAs<kit::TextFieldDelegate>());
  }
  cell->btnCheck->addTarget(weak_from_this(), "btnSelectMember:", targetAction(*this, &TubeDrawnPopupVC::btnSelectMember),
                            kit::ControlEvent::touchUpInside);
  return cell;
}

bool TubeDrawnPopupVC::everyTubeTicked() const { return selectedTubes.size() == tubeList_Array.size(); }

void TubeDrawnPopupVC::showSelectAllTick() {
  auto cell = std::dynamic_pointer_cast<SelectTubeCell>(
      TBLSelectLabourList->cellForRowAtIndexPath(kit::IndexPath::forRow(0, kSelectAllSection)));
  if (cell) cell->btnCheck->setImage(everyTubeTicked() ? checkedImage : uncheckedImage, kit::ControlState::normal);
}

void TubeDrawnPopupVC::btnSelectMember(kit::Control& sender) {
  auto path = TBLSelectLabourList->indexPathForRowAtPoint(sender.convertPoint(kit::Point{0, 0}, TBLSelectLabourList.get()));
  if (!path) return;
  if (path->section == kSelectAllSection) {
    for (const auto& tube : tubeList_Array) {
      if (tube->isCheck) {
        tube->isCheck = false;
        selectedTubes.erase(std::remove(selectedTubes.begin(), selectedTubes.end(), tube), selectedTubes.end());
      } else {
        tube->isCheck = true;
        selectedTubes.push_back(tube);
      }
    }
    TBLSelectLabourList->reloadData();
    return;
  }
  if (path->row < 0 || static_cast<size_t>(path->row) >= tubeList_Array.size()) return;
  const auto& tube = tubeList_Array[static_cast<size_t>(path->row)];
  auto cell = std::dynamic_pointer_cast<SelectTubeCell>(TBLSelectLabourList->cellForRowAtIndexPath(*path));
  auto tick = cell ? std::dynamic_pointer_cast<kit::Button>(cell->viewWithTag(SelectTubeCell::checkTag)) : nullptr;
  if (tube->isCheck) {
    if (tick) tick->setImage(uncheckedImage, kit::ControlState::normal);
    tube->isCheck = false;
    // Tubes are told apart by their id, so every entry of this kind leaves.
    std::erase_if(selectedTubes, [&](const auto& chosen) { return chosen->testtubeId == tube->testtubeId; });
  } else {
    if (tick) tick->setImage(checkedImage, kit::ControlState::normal);
    if (cell) tube->tubeCount = cell->txtCount->text();
    tube->isCheck = true;
    selectedTubes.push_back(tube);
  }
  showSelectAllTick();
}

void TubeDrawnPopupVC::textFieldDidEndEditing(kit::TextField& field) {
  const int index = field.tag();
  if (index < 0 || static_cast<size_t>(index) >= tubeList_Array.size()) return;
  tubeList_Array[static_cast<size_t>(index)]->tubeCount = field.text().empty() ? "1" : field.text();
}

// ---- Submit and Cancel

void TubeDrawnPopupVC::btnSubmitAction() {
  if (!tubeList_Array.empty()) {
    kit::NotificationCenter::defaultCenter().post("NotificationSelectedTube", TubeList(selectedTubes));
  }
  closePopUpAnimated(*this);
}

void TubeDrawnPopupVC::btnCancelAction() { closePopUpAnimated(*this); }
