// The deployment's settings: file, then environment; the map-service key never printed.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/AppSettings.h"
#include "kit/foundation/Console.h"
#include "support/TempFolder.h"

namespace {

class AppSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) ::unsetenv(name);
  }
  void TearDown() override {
    for (const char* name : kVariables) ::unsetenv(name);
  }
  std::string write(const std::string& text) {
    std::string path = folder_ / "settings.json";
    std::ofstream(path) << text;
    return path;
  }

  static constexpr const char* kVariables[] = {"CORVANE_API_BASE_URL", "CORVANE_MAP_SERVICE_API_KEY",
                                               "CORVANE_PUSH_APP_ID"};
  TempFolder folder_{"corvane-settings"};
};

}  // namespace

TEST_F(AppSettingsTest, ReadsTheFileAndLetsTheEnvironmentWin) {
  auto path = write(R"({"apiBaseURL":"https://lab.example/api/tavu","mapServiceApiKey":"KEY-FROM-FILE",
                        "pushAppId":"push-id","positionSource":"45.0,7.5"})");
  ::setenv("CORVANE_MAP_SERVICE_API_KEY", "KEY-FROM-ENV", 1);
  auto settings = AppSettings::load(path);
  EXPECT_EQ(settings.apiBaseURL, "https://lab.example/api/tavu/") << "a final slash is added";
  EXPECT_EQ(settings.mapServiceApiKey, "KEY-FROM-ENV");
  EXPECT_EQ(settings.pushAppId, "push-id");
  EXPECT_EQ(settings.file["positionSource"], "45.0,7.5") << "the shell's own keys stay readable";
  EXPECT_TRUE(settings.problems().empty());
}

TEST_F(AppSettingsTest, SettingsFileNamedOnTheCommandLineIsTheOneRead) {
  auto path = write(R"({"apiBaseURL":"http://127.0.0.1:8080/api/tavu/"})");
  const char* argv[] = {"corvane", "--settings", path.c_str()};
  auto settings = AppSettings::fromArguments(3, const_cast<char**>(argv));
  EXPECT_EQ(settings.apiBaseURL, "http://127.0.0.1:8080/api/tavu/");
}

TEST_F(AppSettingsTest, AMissingOrBrokenFileGivesNoValuesAndSaysWhatIsMissing) {
  kit::ConsoleCapture console;
  auto missing = AppSettings::load(folder_ / "absent.json");
  EXPECT_EQ(missing.apiBaseURL, "");
  auto broken = AppSettings::load(write("{not json"));
  EXPECT_TRUE(console.contains("cannot be read"));
  EXPECT_EQ(broken.problems(), (std::vector<std::string>{"apiBaseURL is not set: no request can reach the server",
                                                         "mapServiceApiKey is not set", "pushAppId is not set"}));
}

TEST_F(AppSettingsTest, PlainHttpIsAcceptedOnlyForThisMachine) {
  AppSettings settings;
  settings.mapServiceApiKey = "k";
  settings.pushAppId = "p";
  settings.apiBaseURL = "http://lab.example/api/tavu/";
  ASSERT_EQ(settings.problems().size(), 1u);
  EXPECT_NE(settings.problems()[0].find("must use https"), std::string::npos);
  settings.apiBaseURL = "http://localhost:9000/api/tavu/";
  EXPECT_TRUE(settings.problems().empty());
  settings.apiBaseURL = "ftp://lab.example/api/tavu/";
  EXPECT_EQ(settings.problems().size(), 1u);
}

TEST_F(AppSettingsTest, DescriptionNeverShowsTheKey) {
  AppSettings settings;
  settings.apiBaseURL = "https://lab.example/api/tavu/";
  settings.mapServiceApiKey = "AIzaSECRET-KEY-0123456789abcdefghijklmn";
  settings.pushAppId = "00000000-0000-4000-8000-000000000000";
  auto line = settings.describe();
  EXPECT_EQ(line.find("SECRET"), std::string::npos);
  EXPECT_EQ(line.find("00000000"), std::string::npos);
  EXPECT_NE(line.find("https://lab.example/api/tavu/"), std::string::npos);
  for (const auto& problem : settings.problems()) EXPECT_EQ(problem.find("SECRET"), std::string::npos);
}
