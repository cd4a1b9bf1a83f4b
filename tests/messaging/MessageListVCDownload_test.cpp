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
#include "messaging/ThreadFixture.h"
#include "support/TempFolder.h"

namespace {

using namespace messagetest;
namespace fs = std::filesystem;

// The attachment link most tests use; the first test checks that the request goes to exactly this
// string, and the replace test appends a suffix to make a second, different link.
constexpr const char* kLink = "https://lab.example.test/files/attachment-3";

// Builds a record in office conversation 41 whose filelink and filename are the given strings,
// sent with sender_id 3, the side the office thread draws as a received bubble carrying the
// download button.
json withFile(const std::string& link, const std::string& name) {
  return generalRecord("41", "Supplies", {{"filelink", link}, {"filename", name}, {"sender_id", 3}});
}

// Every path under `folder`, relative to it.
std::vector<std::string> treeOf(const std::string& folder) {
  // Files and folders alike are collected depth first and then sorted, so a comparison with an
  // expected list does not depend on the order the filesystem yields entries; a folder that does
  // not exist makes the iterator throw.
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    paths.push_back(fs::relative(entry.path(), folder));
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Each test starts by emptying the class-wide list that ActivityViewController::sharedItems()
// reads back, because the replace test counts every set of items handed to a share sheet.
class MessageListVCDownload : public ThreadTest {
 protected:
  MessageListVCDownload() { kit::ActivityViewController::clearSharedItems(); }

  // The thread of `records`, opened from the office's list.
  MessageListVC& open(json records) { return openThread(kSideMenu, json::array({std::move(records)})); }

  // Scrolls the row to the middle without animation and runs a layout pass, so the row's cell is
  // on screen and laid out before its button is read.
  kit::Button& downloadButton(MessageListVC& thread, int row) {
    thread.messagesTableView->scrollToRowAtIndexPath(kit::IndexPath::forRow(row, 0),
                                                     kit::TableViewScrollPosition::middle, false);
    app.window().layoutPass();
    return *bubbleAt(thread, row).downloadFileButton;
  }

  // Null when nothing is presented or when the presented screen is not a share sheet, so tests can
  // use it as a yes-or-no test of whether the sheet opened.
  std::shared_ptr<kit::ActivityViewController> sheet() const {
    return std::dynamic_pointer_cast<kit::ActivityViewController>(app.presented());
  }

  // Taps the row's button and answers the download with `body`.
  void download(MessageListVC& thread, int row, const std::string& body, kit::RecordedDownloadReply how = {}) {
    // The tap must come first because it issues the request that nextDownload then answers; `how`
    // controls the shape of the reply and defaults to an empty value.
    app.tap(downloadButton(thread, row));
    app.nextDownload().replyDownload(body, how);
  }

  void closeSheet() {
    // Ends the sheet as dismissed with no activity chosen and then lets half a second pass for the
    // dismissal; it does nothing to a sheet when none is shown.
    if (auto s = sheet()) s->complete(std::nullopt, false);
    app.advance(0.5);
  }

  // Read on every call, because a test may point the file manager's documents folder somewhere
  // else after the fixture is built.
  static std::string documents() { return kit::FileManager::defaultManager().documentsDirectory(); }
  static std::string read(const std::string& path) { return TempFolder::read(path); }
};

TEST_F(MessageListVCDownload, DownloadsWithProgressOverTheDimmedThreadThenSharesTheSavedFile) {
  auto& thread = open(json::array({generalRecord("41", "Supplies"), withFile(kLink, "checklist.pdf")}));
  // The dim over the thread is hidden before the tap and fully shown right after it, with a 0.4
  // second fade.
  EXPECT_EQ(thread.progessBackView->alpha(), 0);
  app.tap(downloadButton(thread, 1));
  EXPECT_EQ(thread.progessBackView->alpha(), 1);
  ASSERT_TRUE(thread.progessBackView->lastAnimation());
  EXPECT_EQ(thread.progessBackView->lastAnimation()->duration, 0.4);
  auto request = app.nextDownload();
  EXPECT_EQ(request.url(), kLink);
  EXPECT_EQ(request.method(), "GET");
  // The body is capped at 50 MiB, which is 52,428,800 bytes.
  EXPECT_EQ(request.maximumBodyLength(), 50 * 1024 * 1024);
  EXPECT_EQ(request.timeout(), 30) << "less than a kilobyte a second for this long is a stalled download";

  // The nine header bytes and 149,991 filler bytes make exactly 150,000, so replying in
  // 60,000-byte pieces with the length announced logs 60, 120 and 150 KB, counted in thousands of
  // bytes.
  const std::string body = std::string("%PDF-1.4\n") + std::string(149991, '\x7F');
  request.replyDownload(body, {60000, true});
  std::vector<std::string> progress;
  // rfind from position 0 works as a prefix test, so only the progress lines are kept and any
  // other console output is ignored.
  for (const auto& line : app.consoleLines()) {
    if (line.rfind("Downloaded ", 0) == 0) progress.push_back(line);
  }
  EXPECT_EQ(progress, (std::vector<std::string>{"Downloaded 60 KB / 150 KB", "Downloaded 120 KB / 150 KB",
                                                "Downloaded 150 KB / 150 KB"}));
  EXPECT_EQ(thread.progressView->progress(), 1.0);

  // The file is saved under its server name in the documents folder. The path recorded on the
  // thread and the single item handed to the sheet are that same path, and the dim is gone by the
  // time the sheet shows.
  const std::string saved = documents() + "/checklist.pdf";
  EXPECT_TRUE(read(saved) == body);
  EXPECT_EQ(thread.destinationFileUrl->path(), saved);
  auto shared = sheet();
  ASSERT_TRUE(shared);
  ASSERT_EQ(shared->activityItems().size(), 1u);
  EXPECT_EQ(shared->activityItems()[0].path(), saved);
  EXPECT_EQ(thread.progessBackView->alpha(), 0);
  closeSheet();
  EXPECT_FALSE(app.presented());
}

TEST_F(MessageListVCDownload, AnUnannouncedLengthLeavesTheBarEmptyUntilTheSheetOpens) {
  auto& thread = open(json::array({withFile(kLink, "notes.txt")}));
  // With {1000, false} the 5,000 bytes arrive in 1,000-byte pieces and no length is announced, so
  // no fraction can be computed and the bar stays at 0, yet the file is still saved whole and
  // shared.
  download(thread, 0, std::string(5000, 'n'), {1000, false});
  EXPECT_EQ(thread.progressView->progress(), 0);
  ASSERT_TRUE(sheet());
  EXPECT_EQ(read(documents() + "/notes.txt"), std::string(5000, 'n'));
}

TEST_F(MessageListVCDownload, ServerFileNamesStayInsideTheDocumentsFolder) {
  struct Case {
    const char* filename;
    const char* savedAs;
  };
  // Each server filename is paired with its expected saved name. Only the part after the last
  // forward or back slash is kept and non-printing characters are dropped. A name left empty, a
  // dot, two dots, or one ending in a separator falls back to attachment.pdf.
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
  json records = json::array();
  // Every record shares one link, so only the filename decides where each download lands.
  for (const Case& c : cases) records.push_back(withFile("https://lab.example.test/files/sheet.pdf", c.filename));
  auto& thread = open(records);
  // Deep enough that a climb out of the documents folder would land in the tree looked at.
  TempFolder outer("corvane-download");
  const std::string folder = outer / "a/b/Documents";
  kit::FileManager::defaultManager().setDocumentsDirectory(folder);
  // The expected tree starts with the three folders. Each case adds its saved file unless an
  // earlier case already made it, as the later attachment.pdf cases do, so those cases overwrite a
  // file rather than add one.
  std::vector<std::string> tree = {"a", "a/b", "a/b/Documents"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "filename \"" << c.filename << "\"");
    download(thread, static_cast<int>(i), std::string("saved as ") + c.filename);
    const std::string savedAs = std::string("a/b/Documents/") + c.savedAs;
    if (std::find(tree.begin(), tree.end(), savedAs) == tree.end()) tree.push_back(savedAs);
    std::sort(tree.begin(), tree.end());
    // Comparing the whole outer tree also catches a file written above or beside the documents
    // folder, not only a wrong name inside it.
    EXPECT_EQ(treeOf(outer.path()), tree);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->activityItems().at(0).path(), folder + "/" + c.savedAs);
    EXPECT_EQ(read(folder + "/" + c.savedAs), std::string("saved as ") + c.filename);
    // The sheet has to be closed before the next tap, or sheet() would still find this case's
    // sheet.
    closeSheet();
  }
}

TEST_F(MessageListVCDownload, AFailedDownloadHidesTheDimSaysSoAndKeepsTheReplyBeingTyped) {
  using Kind = kit::URLError::Kind;
  struct Case {
    const char* name;
    std::string link;  // empty: no "filelink" at all
    int status;        // the answer to the download; 0: a transport failure, -1: nothing is fetched
    std::string toast;
    std::string body = "<html>error</html>";
    Kind kind = Kind::cannotConnect;  // of a transport failure
  };
  const std::string failed = "The attachment could not be downloaded";
  const std::string invalid = "This attachment has no valid link";
  // A status of 0 fails the transport with `kind`, and a positive status answers with that code
  // and `body`, so an empty 200 body also counts as failed. A status of -1 sends nothing: a file
  // or ftp scheme, plain text, or a missing filelink key is refused before any request.
  const Case cases[] = {
      {"transport", kLink, 0, failed},
      {"not found", kLink, 404, failed},
      {"server error", kLink, 500, failed},
      {"an empty body", kLink, 200, failed, ""},
      {"a body beyond the limit", kLink, 0, failed, "", Kind::dataLengthExceedsMaximum},
      {"a stalled transfer", kLink, 0, failed, "", Kind::timedOut},
      {"a body cut off before its length", kLink, 0, failed, "", Kind::other},
      {"file scheme", "file:///etc/passwd", -1, invalid},
      {"ftp", "ftp://lab.example.test/a.pdf", -1, invalid},
      {"not a link", "see the office", -1, invalid},
      {"no filelink", "", -1, invalid},
  };
  json records = json::array();
  for (const Case& c : cases) {
    json record = withFile(c.link, "a.pdf");
    // The empty-link case removes the key itself, which is a different input from the empty-string
    // link that the button test shows hidden.
    if (c.link.empty()) record.erase("filelink");
    records.push_back(record);
  }
  auto& thread = open(records);
  // The half-typed reply is set up once and checked after every case, so no failure path may clear
  // the input.
  typeReply(thread, "Half a reply");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    app.advance(3.0);  // the last toast has gone
    app.tap(downloadButton(thread, static_cast<int>(i)));
    if (c.status == 0) app.nextDownload().failTransport(c.kind);
    if (c.status > 0) app.nextDownload().replyDownload(c.body, {}, c.status);
    // Whatever the failure, the toast lasts 3 seconds in the centre, the dim is hidden, no sheet
    // opens and the documents folder stays empty.
    EXPECT_EQ(app.lastToast(), (ToastSeen{c.toast, 3.0, kit::ToastPosition::centre}));
    EXPECT_EQ(thread.progessBackView->alpha(), 0);
    EXPECT_FALSE(sheet());
    EXPECT_TRUE(treeOf(documents()).empty());
    EXPECT_EQ(thread.messageTextField->text(), "Half a reply");
  }
  // Lets the last case's toast leave before the test ends.
  app.advance(3.0);
}

TEST_F(MessageListVCDownload, BackStaysAboveTheDimAndEndsTheDownloadWithoutAWord) {
  auto& thread = open(json::array({withFile(kLink, "slow.pdf")}));
  app.tap(downloadButton(thread, 0));
  // Half a second into the download the dim is fully shown, so the back tap below has to reach the
  // button through it.
  app.advance(0.5);
  EXPECT_EQ(thread.progessBackView->alpha(), 1);
  auto download = app.nextDownload();
  const size_t toastsBefore = app.toasts().size();
  ASSERT_TRUE(app.tryTap(*thread.btnBack)) << "Back takes the finger over the dim";
  app.advance(1.0);
  EXPECT_FALSE(app.topIs<MessageListVC>());
  // Leaving the screen cancels the outstanding request in the recording session instead of letting
  // it finish.
  EXPECT_EQ(app.session().request(download.id())->state, kit::RecordingSession::State::cancelled);
  EXPECT_EQ(app.toasts().size(), toastsBefore) << "leaving is no failure to report";
  EXPECT_FALSE(sheet());
  EXPECT_TRUE(treeOf(documents()).empty());
  app.allowUnansweredRequests();  // the list the thread was opened from reloads
}

TEST_F(MessageListVCDownload, AFileThatCannotBeSavedOrFoundIsSaidSoAndNotShared) {
  auto& thread = open(json::array({withFile(kLink, "route"), withFile(kLink, ".profile")}));
  // A folder already sitting at route's path makes the save fail, and the check after the toast
  // makes sure the folder survives untouched.
  ASSERT_TRUE(kit::FileManager::defaultManager().createDirectory(documents() + "/route"));
  download(thread, 0, "bytes");
  EXPECT_EQ(app.lastToast(), (ToastSeen{"The attachment could not be saved", 3.0, kit::ToastPosition::centre}));
  EXPECT_FALSE(sheet());
  EXPECT_EQ(thread.progessBackView->alpha(), 0);
  EXPECT_TRUE(fs::is_directory(documents() + "/route"));
  app.advance(3.0);
  // Saved, but a hidden file is not listed, so there is nothing to share.
  download(thread, 1, "bytes");
  EXPECT_EQ(app.lastToast(), (ToastSeen{"The saved attachment could not be found", 3.0, kit::ToastPosition::centre}));
  EXPECT_FALSE(sheet());
  EXPECT_EQ(thread.progessBackView->alpha(), 0);
  app.advance(3.0);
}

TEST_F(MessageListVCDownload, OnlyMessagesWithAFileLinkOfferTheButton) {
  auto& thread = open(json::array({withFile("null", "a.pdf"), withFile("", "b.pdf"), withFile(kLink, "c.pdf")}));
  // A filelink holding the text null or an empty string hides the button at alpha 0. tryTap
  // refuses a hidden button, so no request is made and the dim stays hidden.
  EXPECT_EQ(downloadButton(thread, 0).alpha(), 0);
  EXPECT_EQ(downloadButton(thread, 1).alpha(), 0);
  EXPECT_EQ(downloadButton(thread, 2).alpha(), 1);
  EXPECT_FALSE(app.tryTap(downloadButton(thread, 0)));
  EXPECT_FALSE(app.tryTap(downloadButton(thread, 1)));
  EXPECT_EQ(app.unansweredRequestCount(), 0u);
  EXPECT_EQ(thread.progessBackView->alpha(), 0);
}

TEST_F(MessageListVCDownload, ANewDownloadOfASavedNameReplacesTheOldFileThenIsShared) {
  // There are two different links with the same filename. The second download overwrites
  // route.txt, leaving one file, and the share list holds both sheets' items, the second pointing
  // at the replaced file.
  auto& thread = open(json::array({withFile(kLink, "route.txt"), withFile(kLink + std::string("-2"), "route.txt")}));
  download(thread, 0, "first version");
  closeSheet();
  download(thread, 1, "second version");
  const std::string saved = documents() + "/route.txt";
  EXPECT_EQ(read(saved), "second version");
  EXPECT_EQ(treeOf(documents()), std::vector<std::string>{"route.txt"});
  auto shares = kit::ActivityViewController::sharedItems();
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[1].at(0).path(), saved);
}

}  // namespace
