#pragma once

// What the desk did outside the phone (a call or directions handed to the desktop, a label
// printed into the label folder, or that nothing here could open a link), said in one short
// line. The line goes to the console and, while a window listens, is shown over the phone for a
// moment, so that a person who only looks at the window learns where their action went.

#include <functional>
#include <string>

#include "kit/foundation/ServiceSlot.h"

namespace shell {

// Any thread.
void deskNotice(const std::string& text);
// The same for a line the console already has: shown in the window only.
void deskNoticeOfConsoleLine(const std::string& text);

// Who shows the lines (the window) until the guard goes; called on the thread that said them.
// The last line said while nobody listened (a refused setting at start) is handed over at once.
[[nodiscard]] kit::ServiceInstall listenToDeskNotices(std::function<void(const std::string&)> listener);

}  // namespace shell
