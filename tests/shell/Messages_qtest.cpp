// Messages as the person at the desk handles them: the side menu's "Messages" and an order's
// message button open their family, a message with a document is written with the mouse and
// the keyboard and sent, and a thread is answered with a text and with a photo.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ShellHarness.h"
#include "TreeDump.h"
#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "client/OrderVC.h"
#include "client/orderCell.h"
#include "dashboard/HomeVC.h"
#include "kit/foundation/FileManager.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"
#include "messaging/MessageBubbleCell.h"
#include "messaging/MessageListVC.h"
#include "messaging/MessageVC.h"
#include "services/LinkOpener.h"
#include "ui/SidebarView.h"

namespace shell::testing {
namespace {

// Each test starts signed in, on the home screen, with more than three orders listed and no
// progress overlay showing, waited for with a limit of 15000.
class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.signIn());
    ASSERT_TRUE(app.waitUntil(
        [&] {
          home = app.top<HomeVC>();
          return home && home->tblListOrders->numberOfRowsInSection(0) > 3 &&
                 !kit::ProgressOverlay::shared().isVisible();
        },
        15000))
        << describeTree(*app.window(), 6);
  }

  // All the waits below also require the progress overlay to be hidden, so nothing is tapped while
  // a load is still running.
  bool idle() const { return !kit::ProgressOverlay::shared().isVisible(); }

  // The side menu's "Messages", once its conversations and pick lists are in; nullptr when not.
  std::shared_ptr<MessageVC> openMessages() {
    // A click at x = 24 in the middle of the navigation bar opens the side menu, and row 3 of that
    // menu is taken as "Messages".
    const double barMid = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight / 2;
    app.click({24, barMid});
    app.settle(400);
    tapRow(*home->sidebarView->TableView, 3);
    std::shared_ptr<MessageVC> screen;
    // The lambda fetches the top screen again on every try, so screen always holds the latest
    // MessageVC when the wait ends.
    const bool loaded = app.waitUntil(
        [&] {
          screen = app.top<MessageVC>();
          return screen && screen->dataArray.size() >= 2 && !screen->adminDataArray.empty() && idle();
        },
        15000);
    EXPECT_TRUE(loaded) << describeTree(*app.window(), 6);
    // The failure is recorded without stopping the test, and nullptr is returned so the caller's
    // ASSERT ends the test.
    return loaded ? screen : nullptr;
  }

  void tapRow(kit::TableView& table, int row) {
    // The row is scrolled to the middle without animation, and the screen settles, before its cell
    // is fetched and tapped.
    table.scrollToRowAtIndexPath(kit::IndexPath::forRow(row, 0), kit::TableViewScrollPosition::middle, false);
    app.settle();
    auto cell = table.cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0));
    // Because this is a void helper, a failed ASSERT here returns only from the helper; the
    // calling test keeps running.
    ASSERT_TRUE(cell);
    app.tap(*cell);
  }

  // Taps the first action button whose title matches exactly; when no button matches, it records a
  // failure that does not stop the test.
  void tapAlertButton(const std::string& title) {
    auto alert = app.top<kit::AlertController>();
    ASSERT_TRUE(alert) << describeTree(*app.window(), 4);
    for (const auto& button : alert->actionButtons()) {
      if (button->currentTitle() == title) {
        app.tap(*button);
        return;
      }
    }
    ADD_FAILURE() << "no button " << title;
  }

  ShellHarness app;
  std::shared_ptr<HomeVC> home;
};

TEST_F(MessagesTest, TheMenusMessagesWritesAndSendsAMessageWithADocument) {
  std::shared_ptr<MessageVC> screen = openMessages();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->headingTitleLabel->text(), "Messsage");
  // The list must grow by exactly one after sending, and the new conversation is expected at index
  // 0.
  const size_t before = screen->dataArray.size();
  app.settle(900);
  app.screenshot("messages-list");

  app.tap(*screen->btnAddMessage);
  app.settle(500);
  app.tap(*screen->subjectTextField);
  app.type(QStringLiteral("Cooler log"));
  app.tap(*screen->messageTextView);
  app.type(QStringLiteral("Cooler 2 read 9 C this morning."));
  app.tap(*screen->selectRecButton);
  app.settle(500);
  // An alpha of 1 means the receiver drop-down is showing; choosing row 0 of it must fill the
  // receiver field.
  EXPECT_EQ(screen->adminDropDownView->alpha(), 1);
  app.screenshot("messages-compose-receiver");
  tapRow(*screen->adminListTableView, 0);
  app.settle(500);
  EXPECT_FALSE(screen->selectRecTextField->text().empty());

  const std::string document = app.folder() + "/cooler-log.txt";
  std::ofstream(document) << "cooler 2: 9 C\n";
  // The file chooser is replaced, so "Document" returns the file written just above instead of
  // opening a dialog.
  app.session().media().setFileChooser(
      [&](const QString&, const QString&) { return std::optional<std::string>(document); });
  app.tap(*screen->selectFileButton);
  app.settle(300);
  tapAlertButton("Document");
  ASSERT_TRUE(app.waitUntil([&] { return screen->documentPicked; }, 4000));
  app.settle(500);
  // The file button shows the chosen file's extension as its title.
  EXPECT_EQ(screen->filenameButton->currentTitle(), "txt");
  app.screenshot("messages-compose");

  app.tap(*screen->addMessagePopupButton);
  ASSERT_TRUE(app.waitUntil([&] { return screen->dataArray.size() == before + 1 && idle(); }, 15000));
  app.settle(600);
  // The compose popup is hidden after the send.
  EXPECT_EQ(screen->popupView->alpha(), 0);
  EXPECT_EQ(conversationHeading(screen->dataArray[0], MessageFamily::general)->subject, "Cooler log");
  app.screenshot("messages-sent");
}

TEST_F(MessagesTest, AThreadIsAnsweredWithATextThatWrapsAndWithAPhoto) {
  std::shared_ptr<MessageVC> list = openMessages();
  ASSERT_TRUE(list);
  app.settle(900);
  tapRow(*list->tblMessageList, 0);
  std::shared_ptr<MessageListVC> thread;
  ASSERT_TRUE(app.waitUntil([&] { return (thread = app.top<MessageListVC>()) != nullptr; }, 4000));
  app.settle(300);
  const size_t before = thread->allMessagesArray.size();

  // The bar grows as the text wraps and stays whole on the keyboard.
  app.tap(*thread->messageTextField->textView());
  // The text is long enough to wrap, which makes the input bar grow above
  // kit::InputBar::defaultHeight.
  app.type(QStringLiteral("Thanks, I will pick the box up at noon after Riverside and bring the cooler back."));
  app.settle(300);
  const double bar = thread->messageTextField->frame().height();
  EXPECT_GT(bar, kit::InputBar::defaultHeight);
  // While editing, the bar's container ends at the keyboard's top edge and is exactly as tall as
  // the bar.
  EXPECT_EQ(thread->scrollView->frame().maxY(), kit::Screen::height - kit::Responder::keyboardHeight);
  EXPECT_EQ(thread->scrollView->frame().height(), bar);
  app.screenshot("messages-thread-typing");
  // Return ends editing: no responder is left, and the container drops back to the bottom of the
  // screen.
  app.key(Qt::Key_Return);
  app.settle(200);
  EXPECT_EQ(kit::Responder::current(), nullptr);
  EXPECT_EQ(thread->scrollView->frame().maxY(), kit::Screen::height);
  // The right view is the send control; the reply counts once the thread has one more message and
  // the overlay is gone.
  app.tap(*thread->messageTextField->rightView());
  ASSERT_TRUE(app.waitUntil([&] { return thread->allMessagesArray.size() == before + 1 && idle(); }, 15000));
  EXPECT_EQ(thread->messageTextField->text(), "");
  // The emptied bar shows its placeholder again, from its top.
  EXPECT_FALSE(thread->messageTextField->textView()->placeholderLabel()->isHidden());
  EXPECT_EQ(thread->messageTextField->textView()->contentOffset().y, 0);

  // A photo from the library: the chip, then the reply lands with its file.
  const std::string photo = app.folder() + "/label.png";
  // A 64 x 48 picture is saved as a PNG and returned by the replaced chooser when the gallery is
  // picked.
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 90));
  ASSERT_TRUE(picture.save(QString::fromStdString(photo)));
  app.session().media().setFileChooser(
      [&](const QString&, const QString&) { return std::optional<std::string>(photo); });
  // The first subview of the left view opens the attachment choice.
  app.tap(*thread->messageTextField->leftView()->subviews().at(0));
  app.settle(300);
  tapAlertButton("Galary");
  ASSERT_TRUE(app.waitUntil([&] { return thread->documentPicked; }, 4000));
  app.settle(300);
  EXPECT_EQ(thread->filenameButton->currentTitle(), "image.jpeg");
  app.tap(*thread->messageTextField->textView());
  app.type(QStringLiteral("The cooler label"));
  app.tap(*thread->messageTextField->rightView());
  ASSERT_TRUE(app.waitUntil([&] { return thread->allMessagesArray.size() == before + 2 && idle(); }, 15000));
  // Sending clears the picked flag, and the last stored message carries the filename.
  EXPECT_FALSE(thread->documentPicked);
  EXPECT_EQ(thread->allMessagesArray.back().value("filename", ""), "image.jpeg");
  app.settle(3500);  // the toasts have gone
  app.screenshot("messages-thread");
}

TEST_F(MessagesTest, AnOrdersMessageButtonOpensItsConversations) {
  int stop = -1;
  // If more than one order matches, the last one found is used.
  for (size_t i = 0; i < home->dataArray.size(); ++i) {
    if (home->dataArray[i]["client_name"].text() == "Riverside Manor Nursing Center") stop = static_cast<int>(i);
  }
  ASSERT_GE(stop, 0);
  tapRow(*home->tblListOrders, stop);
  std::shared_ptr<ClientVC> client;
  ASSERT_TRUE(app.waitUntil(
      [&] {
        client = app.top<ClientVC>();
        return client && !client->ClientDataArray.empty() && idle();
      },
      15000));
  {
    auto patient = std::dynamic_pointer_cast<ClientCell>(
        client->tblClientList->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(patient);
    // The tap goes to the name label so that it lands on the row rather than on its action strip.
    app.tap(*patient->lblPatientName);  // the row, clear of its action strip
  }
  std::shared_ptr<OrderVC> orders;
  ASSERT_TRUE(app.waitUntil(
      [&] {
        orders = app.top<OrderVC>();
        return orders && !orders->filterArray.empty() && idle();
      },
      15000));
  app.settle(300);
  auto cell =
      std::dynamic_pointer_cast<orderCell>(orders->tblOrderList->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  // The order code is read before the tap, because the conversation screen's heading must show it,
  // or "Message" when the code is empty.
  const std::string code = cell->lblOrderName->text();
  app.tap(*cell->btnMsg);
  std::shared_ptr<MessageVC> screen;
  ASSERT_TRUE(app.waitUntil(
      [&] {
        screen = app.top<MessageVC>();
        return screen && idle();
      },
      15000));
  EXPECT_EQ(screen->screenType, "order");
  EXPECT_EQ(screen->headingTitleLabel->text(), code.empty() ? "Message" : code);
  EXPECT_EQ(screen->supplyAlertButton, nullptr);
  app.settle(900);
  app.screenshot("messages-order");
  app.tap(*screen->btnAddMessage);
  app.settle(500);
  app.screenshot("messages-order-compose");
}

TEST_F(MessagesTest, AThreadsAttachmentIsDownloadedAndOpenedThroughTheShareSheet) {
  auto list = openMessages();
  ASSERT_TRUE(list);
  app.settle(900);  // the load's toast leaves
  // The conversation is found by its subject; if several match, the last one is used.
  int supplies = -1;
  for (size_t i = 0; i < list->dataArray.size(); ++i) {
    auto heading = conversationHeading(list->dataArray[i], MessageFamily::general);
    if (heading && heading->subject == "Supplies for this week") supplies = static_cast<int>(i);
  }
  ASSERT_GE(supplies, 0);
  tapRow(*list->tblMessageList, supplies);
  std::shared_ptr<MessageListVC> thread;
  ASSERT_TRUE(app.waitUntil(
      [&] {
        thread = app.top<MessageListVC>();
        return thread && thread->messagesTableView;
      },
      15000));
  app.settle(600);

  std::vector<std::string> opened;
  // Opened targets are recorded and reported as handled, so nothing is really opened; restore at
  // the end undoes the install.
  auto links = LinkOpener::install(app.folder() + "/no-settings.json", [&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  // The person chooses while the sheet lies over the thread.
  app.session().media().setShareChooser([&](const std::vector<kit::URL>&) {
    app.screenshot("messages-thread-share");
    return std::optional<std::string>("open");
  });
  auto cell = std::dynamic_pointer_cast<MessageBubbleCell>(
      thread->messagesTableView->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(cell);
  // Row 1 of the thread is expected to show a download button, with alpha 1.
  ASSERT_EQ(cell->downloadFileButton->alpha(), 1);
  app.tap(*cell->downloadFileButton);
  ASSERT_TRUE(app.waitUntil([&] { return !opened.empty(); }, 15000)) << describeTree(*app.window(), 4);
  // The download is saved in the documents directory under the file's name, and that exact path is
  // what gets opened.
  const std::string saved = kit::FileManager::defaultManager().documentsDirectory() + "/supply-checklist.pdf";
  EXPECT_EQ(opened[0], saved);
  std::ifstream sent(CORVANE_SOURCE_DIR "/labserver/data/files/supply-checklist.pdf", std::ios::binary);
  std::ifstream got(saved, std::ios::binary);
  // The saved copy must match the server's data file byte for byte.
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(sent), {}) ==
              std::string(std::istreambuf_iterator<char>(got), {}));
  EXPECT_TRUE(
      app.waitUntil([&] { return app.widget().state().notice == "File handed to the desktop: " + saved; }, 2000));
  // An alpha of 0 means the download progress view is hidden again.
  EXPECT_EQ(thread->progessBackView->alpha(), 0);
  links.restore();
}

}  // namespace
}  // namespace shell::testing
