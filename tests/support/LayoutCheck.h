#pragma once

// What a person would see wrong on the screens a window shows: a visible label whose text does
// not fit its frame (unless it shrinks its text enough, or it declares that its tail gives way to
// "…" and the cut shows the text's start, in reading order and whole characters, and the "…"; a
// label that shrinks declares that cut once it reaches its least size), a text field not being
// edited whose text or placeholder is cut otherwise (a text field always declares that cut),
// sibling controls that overlap (unless
// one declares it floats over the other, as a badge on a photo), text lying over a control or an
// image beside it, content under the navigation bar, or running outside the window; and a map's
// info window wider than the map or with text that does not fit it. Any screen
// test may call it; the harness calls it on every screen as it settles.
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
