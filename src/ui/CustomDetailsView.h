#pragma once

// The shared hub-and-technician picker: a card over a dim on the key window in which the
// technician picks one entry of a server list (a service hub or a technician), may type notes
// in transfer mode, and submits or cancels. One instance serves the whole application.
//
// The view sends nothing to the server and keeps no choice of its own. Whoever opens it fills
// the two lists, becomes its delegate and shows it:
//
//   auto& picker = *CustomDetailsView::shared();
//   picker.dataSource.clear(); picker.dataSourceID.clear();   // always written together
//   picker.delegate = sharedAs<GetDetailsFromCustomView>();
//   picker.showDetailsPopup(true);                            // service-hub mode
//   ... later: picker.dataSource = names; picker.dataSourceID = ids;
//
// The selection button asks the delegate to offer the list (selectFromList); the submit button
// hands it the notes (submitDetails). The delegate removes the view (parentView) once the
// server has answered. Cancel empties the lists and the notes, removes the view and, when a
// delegate is set, posts "pickerNotifiedCancel" and empties `popUpArrived`.
//
// The delegate is held strongly: the screen that opened the picker last lives at least until
// another takes its place. Only the main thread touches the view.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Color.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"
#include "net/TechModel.h"

// What the picker asks of the screen that opened it. Only classes adopt it.
class GetDetailsFromCustomView {
 public:
  virtual ~GetDetailsFromCustomView() = default;
  // The selection button was tapped: offer the list (a wheel of `dataSource`).
  virtual void selectFromList() = 0;
  // The submit button was tapped, with the notes view's text ("" when it has none).
  virtual void submitDetails(const std::string& notes) = 0;
};

class CustomDetailsView : public kit::View {
 public:
  // The name of the layout that builds the card and connects the outlets below.
  static constexpr const char* nibName = "CustomDetailsView";
  // Texts of the two modes.
  static constexpr const char* serviceHubButtonTitle = "Select Service Hub";
  static constexpr const char* technicianButtonTitle = "Select technician";
  static constexpr const char* serviceHubTitle = "Mark at Service Hub";
  static constexpr const char* transferTitle = "Transefer Client";

  // The dim behind the card: sRGB 0.106/0.094/0.133 at 50 percent.
  static kit::Color dimColor();

  // The one instance, made on first use with a zero frame and kept for the run.
  static const std::shared_ptr<CustomDetailsView>& shared();

  // initWithFrame: the fields take their initial values, the layout is loaded with the new
  // view as its owner (outlets and actions connected), then `parentView` covers the main
  // screen, follows its size and carries the dim. (Views of this class are only made in code.)
  static std::shared_ptr<CustomDetailsView> initWithFrame(kit::Rect frame);

  const char* className() const override { return "CustomDetailsView"; }

  // ---- Outlets, connected by the layout.
  std::shared_ptr<kit::LayoutConstraint> heightMainView;  // card height: 288 hub, 332 transfer
  std::shared_ptr<kit::LayoutConstraint> servHttlHeighr;  // hub label row: 18 hub, -10 transfer
  std::shared_ptr<kit::LayoutConstraint> txtViewHeight;   // notes height: 0 hub, 65 transfer
  std::shared_ptr<kit::Label> lblTitle;
  std::shared_ptr<kit::TextView> txtNotes;
  std::shared_ptr<kit::Button> btnSelection;
  // Root of the layout: the whole screen, the dim and the card. This is the view that goes on
  // the key window and comes off it.
  std::shared_ptr<kit::View> parentView;
  std::shared_ptr<kit::View> viewMain;
  std::shared_ptr<kit::Label> titleHeader;
  std::shared_ptr<kit::Label> lblserviceHub;
  // The buttons behind submitClicked and cancelClicked.
  std::shared_ptr<kit::Button> btnSubmit;
  std::shared_ptr<kit::Button> btnCancel;

  // ---- State.
  std::optional<std::string> headerTitle;  // the header text the opener gave last
  std::optional<std::string> titleButton;  // the current title of btnSelection
  std::vector<std::string> dataSource;     // names on the wheel, in server order
  std::vector<int64_t> dataSourceID;       // their ids; same order and length as dataSource
  std::shared_ptr<GetDetailsFromCustomView> delegate;
  bool isServiceHub = false;  // the mode shown last

  // Sets the mode (texts, heights, what is hidden) and puts `parentView` on top of the key
  // window; without a key window nothing is shown, the mode is set all the same. Lists, header
  // and notes are left as the opener filled them.
  virtual void showDetailsPopup(bool isServiceHub);
  // The submit button: the delegate's submitDetails with the notes. The view stays shown.
  virtual void submitClicked();
  // The cancel button's body: lists and notes emptied, view removed; with a delegate set,
  // "pickerNotifiedCancel" is posted and `popUpArrived` emptied. The delegate stays set.
  virtual void cancelDetailsPopup();

  // Actions connected by the layout. The selection button's action shares its name with the
  // outlet in the layout's vocabulary, so here it carries the suffix "Action".
  void btnSelectionAction();  // the delegate's selectFromList
  void cancelClicked() { cancelDetailsPopup(); }

  // Both lists emptied.
  void emptyLists();
  // Both lists become the technicians' names and ids, in list order.
  void fillWithTechnicians(const TechModel& model);

  // Whether the picker is on a window now.
  bool isShown() const;

  struct Passkey {
   private:
    friend class CustomDetailsView;
    Passkey() = default;
  };
  CustomDetailsView(Passkey, kit::Rect frame);

 private:
  void loadFromNib();
};

// Registers the picker's layout (also done on first use when it is missing).
void registerCustomDetailsViewNib();
