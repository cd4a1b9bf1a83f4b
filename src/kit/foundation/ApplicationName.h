#pragma once

// The name under which the application keeps its files between runs: its data folder is
// $XDG_DATA_HOME/NAME (an absolute $XDG_DATA_HOME only), else ~/.local/share/NAME. The user
// defaults' file and the documents folder live there. kit has no name of its own: the
// application gives its name at start, before either is first used; until then the folder is
// named after the running program.

#include <string>

namespace kit {

void setApplicationName(std::string name);
std::string applicationName();

// The application's data folder (not created here).
std::string applicationDataDirectory();

}  // namespace kit
