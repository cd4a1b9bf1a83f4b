#pragma once

// What a person would see wrong on the screens a window shows: a visible label whose text does
// not fit its frame (unless it shrinks its text or the screen chose how it is cut), sibling
// controls that overlap, text lying over a control or an image beside it, content under the
// navigation bar, or running outside the window. Any screen test may call it; the visit and
// shell tests call it on every screen they open.
//
//   EXPECT_TRUE(testsupport::checkLayout(window));   // each fault is a failure of its own

#include <string>
#include <vector>

namespace kit {
class View;
class Window;
}  // namespace kit

namespace testsupport {

// Lays the window out, then lists its faults, one a line.
std::vector<std::string> layoutFaults(kit::Window& window);
// Fails the test once for each fault; true when there is none.
bool checkLayout(kit::Window& window);

// "a Button \"Submit\" at 20,300 100x40", for test messages.
std::string describeView(const kit::View& view);

}  // namespace testsupport
