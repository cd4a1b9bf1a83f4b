#pragma once

// How every pop-up screen comes and goes. A pop-up is a child screen laid over its opener's
// view on a black dim; it grows in from a slightly enlarged, transparent state and leaves the
// same way. Once closed it leaves its opener too, so an opener that lives all day (the
// dashboard) does not keep every pop-up it ever showed; work it does after closing (a timed
// push or pop) is handed to dismissPopUpAnimated, which keeps it a child until that work has
// found the navigation controller through it.
//
//   auto popup = storyboard.instantiate<RejectOrderPopUp>("RejectOrderPopUp");
//   popup->orderListArray = ...;             // read when its view loads
//   addPopUpAsChild(*this, popup);
//   // on Cancel:                    dismissPopUpAnimated(*this);
//   // after success, then a push:   dismissPopUpAnimated(*this, {1.5, [self] { self->push(); }});
//
// A pop-up built on PopUpScreen (ui/PopUpLayout.h) is dimmed and shown by its base as its view
// loads; nothing here needs calling for that. dimPopUpBackground and showPopUpAnimated are the
// pieces the base uses.

#include <functional>
#include <memory>

#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

// Seconds the pop-up takes to appear and to leave.
inline constexpr double kPopUpAnimationDuration = 0.25;
// The scale a pop-up appears from and leaves to.
inline constexpr double kPopUpScale = 1.3;

// The full-screen dim behind a pop-up's content: black at alpha 0.6.
void dimPopUpBackground(kit::View& popUpView);

// The pop-up's view starts at scale 1.3 and alpha 0 and animates to identity and alpha 1.
void showPopUpAnimated(kit::ViewController& popup);

// What a pop-up does after it has closed: `work` runs `delay` seconds after the close began.
struct PopUpAfterClose {
  double delay = 0;
  std::function<void()> work;
};

// The pop-up's view animates to scale 1.3 and alpha 0; when that animation has finished the
// view is removed from its superview. The controller leaves its opener
// (removeFromParentViewController) once both the animation and `after.work` have run; a pop-up
// still holding pop-ups of its own that have not closed yet leaves when the last of them has.
void dismissPopUpAnimated(kit::ViewController& popup, PopUpAfterClose after = {});

// Whether `screen` is still before the person: it has a parent (the screen a pop-up lies over, a
// navigation stack) and no close (dismissPopUpAnimated) has begun.
bool isStillShown(const kit::ViewController& screen);

// Lays `popup` over `opener` the way every opener does: child first, then its view (loading
// it, so set the pop-up's properties before) gets the opener's view frame and goes on top of
// the opener's view, then the pop-up hears that it moved to its parent.
void addPopUpAsChild(kit::ViewController& opener, const std::shared_ptr<kit::ViewController>& popup);
