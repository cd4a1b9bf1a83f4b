#pragma once

// A screen that keeps another out of a test's way. Registered in a storyboard under any
// identifier, it is what the application opens there instead of the real screen: it says which
// identifier it was made for and does nothing, so a test about one screen is not driven by the
// requests of the screen that screen opens. The values an opener hands to the real class do not
// reach it; a test that checks them opens the real screen.
//
//   app.usePlaceholderFor("HomeVC");                    // before the launch
//   EXPECT_TRUE(app.topIs<testsupport::StandInScreen>());

#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

namespace kit {
class Storyboard;
}

namespace testsupport {

class StandInScreen : public kit::ViewController {
 public:
  explicit StandInScreen(std::string identifier) : identifier_(std::move(identifier)) {}
  const char* className() const override { return identifier_.c_str(); }
  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

// Registers a stand-in under `identifier`, in place of whatever is registered there.
void registerStandIn(kit::Storyboard& storyboard, const std::string& identifier);

}  // namespace testsupport
