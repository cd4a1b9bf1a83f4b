#pragma once

// Accepting the whole day's route, with a note, from the route map. The map screen sets the
// two position texts (only printed when the view loads) and lays the pop-up over itself
// (addPopUpAsChild). Submit sends "dashboardacceptedallroute" with the application's current
// position; the reply's message shows for 0.6 s on the pop-up, and on "OK" the pop-up closes
// and, 0.8 s later, the navigation stack goes back to the first dashboard on it (while the
// pop-up is still open and holds the note it sent; cancelled, it reports nothing). After a
// failed reply the pop-up stays open and each Submit sends again. An untouched note
// placeholder goes out as the empty text.

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/TextView.h"
#include "net/ServerReply.h"
#include "ui/Notes.h"
#include "ui/PopUpLayout.h"
#include "ui/StartShiftHandOver.h"

class StartShiftMapPopUPVC : public PopUpScreen<StartShiftMapPopUPVC>, public StartShiftPositionTaker {
 public:
  const char* className() const override { return "StartShiftMapPopUPVC"; }

  // The note's starting text, which doubles as its placeholder.
  static constexpr const char* notePlaceholder = "Write Notes";
  // Seconds between the "OK" reply and the way back to the dashboard.
  static constexpr double redirectDelay = 0.8;
  static constexpr double toastDuration = 0.6;

  // ---- Outlets
  std::shared_ptr<kit::View> viewStarShiftPopUp;  // the card
  std::shared_ptr<kit::TextView> txtView;         // the note
  std::shared_ptr<kit::Button> btnSumbit;
  std::shared_ptr<kit::Button> btnCancel;

  // ---- Handed over by the map screen.
  std::string lat_startShift_Value;
  std::string long_startShift_Value;
  void takeStartShiftPosition(std::string latitude, std::string longitude) override {
    lat_startShift_Value = std::move(latitude);
    long_startShift_Value = std::move(longitude);
  }

  void loadView() override;
  void popUpDidLoad() override;

  void btnSubmitAction();
  void postAcceptAllRoute();
  // What Submit sends: the note, and the current position.
  PopUpRequest submitRequest() const;
  // Pops the navigation stack, animated, to the first dashboard from the bottom; nothing when
  // the stack holds none or the pop-up's parent is in no navigation stack.
  void RedirectToSiteList();

 private:
  void applyAcceptAllRouteReply(const ServerReply& reply, const FormAnswer& form);

  std::shared_ptr<NotesBehaviour> note_;  // the note's placeholder and limit
};
