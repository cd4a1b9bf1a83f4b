/*
 * Tests FileManager against a temporary folder: copying, moving and replacing with their refusal
 * rules, directory listing, whole-file reads and writes, and the application's data folder. Before
 * each test the fixture points the shared manager's documents directory inside the temporary
 * folder, and afterwards sets it back. Failing calls return a result whose ok() is false and whose
 * error() gives the reason, and refused calls are checked to leave both files as they were.
 */
#include "kit/foundation/FileManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/foundation/ApplicationName.h"
#include "kit/foundation/UserDefaults.h"
#include "support/TempFolder.h"

namespace {

using kit::FileManager;

class FileManagerTest : public ::testing::Test {
 protected:
  // The first test expects this folder to exist without creating it.
  void SetUp() override { files.setDocumentsDirectory(folder / "Documents"); }
  void TearDown() override { files.setDocumentsDirectory(""); }
  TempFolder folder;
  // A reference to the process-wide manager, which is why TearDown has to undo the setting.
  FileManager& files = FileManager::defaultManager();
};

TEST_F(FileManagerTest, CopyRefusesAnExistingTargetAndLeavesItAlone) {
  const std::string docs = files.documentsDirectory();
  EXPECT_TRUE(files.fileExists(docs));
  ASSERT_TRUE(files.writeData("new report", folder / "download.tmp"));
  ASSERT_TRUE(files.writeData("old report", docs + "/report.pdf"));

  // Copy never overwrites: the target keeps "old report", and the error says the target exists.
  auto refused = files.copyItem(folder / "download.tmp", docs + "/report.pdf");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("exists"), std::string::npos) << refused.error();
  EXPECT_EQ(files.readData(docs + "/report.pdf"), "old report");

  EXPECT_TRUE(files.copyItem(folder / "download.tmp", docs + "/report-2.pdf"));
  EXPECT_EQ(files.readData(docs + "/report-2.pdf"), "new report");
  // A missing source fails without creating the target.
  EXPECT_FALSE(files.copyItem(folder / "missing", docs + "/other.pdf").ok());
  EXPECT_FALSE(files.fileExists(docs + "/other.pdf"));

  // Move follows the same rule as copy. download.tmp is still present here because copies keep
  // their source.
  EXPECT_FALSE(files.moveItem(folder / "download.tmp", docs + "/report.pdf").ok());
  EXPECT_TRUE(files.moveItem(folder / "download.tmp", docs + "/moved.pdf"));
  EXPECT_FALSE(files.fileExists(folder / "download.tmp"));
}

TEST_F(FileManagerTest, ReplaceSwapsInTheNewFileAndLeavesNoTemporaryBehind) {
  const std::string docs = files.documentsDirectory();
  ASSERT_TRUE(files.writeData("new report", folder / "download.tmp"));
  ASSERT_TRUE(files.writeData("old report", docs + "/report.pdf"));
  EXPECT_TRUE(files.replaceItem(folder / "download.tmp", docs + "/report.pdf"));
  EXPECT_EQ(files.readData(docs + "/report.pdf"), "new report");
  EXPECT_EQ(files.readData(folder / "download.tmp"), "new report");  // a copy: the source stays
  EXPECT_TRUE(files.replaceItem(folder / "download.tmp", docs + "/fresh.pdf"));
  EXPECT_EQ(files.readData(docs + "/fresh.pdf"), "new report");

  ASSERT_TRUE(files.createDirectory(docs + "/folder"));
  // A directory is never replaced by a file, and a missing source leaves the target's content as
  // it was.
  EXPECT_FALSE(files.replaceItem(folder / "download.tmp", docs + "/folder").ok());
  EXPECT_TRUE(files.fileExists(docs + "/folder"));
  EXPECT_FALSE(files.replaceItem(folder / "missing", docs + "/report.pdf").ok());
  EXPECT_EQ(files.readData(docs + "/report.pdf"), "new report");
  std::vector<std::string> names;
  // Listed with std::filesystem rather than contentsOfDirectory, which skips hidden names, so a
  // left-over hidden temporary file would show here.
  for (const auto& entry : std::filesystem::directory_iterator(docs)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "fresh.pdf", "report.pdf"}));
}

TEST_F(FileManagerTest, MoveReplacingPutsTheVeryFileInPlaceWithoutACopy) {
  const std::string docs = files.documentsDirectory();
  ASSERT_TRUE(files.writeData("new report", folder / "download.tmp"));
  ASSERT_TRUE(files.writeData("old report", docs + "/report.pdf"));
  struct stat before {};
  ASSERT_EQ(::stat((folder / "download.tmp").c_str(), &before), 0);
  EXPECT_TRUE(files.moveItemReplacing(folder / "download.tmp", docs + "/report.pdf"));
  struct stat after {};
  ASSERT_EQ(::stat((docs + "/report.pdf").c_str(), &after), 0);
  // An equal inode number shows the same file was renamed, not copied and the source deleted.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, moved, not a second one written";
  EXPECT_EQ(files.readData(docs + "/report.pdf"), "new report");
  EXPECT_FALSE(files.fileExists(folder / "download.tmp"));

  ASSERT_TRUE(files.writeData("again", folder / "download.tmp"));
  ASSERT_TRUE(files.createDirectory(docs + "/folder"));
  EXPECT_FALSE(files.moveItemReplacing(folder / "download.tmp", docs + "/folder").ok());
  EXPECT_FALSE(files.moveItemReplacing(folder / "missing", docs + "/report.pdf").ok());
  // Both refusals leave the source and the target unchanged.
  EXPECT_EQ(files.readData(folder / "download.tmp"), "again") << "a refused move changes nothing";
  EXPECT_EQ(files.readData(docs + "/report.pdf"), "new report");
}

TEST_F(FileManagerTest, ListingSkipsHiddenFilesAndIsSortedByName) {
  const std::string docs = files.documentsDirectory();
  // Names starting with a dot, temporary files included, are left out of the listing.
  for (const char* name : {"b.jpg", ".hidden", "a.pdf", ".UserDefaults.json.tmp-x"}) {
    TempFolder::write(docs + "/" + name, "x");
  }
  ASSERT_TRUE(files.createDirectory(docs + "/sub/deeper"));
  // Full paths are returned, sorted by name. A subdirectory appears as one entry, and its contents
  // are not listed.
  EXPECT_EQ(files.contentsOfDirectory(docs),
            (std::vector<std::string>{docs + "/a.pdf", docs + "/b.jpg", docs + "/sub"}));
  auto missing = files.contentsOfDirectory(folder / "missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().empty());
}

TEST_F(FileManagerTest, DataRoundTripsReplacesWholeAndFailuresSayWhy) {
  const std::string path = folder / "nested/label.zpl";
  // The explicit length of 7 keeps the NUL and the 0xff byte, which a C-string length would cut
  // off.
  const kit::Data bytes("^XA\0\xff^XZ", 7);
  ASSERT_TRUE(files.writeData(bytes, path));  // missing folders are made
  EXPECT_EQ(files.readData(path), bytes);
  // A shorter write replaces the file whole, with no old bytes left at the end.
  ASSERT_TRUE(files.writeData("short", path));
  EXPECT_EQ(files.readData(path), "short");
  EXPECT_EQ(files.contentsOfDirectory(folder / "nested"), (std::vector<std::string>{path}));  // no temp left

  auto missing = files.readData(folder / "missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().empty());
  // Reading a directory fails too.
  EXPECT_FALSE(files.readData(folder / "nested").ok());

  bool isDirectory = true;
  EXPECT_TRUE(files.fileExists(path, &isDirectory));
  EXPECT_FALSE(isDirectory);
  // Removal takes the folder with the file inside; removing it again fails because it is gone.
  EXPECT_TRUE(files.removeItem(folder / "nested"));
  EXPECT_FALSE(files.fileExists(path));
  EXPECT_FALSE(files.removeItem(folder / "nested").ok());
}

// The files kept between runs are in the folder of the name the application gave.
TEST_F(FileManagerTest, TheApplicationsFilesAreInTheFolderOfItsName) {
  // XDG_DATA_HOME is process-wide, so its old value, or its absence, is saved and put back at the
  // end.
  const char* before = std::getenv("XDG_DATA_HOME");
  const std::string saved = before ? before : "";
  ::setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  kit::setApplicationName("fieldapp");
  EXPECT_EQ(FileManager::applicationDocumentsDirectory(), folder / "fieldapp/Documents");
  EXPECT_EQ(kit::UserDefaults::applicationFilePath(), folder / "fieldapp/UserDefaults.json");
  kit::setApplicationName("");
  // program_invocation_short_name is glibc's name of the running program.
  EXPECT_EQ(kit::applicationDataDirectory(), folder / program_invocation_short_name)
      << "named after the program until named";
  if (before) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
