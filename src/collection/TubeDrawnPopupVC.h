#pragma once

// The tube picker: a pop-up a collection screen lays over itself for one patient row. It loads
// the client's tube kinds ("getpatientsdata" with the client id alone), shows each with a tick
// and a count, and a select-all row above them. Submit hands the ticked tubes, with their
// counts, to the opener as the object (a TubeList) of "NotificationSelectedTube"; Cancel hands
// nothing. A count is digits only: a count field takes nothing else (typed or pasted), and Submit
// names a ticked tube whose count is still no number (as the server may list one) and hands
// nothing until it is put right. The choice lives in selectedTubes while the pop-up is open: the same records as the
// pop-up's list, so a count typed after ticking travels too.
//
//   auto popup = storyboard.instantiate<TubeDrawnPopupVC>("TubeDrawnPopupVC");
//   popup->client_ID = clientID;
//   addPopUpAsChild(*this, popup);

#include <memory>
#include <string>

#include "collection/CollectionRows.h"
#include "collection/SelectTubeCell.h"
#include "kit/foundation/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "net/ServerReply.h"
#include "ui/PopUpLayout.h"

class TubeDrawnPopupVC : public PopUpScreen<TubeDrawnPopupVC>,
                         public kit::TableViewDataSource,
                         public kit::TableViewDelegate,
                         public kit::TextFieldDelegate {
 public:
  const char* className() const override { return "TubeDrawnPopupVC"; }

  // ---- Outlets
  std::shared_ptr<kit::View> viewSelectLabour;  // the card
  std::shared_ptr<kit::TableView> TBLSelectLabourList;
  std::shared_ptr<kit::Button> btnCancel;
  std::shared_ptr<kit::Button> btnSubmit;

  // ---- State
  TubeList tubeList_Array;
  std::string client_ID;  // set by the opener
  std::shared_ptr<kit::Image> checkedImage = kit::Image::named("select_check.png");
  std::shared_ptr<kit::Image> uncheckedImage = kit::Image::named("unselect_check.png");

  void loadView() override;
  void popUpDidLoad() override;

  void requestTubeList(const std::string& clientId);
  void applyTubeList(const ServerReply& reply);

  // ---- The list: section 0 the select-all row, section 1 the tubes
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override;

  // ---- Actions
  void btnSelectMember(kit::Control& sender);
  void textFieldDidEndEditing(kit::TextField& field) override;
  bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                       const std::string& replacement) override;
  void btnSubmitAction();

 private:
  bool everyTubeTicked() const;
  void showSelectAllTick();
};
