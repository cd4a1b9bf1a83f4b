// The desk's label printer as a person meets it: which printer scripts/run gives the window, and
// a printer setting that names no printer, refused at start in the console and in the window.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ShellHarness.h"
#include "kit/accessory/AccessoryManager.h"
#include "kit/accessory/PrinterConnection.h"
#include "services/DeskPrinters.h"
#include "support/TempFolder.h"

namespace shell::testing {
namespace {

struct Choice {
  std::string printer;  // what scripts/run chose
  std::string errors;   // what it said on standard error
};

// scripts/run's choice with the settings file `settings` and the environment naming
// `environmentPrinter` (unset when empty).
Choice runsChoiceWith(const std::string& settings, const std::string& environmentPrinter) {
  QProcess bash;
  auto env = QProcessEnvironment::systemEnvironment();
  env.remove("CORVANE_PRINTER");
  if (!environmentPrinter.empty()) env.insert("CORVANE_PRINTER", QString::fromStdString(environmentPrinter));
  bash.setProcessEnvironment(env);
  bash.setWorkingDirectory(CORVANE_SOURCE_DIR);
  bash.start("bash", {"-c", ". scripts/lib/printer.sh && choose_printer \"$0\" --settings \"$1\"", CORVANE_SHELL_PATH,
                      QString::fromStdString(settings)});
  EXPECT_TRUE(bash.waitForFinished(10000)) << "the choice never waits on the settings file";
  const std::string errors = bash.readAllStandardError().toStdString();
  EXPECT_EQ(bash.exitCode(), 0) << errors;
  return {QString::fromUtf8(bash.readAllStandardOutput()).trimmed().toStdString(), errors};
}

// What `corvane --printer-setting` says on standard error with the settings file `settings`.
std::string printerSettingErrors(const std::string& settings) {
  QProcess corvane;
  corvane.start(CORVANE_SHELL_PATH, {"--printer-setting", "--settings", QString::fromStdString(settings)});
  EXPECT_TRUE(corvane.waitForFinished(10000));
  return corvane.readAllStandardError().toStdString();
}

// The same with the settings file naming `filePrinter` (none when empty).
std::string runsChoice(const std::string& filePrinter, const std::string& environmentPrinter) {
  const std::string settings = std::string(CORVANE_BINARY_DIR) + "/shell-test-printer-settings.json";
  std::ofstream(settings) << (filePrinter.empty() ? std::string("{}") : "{\"printer\":\"" + filePrinter + "\"}");
  auto choice = runsChoiceWith(settings, environmentPrinter);
  std::remove(settings.c_str());
  return choice.printer;
}

TEST(PrinterChoice, TheSimulatorStartsOnlyWhenNothingNamesAPrinter) {
  struct Case {
    const char* file;
    const char* environment;
    const char* choice;
  };
  const Case cases[] = {
      {"", "", "simulator"},
      {"tcp://192.168.1.40:9100", "", "printer tcp://192.168.1.40:9100"},
      {"", "/dev/usb/lp0", "printer /dev/usb/lp0"},
      {"tcp://192.168.1.40:9100", "bluetooth://AA:BB:CC:DD:EE:FF", "printer bluetooth://AA:BB:CC:DD:EE:FF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("file ") + c.file + ", environment " + c.environment);
    EXPECT_EQ(runsChoice(c.file, c.environment), c.choice);
  }
}

// A settings file that is refused (a FIFO with no writer, a file that is not JSON, a printer
// setting longer than an address) holds nothing up and names no printer. `corvane
// --printer-setting` says why on standard error, leaving standard output to the printer alone;
// scripts/run's choice leaves that to the window, which starts next and says it once.
TEST(PrinterChoice, ARefusedSettingsFileNeitherWaitsNorNamesAPrinter) {
  TempFolder folder("corvane-printer-choice");
  const std::string fifo = folder / "settings.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string malformed = folder / "malformed.json";
  std::ofstream(malformed) << "{\"printer\": tcp://";
  const std::string longPrinter = folder / "long-printer.json";
  std::ofstream(longPrinter) << "{\"printer\":\"tcp://" << std::string(100'000, 'p') << "\"}";
  struct Case {
    std::string settings;
    std::string said;
  };
  const Case cases[] = {
      {fifo, "Settings file " + fifo + " is a FIFO: the defaults are used"},
      {malformed, "Settings file " + malformed + " cannot be read ("},
      {longPrinter, "Setting \"printer\" in " + longPrinter + " is 100006 bytes long, more than the 4 KB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    auto choice = runsChoiceWith(c.settings, "");
    EXPECT_EQ(choice.printer, "simulator");
    EXPECT_EQ(choice.errors, "") << "the window that starts next says it";
    const std::string said = printerSettingErrors(c.settings);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "said once: " << said;
  }
  EXPECT_EQ(runsChoiceWith(fifo, "/dev/usb/lp0").printer, "printer /dev/usb/lp0") << "the environment still counts";
}

// A mistyped setting or a file that is no printer leaves the printer detached and says why, and
// a FIFO among them holds nothing up.
TEST(PrinterSetting, ASettingThatNamesNoPrinterIsRefusedInTheWindow) {
  KitScene scene;
  const std::string folder = std::string(CORVANE_BINARY_DIR) + "/shell-test-refused-printer";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string fifo = folder + "/printer-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string setting;
    std::string notice;
  };
  const Case cases[] = {
      {"tcp:/192.168.1.40:9100", "No label printer: the printer setting \"tcp:/192.168.1.40:9100\" is none of"},
      {fifo, "No label printer: the printer setting " + fifo + " is a FIFO, not a printer's device file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    QElapsedTimer took;
    took.start();
    auto printers = DeskPrinters::install(folder + "/labels", c.setting);
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_TRUE(
        scene.waitUntil([&] { return scene.widget().state().notice.value_or("").rfind(c.notice, 0) == 0; }, 2000))
        << scene.widget().state().notice.value_or("(no notice)");
    scene.settle(100);
    EXPECT_TRUE(kit::AccessoryManager::shared().connectedAccessories().empty()) << "the printer stays detached";
    EXPECT_FALSE(kit::PrinterConnection::make(std::string(DeskPrinters::kSerialNumber))->open())
        << "nothing is filed in the label folder instead";
    printers.restoreAll();
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace shell::testing
