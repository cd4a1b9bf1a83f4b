// corvane: the Corvane application in a desktop window, the mouse as the finger.
//
//   corvane [--settings FILE]
//   corvane --printer-setting [--settings FILE]   prints the label printer the settings name
//                                                 (empty when none) and opens no window
//
// Settings come from FILE (default ~/.config/corvane/settings.json) and CORVANE_* environment
// variables; scripts/run starts the stand-in laboratory server and this window together.

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string_view>

#include "Shell.h"
#include "app/AppSettings.h"
#include "app/ApplicationMain.h"
#include "kit/foundation/Console.h"
#include "kit/ui/Window.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--printer-setting") continue;
    // Read as the window reads it, so scripts/run starts the simulator only when no printer is named.
    const auto settings = shell::ShellSettings::from(AppSettings::fromArguments(argc, argv), argc, argv);
    std::printf("%s\n", settings.printer.c_str());
    return 0;
  }
  QElapsedTimer sinceStart;
  sinceStart.start();
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvane"));

  AppSettings app = AppSettings::fromArguments(argc, argv);
  shell::ShellSettings settings = shell::ShellSettings::from(app, argc, argv);
  kit::console(settings.describe());
  for (const auto& problem : settings.problems()) kit::console(problem);
  // Held until main returns: what the shell and the application put in force.
  kit::ServiceInstalls services = shell::installServices(app, settings);
  kit::ServiceInstalls application;
  if (applicationMain(argc, argv, application) != 0) {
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
  return QApplication::exec();
}
