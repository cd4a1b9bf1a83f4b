// corvane: the Corvane application in a desktop window, the mouse as the finger.
//
//   corvane [--settings FILE]
//   corvane --printer-setting [--settings FILE]   prints the label printer the settings name
//                                                 (empty when none) and opens no window; what
//                                                 the settings file says goes to standard error
//
// Settings come from FILE (default ~/.config/corvane/settings.json) and CORVANE_* environment
// variables; scripts/run starts the stand-in laboratory server and this window together.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "Fonts.h"
#include "Shell.h"
#include "app/AppSettings.h"
#include "app/ApplicationMain.h"
#include "kit/foundation/Console.h"
#include "kit/ui/Window.h"
#include "services/DeskNotice.h"

namespace {

// Qt wants a private runtime folder (XDG_RUNTIME_DIR) and complains at every start without one,
// as on a machine where no login session made it: give it one of this user's own, 0700 as the
// desktop's rules ask, reused from start to start, or a fresh one when that name is taken.
void ensureRuntimeFolder() {
  const char* set = std::getenv("XDG_RUNTIME_DIR");
  if (set && *set) return;
  std::string folder = "/tmp/corvane-runtime-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  struct stat info {};
  bool ours = lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
              (info.st_mode & 0777) == 0700;
  if (!ours) {
    std::string pattern = "/tmp/corvane-runtime-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    folder = pattern;
  }
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--printer-setting") continue;
    // Standard output carries the printer alone: what the settings file says of itself (a refused
    // file or value) goes to standard error.
    kit::setConsoleSink([](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });
    // Read as the window reads it, so scripts/run starts the simulator only when no printer is named.
    const auto settings = shell::ShellSettings::from(AppSettings::fromArguments(argc, argv), argc, argv);
    std::printf("%s\n", settings.printer.c_str());
    return 0;
  }
  QElapsedTimer sinceStart;
  sinceStart.start();
  ensureRuntimeFolder();
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvane"));

  AppSettings app = AppSettings::fromArguments(argc, argv);
  shell::ShellSettings settings = shell::ShellSettings::from(app, argc, argv);
  kit::console(settings.describe());
  for (const auto& problem : settings.problems()) kit::console(problem);
  // Held until main returns: what the shell and the application put in force.
  kit::ServiceInstalls services = shell::installServices(app, settings);
  kit::ServiceInstalls application;
  if (applicationMain(std::move(app), application) != 0) {
    kit::console("The application did not launch");
    return 1;
  }
  auto window = kit::Window::keyWindow();
  if (!window) {
    kit::console("The application made no window");
    return 1;
  }
  shell::ShellSession session(window);
  session.reportFirstFrame(sinceStart);
  session.show();
  // Said once the window listens, so the person sees it too; the console has every line.
  auto missing = shell::missingFaces();
  if (missing.size() == 1) shell::deskNotice(missing.front());
  if (missing.size() > 1) {
    for (const auto& line : missing) kit::console(line);
    shell::deskNotice(std::to_string(missing.size()) + " fonts are missing: the console names them");
  }
  return QApplication::exec();
}
