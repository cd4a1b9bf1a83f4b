/*
 * Runs the tube picker pop-up. loadView builds the list and the card, popUpDidLoad clears the
 * choice and asks for the client's tube kinds, and applyTubeList fills tubeList_Array and reloads.
 * The list has one select-all row above a section of tubes. Ticks flip each record's isCheck, and
 * selectedTubes holds those same shared records. A count field's tag is its tube's index, so an
 * edited count lands on the record. Submit refuses while a count is malformed; otherwise it posts
 * selectedTubes and closes.
 */
#include "collection/TubeDrawnPopupVC.h"

#include <algorithm>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Screen.h"
#include "model/NotificationNames.h"
#include "model/SharedState.h"
#include "net/ServerRequest.h"
#include "ui/PopUpAppearance.h"
#include "ui/PopUpLayout.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

constexpr double kMargin = 20;
constexpr double kTitleHeight = 50;
constexpr int kSelectAllSection = 0;

// The card in the middle of the dim: a title, the list and the two buttons.
void layOutTubePicker(TubeDrawnPopupVC& o, kit::View& root) {
  // Until loadView has stored the card, there is nothing to place, so this pass is skipped.
  if (!o.viewSelectLabour) return;
  const double width = root.bounds().width() - 2 * kMargin;
  // The card is the root's height less 160, capped at 520: a root 800 high gives 520, and one 600
  // high gives 440.
  const double height = std::min(root.bounds().height() - 160, 520.0);
  // The list takes what the title, the button row and the two margins leave: a card 520 high gives
  // 430 less the button height.
  const double listHeight = height - kTitleHeight - kPopUpButtonHeight - 2 * kMargin;
  o.TBLSelectLabourList->setFrame({0, kTitleHeight, width, listHeight});
  PopUpColumn column(width, kTitleHeight + listHeight + kMargin, kMargin);
  column.buttonPair(*o.btnCancel, *o.btnSubmit);
  o.viewSelectLabour->setFrame(centredCard(root.bounds(), kMargin, width, height));
}

}  // namespace

// ---- Layout: what the storyboard scene holds and connects

void TubeDrawnPopupVC::loadView() {
  // Cells are built at the card's width (screen width less both margins), because SelectTubeCell
  // places its parts from the width it is given.
  const double cardWidth = kit::Screen::width - 2 * kMargin;
  TBLSelectLabourList = kit::View::make<kit::TableView>();
  TBLSelectLabourList->setSeparatorStyle(kit::TableViewCellSeparatorStyle::none);
  TBLSelectLabourList->registerCell(SelectTubeCell::reuseIdentifier,
                                    [cardWidth] { return std::make_shared<SelectTubeCell>(cardWidth); });
  TBLSelectLabourList->setDataSource(sharedAs<kit::TableViewDataSource>());
  TBLSelectLabourList->setDelegate(sharedAs<kit::TableViewDelegate>());
  auto parts = buildPopUp(
      {.className = "TubeDrawnPopup",
       .layOut = layOutTubePicker,
       .title =
           PopUpTitle{.text = "Select Tubes Drawn", .fontSize = 17, .centred = false, .frame = popUpTitleFrame(12)},
       .submit = &TubeDrawnPopupVC::btnSubmitAction,
       .finish = {.buttonCornerRadius = 0, .buttonShadows = true}},
      {TBLSelectLabourList});
  viewSelectLabour = parts.card;
  btnCancel = parts.cancel;
  btnSubmit = parts.submit;
}

void TubeDrawnPopupVC::popUpDidLoad() {
  selectedTubes.clear();
  // With no client id from the opener, no request goes out and the list stays empty.
  if (!client_ID.empty()) requestTubeList(client_ID);
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

// ---- The tube kinds

void TubeDrawnPopupVC::requestTubeList(const std::string& clientId) {
  sendFormRequest(*this, "getpatientsdata", {{"client_id", clientId}},
                  [self = sharedAs<TubeDrawnPopupVC>()](const ServerReply& reply) { self->applyTubeList(reply); });
}

void TubeDrawnPopupVC::applyTubeList(const ServerReply& reply) {
  // The overlay stops whatever the reply; a failed reply leaves the list and the choice as they
  // were.
  progressOverlay::stop();
  if (!reply.isOK()) return;
  // The choice refers to records of the list being replaced, so it is dropped along with that
  // list.
  selectedTubes.clear();
  tubeList_Array = tubeKindsOf(reply);
  TBLSelectLabourList->reloadData();
}

// ---- The list

int TubeDrawnPopupVC::numberOfSectionsInTableView(kit::TableView&) { return 2; }

int TubeDrawnPopupVC::numberOfRowsInSection(kit::TableView&, int section) {
  // The select-all section always has its one row, even before any tubes arrive.
  return section == kSelectAllSection ? 1 : static_cast<int>(tubeList_Array.size());
}

std::optional<double> TubeDrawnPopupVC::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return SelectTubeCell::height;
}

std::shared_ptr<kit::TableViewCell> TubeDrawnPopupVC::cellForRowAtIndexPath(kit::TableView& table,
                                                                            const kit::IndexPath& path) {
  auto cell =
      std::static_pointer_cast<SelectTubeCell>(table.dequeueReusableCell(SelectTubeCell::reuseIdentifier, path));
  cell->lblTitle->setTextAlignment(kit::TextAlignment::left);
  if (path.section == kSelectAllSection) {
    cell->lblTitle->setText("SelectAll");
    cell->txtCount->setHidden(true);
    cell->txtCount->setTag(0);
    // With no tubes, everyTubeTicked would be true (0 equals 0), so the select-all tick is left as
    // it is.
    if (!tubeList_Array.empty()) {
      cell->btnCheck->setImage(everyTubeTicked() ? checkedImage : uncheckedImage, kit::ControlState::normal);
    }
  } else if (path.row >= 0 && static_cast<size_t>(path.row) < tubeList_Array.size()) {
    const tubeDrawnModel& tube = *tubeList_Array[static_cast<size_t>(path.row)];
    cell->btnCheck->setImage(tube.isCheck ? checkedImage : uncheckedImage, kit::ControlState::normal);
    cell->lblTitle->setText(tube.tubeName.value_or(""));
    cell->txtCount->setHidden(false);
    cell->txtCount->setText(tube.tubeCount.value_or(""));
    // The tag is the tube's row, which textFieldDidEndEditing uses to find the record the field
    // belongs to.
    cell->txtCount->setTag(path.row);
    cell->txtCount->setDelegate(sharedAs<kit::TextFieldDelegate>());
  }
  // Both sections' ticks go to btnSelectMember, which tells them apart by where the button is.
  wire(*cell->btnCheck, *this, &TubeDrawnPopupVC::btnSelectMember);
  return cell;
}

// This compares counts only: 3 tubes with 3 entries in selectedTubes counts as all ticked.
bool TubeDrawnPopupVC::everyTubeTicked() const { return selectedTubes.size() == tubeList_Array.size(); }

void TubeDrawnPopupVC::showSelectAllTick() {
  auto cell = std::dynamic_pointer_cast<SelectTubeCell>(
      TBLSelectLabourList->cellForRowAtIndexPath(kit::IndexPath::forRow(0, kSelectAllSection)));
  if (cell) cell->btnCheck->setImage(everyTubeTicked() ? checkedImage : uncheckedImage, kit::ControlState::normal);
}

void TubeDrawnPopupVC::btnSelectMember(kit::Control& sender) {
  // The row comes from the button's origin, converted into the table's coordinates.
  auto path =
      TBLSelectLabourList->indexPathForRowAtPoint(sender.convertPoint(kit::Point{0, 0}, TBLSelectLabourList.get()));
  if (!path) return;
  if (path->section == kSelectAllSection) {
    // Each tube is flipped on its own: a ticked tube is unticked and leaves the choice, and an
    // unticked one is ticked and joins it.
    for (const auto& tube : tubeList_Array) {
      if (tube->isCheck) {
        tube->isCheck = false;
        selectedTubes.erase(std::remove(selectedTubes.begin(), selectedTubes.end(), tube), selectedTubes.end());
      } else {
        tube->isCheck = true;
        selectedTubes.push_back(tube);
      }
    }
    // A reload redraws every tick, the select-all row's included.
    TBLSelectLabourList->reloadData();
    return;
  }
  if (path->row < 0 || static_cast<size_t>(path->row) >= tubeList_Array.size()) return;
  const auto& tube = tubeList_Array[static_cast<size_t>(path->row)];
  // An off-screen row has no cell; then only the record and the choice change.
  auto cell = std::dynamic_pointer_cast<SelectTubeCell>(TBLSelectLabourList->cellForRowAtIndexPath(*path));
  auto tick = cell ? std::dynamic_pointer_cast<kit::Button>(cell->viewWithTag(SelectTubeCell::checkTag)) : nullptr;
  if (tube->isCheck) {
    if (tick) tick->setImage(uncheckedImage, kit::ControlState::normal);
    tube->isCheck = false;
    // Tubes are told apart by their id, so every entry of this kind leaves.
    std::erase_if(selectedTubes, [&](const auto& chosen) { return chosen->testtubeId == tube->testtubeId; });
  } else {
    if (tick) tick->setImage(checkedImage, kit::ControlState::normal);
    // Ticking takes the count the field shows at that moment.
    if (cell) tube->tubeCount = cell->txtCount->text();
    tube->isCheck = true;
    selectedTubes.push_back(tube);
  }
  // After a single tube changes, only the select-all row's tick may need redrawing.
  showSelectAllTick();
}

void TubeDrawnPopupVC::textFieldDidEndEditing(kit::TextField& field) {
  const int index = field.tag();
  if (index < 0 || static_cast<size_t>(index) >= tubeList_Array.size()) return;
  // A count left empty is stored as "1".
  tubeList_Array[static_cast<size_t>(index)]->tubeCount = field.text().empty() ? "1" : field.text();
}

bool TubeDrawnPopupVC::textFieldShouldChangeCharacters(kit::TextField&, kit::TextRange,
                                                       const std::string& replacement) {
  // The count goes into the row's tubes between "_" and "@": a letter, a sign or a digit of
  // another script would break the entry or say no number.
  return isTubeCountInput(replacement);
}

// ---- Submit

void TubeDrawnPopupVC::btnSubmitAction() {
  // While a count is malformed, the toast names that tube (or asks in general when it has no name)
  // and the pop-up stays open.
  if (auto malformed = firstMalformedCount(tubeList_Array)) {
    const std::string name = malformed->tubeName.value_or("");
    showToast(view(), name.empty() ? std::string("Please enter the tube count in digits")
                                   : "Please enter the count of " + name + " in digits");
    return;
  }
  // With no tube kinds loaded, nothing is posted, but the pop-up still closes.
  if (!tubeList_Array.empty()) {
    kit::NotificationCenter::defaultCenter().post(NotificationName::selectedTube, TubeList(selectedTubes));
  }
  dismissPopUpAnimated(*this);
}
