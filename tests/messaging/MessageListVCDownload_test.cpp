// A message's attachment in the thread: the technician taps the round button beside the bubble,
// the thread dims while the file comes, and the share sheet offers the file saved in the
// documents folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/FileManager.h"
#include "kit/media/ActivityViewController.h"
#include "kit/ui/Storyboard.h"
#include "messaging/MessageListVC.h"
#include "messaging/MessageBubbleCell.h"
#include "messaging/MessageFixture.h"
#include "support/TempFolder.h"

namespace {

using namespace messagetest;
namespace fs = std::filesystem;

constexpr const char* kLink = "https://lab.example.test/files/attachment-3";

json withFile(const std::string& link, const std::string& name) {
  return generalRecord("41", "Supplies", {{"filelink", link}, {"filename", name}, {"sender_id", 3}});
}

std::string readFile(const std::string& path) {
  auto data = kit::FileManager::defaultManager().readData(path);
  return data.ok() ? std::string(data->begin(), data->end()) : std::string("<missing>");
}

// Every path under `folder`, relative to it.
std::vector<std::string> treeOf(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    paths.push_back(fs::relative(entry.path(), folder));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<std::string> documentNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class ThreadDownload {
 public:
  explicit ThreadDownload(json records) {
    app.usePlaceholderFor("HomeVC");
    app.launchSignedIn("7");
    kit::ActivityViewController::clearSharedItems();
    auto thread = kit::Storyboard::named("Main").instantiate<MessageListVC>("MessageListVC");
    if (!thread) throw std::runtime_error("no thread screen");
    thread->messageDataArray = std::move(records);
    app.navigation()->pushViewController(thread, false);
    app.settle();
    screen = thread;
  }

  kit::Button& downloadButton(int row) {
    auto cell = screen->messagesTableView->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0));
    auto bubble = std::dynamic_pointer_cast<MessageBubbleCell>(cell);
    auto button = bubble ? bubble->downloadFileButton : nullptr;
    if (!button) throw std::runtime_error("no download button at row " + std::to_string(row));
    return *button;
  }

  std::shared_ptr<kit::ActivityViewController> sheet() const {
    return std::dynamic_pointer_cast<kit::ActivityViewController>(app.presented());
  }

  // Taps the row's button and answers the download with `body`.
  void download(int row, const std::string& body, kit::RecordedDownloadReply how = {}) {
    app.tap(downloadButton(row));
    app.nextDownload().replyDownload(body, how);
  }

  void closeSheet() {
    if (auto s = sheet()) s->complete(std::nullopt, false);
    app.advance(0.5);
  }

  std::string documents() const { return kit::FileManager::defaultManager().documentsDirectory(); }

  AppHarness app;
  std::shared_ptr<MessageListVC> screen;
};

TEST(MessageListVCDownload, DownloadsWithProgressOverTheDimmedThreadThenSharesTheSavedFile) {
  ThreadDownload t(json::array({withFile(kLink, "checklist.pdf")}));
  auto& screen = *t.screen;
  EXPECT_EQ(screen.progessBackView->alpha(), 0);
  t.app.tap(t.downloadButton(0));
  EXPECT_EQ(screen.progessBackView->alpha(), 1);
  ASSERT_TRUE(screen.progessBackView->lastAnimation());
  EXPECT_EQ(screen.progessBackView->lastAnimation()->duration, 0.4);
  auto request = t.app.nextDownload();
  EXPECT_EQ(request.url(), kLink);
  EXPECT_EQ(request.method(), "GET");

  const std::string body = std::string("%PDF-1.4\n") + std::string(149991, '\x7F');
  request.replyDownload(body, {60000, true});
  std::vector<std::string> progress;
  for (const auto& line : t.app.consoleLines()) {
    if (line.rfind("Downloaded ", 0) == 0) progress.push_back(line);
  }
  EXPECT_EQ(progress, (std::vector<std::string>{"Downloaded 60 KB / 150 KB", "Downloaded 120 KB / 150 KB",
                                                "Downloaded 150 KB / 150 KB"}));
  EXPECT_EQ(screen.progressView->progress(), 1.0);

  const std::string saved = t.documents() + "/checklist.pdf";
  EXPECT_EQ(readFile(saved), body);
  EXPECT_EQ(screen.destinationFileUrl->path(), saved);
  auto sheet = t.sheet();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->activityItems().size(), 1u);
  EXPECT_EQ(sheet->activityItems()[0].path(), saved);
  EXPECT_EQ(screen.progessBackView->alpha(), 0);
  t.closeSheet();
  EXPECT_FALSE(t.app.presented());
}

TEST(MessageListVCDownload, AnUnannouncedLengthLeavesTheBarEmptyUntilTheSheetOpens) {
  ThreadDownload t(json::array({withFile(kLink, "notes.txt")}));
  t.download(0, std::string(5000, 'n'), {1000, false});
  EXPECT_EQ(t.screen->progressView->progress(), 0);
  ASSERT_TRUE(t.sheet());
  EXPECT_EQ(readFile(t.documents() + "/notes.txt"), std::string(5000, 'n'));
}

TEST(MessageListVCDownload, ServerFileNamesStayInsideTheDocumentsFolder) {
  struct Case {
    const char* filename;
    const char* savedAs;
  };
  const Case cases[] = {
      {"../../x", "x"},
      {"a/b", "b"},
      {"..\\..\\evil.txt", "evil.txt"},
      {"/etc/passwd", "passwd"},
      {"re\x01po\x7Frt\n.pdf", "report.pdf"},
      {"tab\there\xC2\x85.txt", "tabhere.txt"},
      {"", "attachment.pdf"},
      {".", "attachment.pdf"},
      {"..", "attachment.pdf"},
      {"notes/..", "attachment.pdf"},
      {"dir/", "attachment.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "filename \"" << c.filename << "\"");
    ThreadDownload t(json::array({withFile("https://lab.example.test/files/sheet.pdf", c.filename)}));
    // Deep enough that a climb out of the documents folder would land in the tree looked at.
    TempFolder outer("corvane-download");
    const std::string documents = outer / "a/b/Documents";
    kit::FileManager::defaultManager().setDocumentsDirectory(documents);
    t.download(0, "bytes");
    EXPECT_EQ(treeOf(outer.path()), (std::vector<std::string>{"a", "a/b", "a/b/Documents",
                                                              std::string("a/b/Documents/") + c.savedAs}));
    auto sheet = t.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->activityItems().at(0).path(), documents + "/" + c.savedAs);
    EXPECT_EQ(readFile(documents + "/" + c.savedAs), "bytes");
  }
}

TEST(MessageListVCDownload, AFailedDownloadHidesTheDimSaysSoAndKeepsTheReplyBeingTyped) {
  struct Case {
    const char* name;
    json record;
    bool requested;  // a download went out, and fails
    std::string toast;
  };
  const Case cases[] = {
      {"transport", withFile(kLink, "a.pdf"), true, "The attachment could not be downloaded"},
      {"not found", withFile(kLink, "a.pdf"), true, "The attachment could not be downloaded"},
      {"file scheme", withFile("file:///etc/passwd", "a.pdf"), false, "This attachment has no valid link"},
      {"ftp", withFile("ftp://lab.example.test/a.pdf", "a.pdf"), false, "This attachment has no valid link"},
      {"not a link", withFile("see the office", "a.pdf"), false, "This attachment has no valid link"},
      {"no filelink", generalRecord("41", "Supplies", {{"sender_id", 3}}), false,
       "This attachment has no valid link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json record = c.record;
    if (std::string(c.name) == "no filelink") record.erase("filelink");
    ThreadDownload t(json::array({record}));
    t.app.type(*t.screen->messageTextField->textView(), "Half a reply");
    t.app.tap(t.downloadButton(0));
    if (c.requested) {
      auto download = t.app.nextDownload();
      if (std::string(c.name) == "transport") {
        download.failTransport();
      } else {
        download.replyDownload("<html>404</html>", {}, 404);
      }
    }
    EXPECT_EQ(t.app.lastToast(), (ToastSeen{c.toast, 3.0, kit::ToastPosition::centre}));
    EXPECT_EQ(t.screen->progessBackView->alpha(), 0);
    EXPECT_FALSE(t.sheet());
    EXPECT_TRUE(documentNames(t.documents()).empty());
    EXPECT_EQ(t.screen->messageTextField->text(), "Half a reply");
  }
}

TEST(MessageListVCDownload, OnlyMessagesWithAFileLinkOfferTheButton) {
  ThreadDownload t(json::array({withFile("null", "a.pdf"), withFile("", "b.pdf"), withFile(kLink, "c.pdf")}));
  EXPECT_EQ(t.downloadButton(0).alpha(), 0);
  EXPECT_EQ(t.downloadButton(1).alpha(), 0);
  EXPECT_EQ(t.downloadButton(2).alpha(), 1);
  EXPECT_FALSE(t.app.tryTap(t.downloadButton(0)));
  EXPECT_FALSE(t.app.tryTap(t.downloadButton(1)));
  EXPECT_EQ(t.app.unansweredRequestCount(), 0u);
  EXPECT_EQ(t.screen->progessBackView->alpha(), 0);
}

TEST(MessageListVCDownload, ANewDownloadOfASavedNameReplacesTheOldFileThenIsShared) {
  ThreadDownload t(json::array({withFile(kLink, "route.txt"), withFile(kLink, "route.txt")}));
  t.download(0, "first version");
  t.closeSheet();
  t.download(1, "second version");
  const std::string saved = t.documents() + "/route.txt";
  EXPECT_EQ(readFile(saved), "second version");
  EXPECT_EQ(documentNames(t.documents()), std::vector<std::string>{"route.txt"});
  auto shares = kit::ActivityViewController::sharedItems();
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[1].at(0).path(), saved);
}

}  // namespace
