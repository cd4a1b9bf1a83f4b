// The deployment's settings: file, then environment; the map-service key never printed.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/AppSettings.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/ShownText.h"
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
  std::string write(const std::string& text, const std::string& name = "settings.json") {
    std::string path = folder_ / name;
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

// Whatever the settings file is, it is judged without waiting on it and read only up to its
// bound; what is refused is said, and the defaults stand in for it.
TEST_F(AppSettingsTest, OnlyARegularFileOfBoundedSizeAndBoundedValuesIsTaken) {
  const std::string fifo = folder_ / "settings.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open() would wait for ever
  const std::string large = folder_ / "large.json";
  std::ofstream(large) << R"({"apiBaseURL":"https://lab.example/api/tavu/"})";
  std::filesystem::resize_file(large, AppSettings::kMaxFileBytes + 1);
  const std::string good = R"({"apiBaseURL":"https://lab.example/api/tavu/","pushAppId":"push-id")";
  const std::string longPrinter = good + R"(,"printer":")" + std::string(500'000, 'x') + R"("})";
  const std::string longKey = good + R"(,"mapServiceApiKey":")" + std::string(1025, 'k') + R"(","position":12})";
  struct Case {
    const char* what;
    std::string path;
    std::vector<std::string> refusals;  // what each line holds, in order
    std::string apiBaseURL;
  };
  const Case cases[] = {
      {"a regular file", write(good + "}", "good.json"), {}, "https://lab.example/api/tavu/"},
      {"missing", folder_ / "absent.json", {}, ""},
      {"a FIFO", fifo, {"Settings file " + fifo + " is a FIFO: the defaults are used"}, ""},
      {"a device that never ends", "/dev/zero", {"Settings file /dev/zero is a character device"}, ""},
      {"a folder", folder_.path(), {"Settings file " + folder_.path() + " is a folder"}, ""},
      {"over 1 MB", large, {"holds 1048577 bytes, more than the 1 MB it may have: the defaults are used"}, ""},
      {"malformed JSON",
       write("{not json", "malformed.json"),
       {"malformed.json cannot be read ([json.exception.parse_error"},
       ""},
      {"not an object", write("[1,2]", "array.json"), {"is not a JSON object: the defaults are used"}, ""},
      {"an over-long value",
       write(longPrinter, "long-printer.json"),
       {"Setting \"printer\" in " + (folder_ / "long-printer.json") +
        " is 500000 bytes long, more than the 4 KB it may have: its default is used"},
       "https://lab.example/api/tavu/"},
      {"an over-long key and a number for a path",
       write(longKey, "long-key.json"),
       {"Setting \"mapServiceApiKey\" in", "Setting \"position\" in"},
       "https://lab.example/api/tavu/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ConsoleCapture console;
    auto settings = AppSettings::load(c.path);
    ASSERT_EQ(settings.refusals.size(), c.refusals.size());
    for (size_t i = 0; i < c.refusals.size(); ++i) {
      EXPECT_NE(settings.refusals[i].find(c.refusals[i]), std::string::npos) << settings.refusals[i];
      EXPECT_TRUE(console.contains(settings.refusals[i])) << "said on the console too";
      EXPECT_LT(settings.refusals[i].size(), 600u) << "a line, however long the value";
    }
    EXPECT_EQ(settings.apiBaseURL, c.apiBaseURL);
    EXPECT_FALSE(settings.file.contains("printer")) << "a refused value is not handed on";
    EXPECT_FALSE(settings.file.contains("mapServiceApiKey"));
    EXPECT_FALSE(settings.file.contains("position"));
    EXPECT_EQ(settings.mapServiceApiKey, "");
  }

  // The environment still wins over a refused file.
  ::setenv("CORVANE_API_BASE_URL", "http://127.0.0.1:8080/api/tavu/", 1);
  EXPECT_EQ(AppSettings::load(fifo).apiBaseURL, "http://127.0.0.1:8080/api/tavu/");
}

// A refusal quotes what the file holds (the parser's message quotes the token it stopped in, a
// refused value's key) as text: bytes that are no text and characters that would break or turn
// the line become U+FFFD, and a long quote is cut between characters. It is said once.
TEST_F(AppSettingsTest, WhatARefusalQuotesOfTheFileIsText) {
  const std::string r = "\uFFFD";
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\u00E9";
  std::string cjkKey;
  for (int i = 0; i < 40; ++i) cjkKey += "\u65E5";
  struct Case {
    const char* what;
    std::string file;
    std::string quoted;  // what the refusal holds of the file
  };
  const Case cases[] = {
      {"a byte that is no UTF-8", "{\"a\": \"x\xC3(", "last read: '\"x" + r + "("},
      {"a C1 control and a right-to-left override", "{\"a\": \"\u009B\u202Ex\xFF", "last read: '\"" + r + r + "x" + r},
      {"a long token of two-byte characters", "{\"a\": \"" + accents + "\xFF", "last read: '\"\u00E9\u00E9"},
      {"control characters in a key", R"({"a\u0007\u001b[2Jb":")" + std::string(5000, 'v') + R"("})",
       "Setting \"a" + r + r + "[2Jb\" in"},
      {"a long key of three-byte characters", R"({")" + cjkKey + R"(":")" + std::string(5000, 'v') + R"("})",
       "Setting \"" + cjkKey.substr(0, 60) + "\u2026\" in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ConsoleCapture console;
    auto settings = AppSettings::load(write(c.file, "quoted.json"));
    ASSERT_EQ(settings.refusals.size(), 1u);
    const std::string& refusal = settings.refusals.front();
    EXPECT_NE(refusal.find(c.quoted), std::string::npos) << refusal;
    EXPECT_EQ(kit::shownText(refusal), refusal) << "nothing in it is no text: " << refusal;
    EXPECT_LT(refusal.size(), 400u);
    EXPECT_EQ(console.lines(), settings.refusals) << "said once";
  }
}

TEST_F(AppSettingsTest, ABrokenFileGivesNoValuesAndSaysWhatIsMissing) {
  auto broken = AppSettings::load(write("{not json"));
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
