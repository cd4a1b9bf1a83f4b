/*
 * Tests a store of JSON values under string keys, reached through an in-memory variant, an
 * installable standard instance and a file-backed variant. stringForKey returns only stored text,
 * while boolForKey and doubleForKey convert numbers, booleans and some texts and fall back to
 * false or zero. The file tests use a temporary folder. They check that values survive reopening,
 * that an interrupted save or an unreadable file still leaves a usable store with a console line,
 * and that a failed write keeps the value in memory while synchronize reports it.
 */
#include "kit/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "kit/foundation/Console.h"
#include "support/TempFolder.h"

namespace {

using kit::UserDefaults;
using nlohmann::json;

// One stored value, with what each typed read must return for it.
struct ReadCase {
  const char* key;
  json stored;
  std::optional<std::string> text;
  bool asBool;
  double asDouble;
};

TEST(UserDefaults, TypedReadsTreatAValueOfAnotherKindAsAbsentText) {
  // YES reads as true but as zero, numeric text reads as its number, and true reads as 1. Lists
  // and dictionaries read as false and zero.
  const ReadCase cases[] = {
      {"loggedin", "YES", "YES", true, 0},
      {"isfirsttime", "no", "no", false, 0},
      {"empty text", "", "", false, 0},
      {"numeric text", "3.5", "3.5", true, 3.5},
      {"Tech_USER_ID number", 42, std::nullopt, true, 42},
      {"zero", 0, std::nullopt, false, 0},
      {"bool", true, std::nullopt, true, 1},
      {"list", json::array({"a"}), std::nullopt, false, 0},
      {"dictionary", json{{"id", "7"}}, std::nullopt, false, 0},
  };
  auto defaults = UserDefaults::inMemory();
  // Every key is stored before any read, so each read also shows that storing the other keys left
  // it alone.
  for (const auto& c : cases) defaults->setObject(c.key, c.stored);
  for (const auto& c : cases) {
    EXPECT_EQ(defaults->stringForKey(c.key), c.text) << c.key;
    // objectForKey returns the stored JSON unchanged, whatever its kind.
    EXPECT_EQ(defaults->objectForKey(c.key), std::optional<json>(c.stored)) << c.key;
    EXPECT_EQ(defaults->boolForKey(c.key), c.asBool) << c.key;
    EXPECT_EQ(defaults->doubleForKey(c.key), c.asDouble) << c.key;
  }
  // A missing key gives nullopt from the optional reads and false or zero from the typed ones.
  EXPECT_EQ(defaults->stringForKey("missing"), std::nullopt);
  EXPECT_EQ(defaults->objectForKey("missing"), std::nullopt);
  EXPECT_FALSE(defaults->boolForKey("missing"));
  EXPECT_EQ(defaults->doubleForKey("missing"), 0);
}

TEST(UserDefaults, RemovingAndSettingNothingDropTheKey) {
  auto defaults = UserDefaults::inMemory();
  defaults->setString("Client_ID", "17");
  defaults->setString("selected_ClientID", "18");
  defaults->removeObject("Client_ID");
  // Setting null drops the key as removeObject does, and removing a key that was never stored
  // changes nothing.
  defaults->setObject("selected_ClientID", nullptr);
  defaults->removeObject("never stored");
  EXPECT_EQ(defaults->objectForKey("Client_ID"), std::nullopt);
  EXPECT_EQ(defaults->objectForKey("selected_ClientID"), std::nullopt);
  EXPECT_EQ(defaults->dictionaryRepresentation(), json::object());
}

TEST(UserDefaults, StandardIsWhatWasInstalled) {
  auto installed = UserDefaults::inMemory();
  // Until restore, standard() returns the installed store. Afterwards it returns the previous one,
  // which holds no Player_ID.
  auto guard = UserDefaults::install(installed);
  UserDefaults::standard().setString("Player_ID", "p-1");
  EXPECT_EQ(installed->stringForKey("Player_ID"), "p-1");
  guard.restore();
  EXPECT_EQ(UserDefaults::standard().stringForKey("Player_ID"), std::nullopt);
}

class DefaultsFile : public ::testing::Test {
 protected:
  TempFolder folder;
  // The file sits in a subfolder that the fixture does not create, so the first write has to
  // create the folder too.
  std::string path = folder / "corvane/UserDefaults.json";
};

TEST_F(DefaultsFile, ValuesSurviveARestartWithTheirKinds) {
  {
    auto defaults = UserDefaults::openFile(path);
    defaults->setString("loggedin", "YES");
    defaults->setString("User_Name", "Zoë Ødegaard");
    defaults->setDouble("count", 2.5);
    defaults->setObject("list", json::array({1, "two"}));
    defaults->setString("removed", "x");
    defaults->removeObject("removed");
  }
  auto reopened = UserDefaults::openFile(path);
  EXPECT_EQ(reopened->stringForKey("loggedin"), "YES");
  EXPECT_EQ(reopened->stringForKey("User_Name"), "Zoë Ødegaard");
  // The double and the list come back with their kinds, and the removed key stays gone.
  EXPECT_EQ(reopened->doubleForKey("count"), 2.5);
  EXPECT_EQ(reopened->objectForKey("list"), std::optional<json>(json::array({1, "two"})));
  EXPECT_EQ(reopened->objectForKey("removed"), std::nullopt);
  // synchronize returns true for a store whose writes succeed.
  EXPECT_TRUE(reopened->synchronize());
}

TEST_F(DefaultsFile, AnInterruptedSaveLeavesThePreviousFileAndItsTemporaryFileIsTidied) {
  // Stores a complete file first; the leftover written next is a partial temporary file beside it.
  UserDefaults::openFile(path)->setString("Tech_USER_ID", "12");
  // A save that died after writing part of its temporary file.
  const std::string leftover = folder / "corvane/.UserDefaults.json.tmp-a1b2c3";
  TempFolder::write(leftover, R"({"Tech_USER_ID": "99", "logg)");

  // Reopening reads the last complete file and deletes the leftover.
  auto reopened = UserDefaults::openFile(path);
  EXPECT_EQ(reopened->stringForKey("Tech_USER_ID"), "12");
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

TEST_F(DefaultsFile, AnUnreadableFileReadsAsEmptyWithAConsoleLineAndIsReplacedOnTheNextWrite) {
  // Four unreadable contents: cut-off JSON, an empty file, a JSON array instead of an object, and
  // raw bytes.
  const std::pair<const char*, std::string> contents[] = {
      {"truncated", R"({"loggedin": "YES", "Tech_US)"},
      {"empty", ""},
      {"not an object", R"(["loggedin", "YES"])"},
      {"binary", std::string("\0\xff\x13{", 4)},
  };
  for (const auto& [name, bytes] : contents) {
    std::filesystem::create_directories(folder / "corvane");
    TempFolder::write(path, bytes);
    // Captures console output from here on so the warning can be checked.
    kit::ConsoleCapture console;
    auto defaults = UserDefaults::openFile(path);
    EXPECT_EQ(defaults->dictionaryRepresentation(), json::object()) << name;
    EXPECT_TRUE(console.contains("UserDefaults.json is not readable")) << name;
    // The next write replaces the bad file, so a fresh open reads the new value.
    defaults->setString("loggedin", "no");
    EXPECT_EQ(UserDefaults::openFile(path)->stringForKey("loggedin"), "no") << name;
  }
}

TEST_F(DefaultsFile, AFailedWriteKeepsTheValueInMemoryAndSynchronizeReportsIt) {
  // A plain file sits where the folder should be, so every write under blocker fails.
  TempFolder::write(folder / "blocker", "a file where the folder should be");
  kit::ConsoleCapture console;
  auto defaults = UserDefaults::openFile(folder / "blocker/UserDefaults.json");
  defaults->setString("loggedin", "YES");
  // The value is still read from memory although it was never stored.
  EXPECT_EQ(defaults->stringForKey("loggedin"), "YES");
  EXPECT_TRUE(console.contains("cannot store the defaults"));
  // synchronize reports the failed write by returning false.
  EXPECT_FALSE(defaults->synchronize());
}

}  // namespace
