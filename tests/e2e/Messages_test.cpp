// Messages with the office over the real network: the technician opens "Messages" from the side
// menu, writes to an admin with a document attached, and the server keeps the message and its
// file; the reloaded list shows the new thread. In a thread, a reply with a photo lands with its
// file and the reloaded thread shows it, and a reply stays in its thread whether the server
// sends ids as texts or as numbers; an attachment sent earlier downloads from its thread byte
// for byte.

#include <gtest/gtest.h>

#include "dashboard/HomeVC.h"
#include "e2e/EndToEnd.h"
#include "kit/foundation/FileManager.h"
#include "kit/media/ActivityViewController.h"
#include "kit/media/DocumentPickerViewController.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/BarButtonItem.h"
#include "messaging/MessageBubbleCell.h"
#include "messaging/MessageListVC.h"
#include "messaging/MessageVC.h"
#include "ui/SidebarView.h"

using namespace e2e;

namespace {

// Index of the side-menu row that openMessages selects to reach the message screen.
constexpr int kMessagesItem = 3;

// The round button beside the bubble of a thread's row on screen.
kit::Button& downloadButtonOf(MessageListVC& thread, int row) {
  // The cast fails when the row is not on screen or holds no bubble; the function throws rather
  // than dereferencing null, and the message names the row.
  auto cell = std::dynamic_pointer_cast<MessageBubbleCell>(
      thread.messagesTableView->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
  if (!cell) throw std::runtime_error("no bubble on screen at row " + std::to_string(row));
  return *cell->downloadFileButton;
}

// Shared steps for the message tests. openMessages comes first; compose and attachDocument act on
// the screen it returns, in that order, before the send button is tapped.
class MessagesEndToEnd : public EndToEnd {
 protected:
  // A technician's general threads (the demo technician's unless told), opened from the side
  // menu, with both pick lists.
  MessageVC& openMessages(const DemoTechnician& technician = demoTechnicians().front()) {
    auto& home = signInToDashboard(technician);
    // The left bar button opens the side menu, whose table holds the Messages row.
    app().tap(*home.navigationItem().leftBarButtonItem());
    app().selectRow(*home.sidebarView->TableView, kMessagesItem);
    // A reference is returned, so a missing screen throws after waitFor has added its failure.
    if (!waitFor([&] { return app().topIs<MessageVC>(); }, "the message screen")) throw std::runtime_error("no screen");
    auto& screen = app().top<MessageVC>();
    // A timeout here is only recorded; each test then checks the list it needs.
    waitFor(
        [&] {
          return !screen.dataArray.empty() && !screen.adminDataArray.empty() && !screen.serviceHubDataArray.empty();
        },
        "the conversations and both pick lists");
    // The load's toast leaves before the technician taps what lies under it.
    waitFor([&] { return !app().toastOnScreen(); }, "the load's toast to leave");
    return screen;
  }

  // Opens the compose pop-up and fills it as a person does: subject, text and the first admin.
  void compose(MessageVC& screen, const std::string& subject, const std::string& text) {
    app().tap(*screen.btnAddMessage);
    app().type(*screen.subjectTextField, subject);
    app().type(*screen.messageTextView, text);
    app().dismissKeyboard();
    app().tap(*screen.selectRecButton);
    // Row 0 picks the first admin from the list the recipient button shows.
    app().selectRow(*screen.adminListTableView, 0);
  }

  // Attaches the file at `path` through the document picker.
  void attachDocument(MessageVC& screen, const std::string& path) {
    app().tap(*screen.selectFileButton);
    app().tapAlertAction("Document");
    // The Document action must present a document picker; anything else throws, since nothing
    // could be picked.
    auto picker = std::dynamic_pointer_cast<kit::DocumentPickerViewController>(app().presented());
    if (!picker) throw std::runtime_error("no document picker");
    picker->pick({path});
    // Settling lets the pick's handling finish before the test reads the screen's state.
    app().settle();
  }
};

TEST_F(MessagesEndToEnd, AMessageWithADocumentLandsWithItsFileAndShowsInTheReloadedList) {
  auto& screen = openMessages();
  EXPECT_EQ(screen.headingTitleLabel->text(), "Messsage");
  const size_t threadsBefore = screen.dataArray.size();
  // The list request sends only the technician's id.
  EXPECT_EQ(serverLog("fetchmessages").back().fieldNames(), (std::vector<std::string>{"tech_id"}));

  compose(screen, "Cooler & ice packs", "The cooler at Riverside needs new ice packs.");

  const std::string contents = "Riverside Manor: cooler 2 at 9 C, ice packs spent.\n";
  const std::string path = app().documentsPath() + "/cooler-log.txt";
  ASSERT_TRUE(kit::FileManager::defaultManager().writeData(contents, path).ok());
  attachDocument(screen, path);
  // The file button's title shows the picked file's extension.
  EXPECT_EQ(screen.filenameButton->currentTitle(), "txt");

  app().tap(*screen.addMessagePopupButton);
  LoggedRequest sent = waitForLogged("storemessage");
  EXPECT_EQ(sent.replyStatus(), "OK");
  // Only text parts are listed here; the document travels as a separate file part named "image".
  EXPECT_EQ(sent.fieldNames(),
            (std::vector<std::string>{"tech_id", "receiver_id", "supplyalert", "servicehub", "subject", "message"}));
  EXPECT_EQ(sent.field("subject"), "Cooler & ice packs");
  EXPECT_EQ(sent.field("supplyalert"), "0");
  ASSERT_EQ(sent.files().size(), 1u);
  EXPECT_EQ(sent.files()[0].value("name", ""), "image");
  EXPECT_EQ(sent.files()[0].value("filename", ""), "cooler-log.txt");
  EXPECT_EQ(sent.files()[0].value("content_type", ""), "text/plain");
  EXPECT_EQ(sent.files()[0].value("size", 0), static_cast<int>(contents.size()));

  waitFor([&] { return app().lastToast() && app().lastToast()->message == "Message sent successfully"; },
          "the server's confirmation");
  // One more thread than before shows that the list was loaded again after the send.
  ASSERT_TRUE(waitFor([&] { return screen.dataArray.size() == threadsBefore + 1; }, "the reloaded list"));
  // After a send the pop-up is hidden and the picked-document flag is cleared.
  EXPECT_EQ(screen.popupView->alpha(), 0);
  EXPECT_FALSE(screen.documentPicked);

  // The new thread leads the list, with the attachment the server keeps.
  auto heading = conversationHeading(screen.dataArray[0], MessageFamily::general);
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->subject, "Cooler & ice packs");
  JsonValue record = screen.dataArray[0].at(0);
  EXPECT_EQ(messageBodyText(record, MessageFamily::general), "The cooler at Riverside needs new ice packs.");
  EXPECT_EQ(record["filename"].text(), "cooler-log.txt");
  // The stored copy is fetched by the link's path only, straight from the fixture's server.
  auto link = kit::URL::fromString(record["filelink"].text().value_or(""));
  ASSERT_TRUE(link);
  EXPECT_EQ(fetchFromServer(link->path()), contents);
}

TEST_F(MessagesEndToEnd, ASupplyAlertWithoutAttachmentNamesTheChosenHub) {
  auto& screen = openMessages();
  compose(screen, "Tubes", "Out of lavender tops.");
  app().tap(*screen.supplyAlertButton);
  app().tap(*screen.selectServiceButton);
  app().selectRow(*screen.adminListTableView, 0);
  // The hub id is read from the screen after the first hub is chosen, so it can be compared with
  // what the server logged.
  const std::string hubId = screen.selectedHubId;
  EXPECT_FALSE(hubId.empty());
  app().tap(*screen.addMessagePopupButton);

  LoggedRequest sent = waitForLogged("storemessage");
  EXPECT_EQ(sent.replyStatus(), "OK");
  // With no file picked, "image" arrives as a text field rather than a file part.
  EXPECT_EQ(sent.fieldNames(), (std::vector<std::string>{"tech_id", "receiver_id", "supplyalert", "servicehub",
                                                         "subject", "message", "image"}));
  EXPECT_EQ(sent.field("supplyalert"), "1");
  EXPECT_EQ(sent.field("servicehub"), hubId);
  // Two list loads: the one made when the screen opened and the one after the send.
  ASSERT_TRUE(waitFor([&] { return serverLog("fetchmessages").size() == 2; }, "the list loaded again"));
  ASSERT_TRUE(waitFor(
      [&] {
        if (screen.dataArray.empty()) return false;
        auto heading = conversationHeading(screen.dataArray[0], MessageFamily::general);
        return heading && heading->subject == "Tubes";
      },
      "the new thread in the list"));
  auto body = messageBodyText(screen.dataArray[0].at(0), MessageFamily::general);
  ASSERT_TRUE(body);
  // The stored body of a supply alert includes the words "Supply alert".
  EXPECT_NE(body->find("Supply alert"), std::string::npos) << *body;
}

// The server may send a thread's ids as texts or as numbers (Marcus's records carry numbers);
// either way a reply in the second thread stays in that thread when it reloads.
struct IdsCase {
  // Used to name each instance of the parameterised test.
  const char* name;
  // The demo technician whose threads are opened; the ids differ in type between the two cases.
  const char* technicianId;
  // Whether that technician's thread records carry "message_id" as a JSON number.
  bool numericIds;
};

class ReplyIdsEndToEnd : public MessagesEndToEnd, public ::testing::WithParamInterface<IdsCase> {};

TEST_P(ReplyIdsEndToEnd, AReplyStaysInItsThreadWhenItReloads) {
  // Ends up as the last demo technician whose id matches the case.
  DemoTechnician technician;
  for (const auto& t : demoTechnicians()) {
    if (t.id == GetParam().technicianId) technician = t;
  }
  auto& list = openMessages(technician);
  // The second thread (row 1) is used, so at least two threads are needed.
  ASSERT_GE(list.dataArray.size(), 2u);
  app().selectRow(*list.tblMessageList, 1);
  ASSERT_TRUE(app().topIs<MessageListVC>());
  auto& thread = app().top<MessageListVC>();
  app().window().layoutPass();
  const nlohmann::json first = thread.messageDataArray.at(0);
  // This confirms the case's data really carries ids of the expected JSON type.
  EXPECT_EQ(first["message_id"].is_number(), GetParam().numericIds);
  // idText gives the same text for either form, which is what the logged field is compared with.
  const std::string threadId = idText(JsonValue(&first["message_id"]));
  const size_t before = thread.allMessagesArray.size();

  app().type(*thread.messageTextField->textView(), "On it");
  app().tap(*std::dynamic_pointer_cast<kit::Button>(thread.messageTextField->rightView()));
  LoggedRequest sent = waitForLogged("storemessage");
  EXPECT_EQ(sent.replyStatus(), "OK");
  EXPECT_EQ(sent.field("message_id"), threadId);  // as the server reads it, without the blank
  EXPECT_EQ(sent.field("subject"), first["subject"].get<std::string>());

  ASSERT_TRUE(waitFor([&] { return thread.allMessagesArray.size() == before + 1; }, "the reloaded thread"));
  // An unchanged first record shows that the reload returned the same thread.
  EXPECT_EQ(thread.messageDataArray.at(0), first) << "another conversation took the thread's place";
  EXPECT_EQ(messageBodyText(JsonValue(&thread.allMessagesArray.back()), MessageFamily::general), "On it");
  // The test ends only once the transient toast and overlay have left.
  waitFor([&] { return !app().toastOnScreen() && !app().overlayRunning(); }, "the toasts and overlay to leave");
}

// The third argument names each instance after IdsCase::name, for example
// Technicians/ReplyIdsEndToEnd.AReplyStaysInItsThreadWhenItReloads/textIds.
INSTANTIATE_TEST_SUITE_P(Technicians, ReplyIdsEndToEnd,
                         ::testing::Values(IdsCase{"textIds", "101", false}, IdsCase{"numericIds", "102", true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MessagesEndToEnd, AReplyWithAPhotoLandsAndTheReloadedThreadShowsIt) {
  auto& list = openMessages();
  app().selectRow(*list.tblMessageList, 0);
  ASSERT_TRUE(app().topIs<MessageListVC>());
  auto& thread = app().top<MessageListVC>();
  app().window().layoutPass();
  const size_t before = thread.allMessagesArray.size();
  // The thread's id is taken from its first record and is later compared with the reply's logged
  // message_id.
  const std::string threadId = thread.messageDataArray.at(0).value("message_id", "");
  ASSERT_FALSE(threadId.empty());

  // The attach button is the first subview of the text field's left view.
  app().tap(*std::dynamic_pointer_cast<kit::Button>(thread.messageTextField->leftView()->subviews().at(0)));
  app().tapAlertAction("Galary");
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app().presented());
  ASSERT_NE(picker, nullptr);
  std::vector<uint8_t> rgba;
  // 32 × 24 = 768 pixels of 4 bytes each, 3072 bytes in all; the casts wrap, so pixel 300 gets red
  // 44 and green 211.
  for (int i = 0; i < 32 * 24; ++i) rgba.insert(rgba.end(), {uint8_t(i), uint8_t(255 - i), 90, 255});
  picker->pick(kit::Image::pixels(32, 24, std::move(rgba)));
  app().settle();
  app().type(*thread.messageTextField->textView(), "Label photo attached & ready");
  app().tap(*std::dynamic_pointer_cast<kit::Button>(thread.messageTextField->rightView()));

  LoggedRequest sent = waitForLogged("storemessage");
  EXPECT_EQ(sent.replyStatus(), "OK");
  EXPECT_EQ(sent.field("message_id"), threadId);
  EXPECT_EQ(sent.field("message"), "Label photo attached & ready");
  ASSERT_EQ(sent.files().size(), 1u);
  EXPECT_EQ(sent.files()[0].value("name", ""), "image");
  // However the photo was made, it goes up under the name "image.jpeg" as image/jpeg.
  EXPECT_EQ(sent.files()[0].value("filename", ""), "image.jpeg");
  EXPECT_EQ(sent.files()[0].value("content_type", ""), "image/jpeg");

  ASSERT_TRUE(waitFor([&] { return thread.allMessagesArray.size() == before + 1; }, "the reloaded thread"));
  EXPECT_EQ(thread.messageTextField->text(), "");
  EXPECT_FALSE(thread.documentPicked);
  // The new reply is appended, so its index equals the old count and its row number is the same.
  const int last = static_cast<int>(before);
  JsonValue record(&thread.allMessagesArray.at(before));
  EXPECT_EQ(record["filename"].text(), "image.jpeg");
  auto link = kit::URL::fromString(record["filelink"].text().value_or(""));
  ASSERT_TRUE(link);
  auto stored = fetchFromServer(link->path());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->substr(0, 2), "\xFF\xD8");
  auto bubble = std::dynamic_pointer_cast<MessageBubbleCell>(
      thread.messagesTableView->cellForRowAtIndexPath(kit::IndexPath::forRow(last, 0)));
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->side(), BubbleSide::sent);
  EXPECT_EQ(bubble->messageLabel->text(), "Label photo attached & ready");
  // An alpha of 1 means the download button is visible on a bubble that has a file.
  EXPECT_EQ(bubble->downloadFileButton->alpha(), 1);
}

TEST_F(MessagesEndToEnd, AnAttachmentSentEarlierDownloadsFromItsThreadByteForByte) {
  auto& screen = openMessages();
  const size_t threadsBefore = screen.dataArray.size();
  // Every byte value, and more than one piece of the transfer.
  std::string contents = "%PDF-1.4\n";
  // The bytes vary with i: i = 0 gives 0, i = 1 gives 131, i = 256 gives 1; with the prefix there
  // are 300009 bytes.
  for (int i = 0; i < 300000; ++i) contents += static_cast<char>((i * 131 + i / 256) % 256);
  // The file is picked from its own temporary folder, so the copy downloaded into documents cannot
  // be the picked file itself.
  TempFolder picked("corvane-e2e-picked");
  const std::string path = picked / "cooler-scan.pdf";
  TempFolder::write(path, contents);

  compose(screen, "Cooler scan", "The scan of this morning's cooler log.");
  attachDocument(screen, path);
  app().tap(*screen.addMessagePopupButton);
  ASSERT_EQ(waitForLogged("storemessage").replyStatus(), "OK");
  ASSERT_TRUE(waitFor([&] { return screen.dataArray.size() == threadsBefore + 1; }, "the reloaded list"));
  // Toasts and the overlay must leave before the row under them is tapped.
  waitFor([&] { return !app().toastOnScreen() && !app().overlayRunning(); }, "the send's toast and overlay to leave");

  app().selectRow(*screen.tblMessageList, 0);
  ASSERT_TRUE(waitFor([&] { return app().topIs<MessageListVC>(); }, "the thread"));
  auto& thread = app().top<MessageListVC>();
  app().settle();
  // The download must add exactly one request to the "files" endpoint.
  const size_t fetchedBefore = serverLog("files").size();
  app().tap(downloadButtonOf(thread, 0));
  ASSERT_TRUE(
      waitFor([&] { return std::dynamic_pointer_cast<kit::ActivityViewController>(app().presented()) != nullptr; },
              "the share sheet"));
  auto sheet = std::dynamic_pointer_cast<kit::ActivityViewController>(app().presented());
  const std::string saved = kit::FileManager::defaultManager().documentsDirectory() + "/cooler-scan.pdf";
  ASSERT_EQ(sheet->activityItems().size(), 1u);
  EXPECT_EQ(sheet->activityItems()[0].path(), saved);
  // EXPECT_TRUE with == keeps a failure from printing both 300000-byte strings.
  EXPECT_TRUE(TempFolder::read(saved) == contents) << "the saved file differs from the one sent";
  EXPECT_EQ(serverLog("files").size(), fetchedBefore + 1);
  // When the download ends, the progress view is hidden and shows full progress.
  EXPECT_EQ(thread.progessBackView->alpha(), 0);
  EXPECT_EQ(thread.progressView->progress(), 1.0);
}

}  // namespace
