#pragma once

// Alerts shown on behalf of the request convention: the plain one-button alert and the
// no-connection alert every form request shows when it finds no network.

#include <memory>
#include <string>

namespace kit {
class ViewController;
}

class Utility {
 public:
  static Utility& shared();

  // Presents on `screen`, animated, an alert with `title`, `message` and one "OK" that only
  // closes it.
  void showAlert(const std::string& title, const std::string& message, kit::ViewController& screen);

 private:
  Utility() = default;
};

// The alert with an empty title, "No internet connection" and "OK", on `screen`.
void showNoInternetAlert(kit::ViewController& screen);

// The screen the person has before them now: what the key window shows on top (the top screen of
// its navigation stack, or what is presented over it); none without a window.
std::shared_ptr<kit::ViewController> screenBeforeThePerson();
// `screen` while its view is in a window; otherwise the screen the person has before them now
// (`screen` when there is none).
kit::ViewController& screenBeforeThePerson(kit::ViewController& screen);

// Presents `controller` over `screen` (or, once `screen` is gone from the window, over the screen
// the person has before them) as soon as nothing is presented there: an alert already up (a
// choice wheel, another answer) is neither pushed aside nor the reason this one is dropped.
void presentWhenFree(kit::ViewController& screen, std::shared_ptr<kit::ViewController> controller);
