#pragma once

// The least form of a screen whose subsystem is not built yet. A derived class carries the real
// screen's name and exactly the members its openers set, so every road that opens the screen
// hands its values to the class it will keep. The screen shows its storyboard identifier as its
// title and in a label, so a technician (or a test) sees which screen was reached, and does
// nothing else: no requests, no notifications, and a pop-up among them never closes itself.
//
//   class NearByViewController : public LeastScreen {
//    public:
//     NearByViewController() : LeastScreen("NearByViewController") {}
//   };

#include <memory>
#include <string>

#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"

class LeastScreen : public kit::ViewController {
 public:
  const char* className() const override { return identifier_.c_str(); }
  const std::string& identifier() const { return identifier_; }

  std::shared_ptr<kit::Label> lblIdentifier;

  void viewDidLoad() override;

 protected:
  explicit LeastScreen(std::string identifier) : identifier_(std::move(identifier)) {}

 private:
  std::string identifier_;
};
