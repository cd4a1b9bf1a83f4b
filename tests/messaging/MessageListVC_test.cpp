// The thread screen: its bubbles, the input strip and the keyboard, and the refresh after a send.

#include <gtest/gtest.h>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Responder.h"
#include "messaging/ConversationsLoad.h"
#include "messaging/ThreadFixture.h"
#include "support/LongTexts.h"

using namespace messagetest;

namespace {

// The screen size every layout expectation below is computed from; those expectations hold only
// for a window of this size.
constexpr double kScreenW = 390;
constexpr double kScreenH = 844;
// Server text with an HTML entity and bold tags. kLongAnswerText is how the bubble must show it,
// with the entity decoded and the tags removed, and it is long enough to wrap.
const std::string kLongAnswer =
    "Yes &amp; no: the courier leaves the <b>Downtown</b> hub at noon, so bring the cooler back before then "
    "and sign the sheet at the desk.";
const std::string kLongAnswerText =
    "Yes & no: the courier leaves the Downtown hub at noon, so bring the cooler back before then and sign the sheet "
    "at the desk.";

class MessageListVCTest : public ThreadTest {};

TEST_F(MessageListVCTest, EachFamilysThreadShowsItsBubblesOnTheirSidesSizedToTheirText) {
  struct Row {
    const char* cell;
    std::string text;
    bool attachment;
    double labelWidth;  // the text's height is measured at it, so the bubble fits the text drawn
  };
  struct Case {
    const char* name;
    Opening opening;
    json thread;
    std::vector<Row> rows;
  };
  // In the office thread a sender_id 3 record is drawn received and the default records sent; in
  // the order thread the default records are received and sender_id 7 is sent. A long received
  // office answer measures at half the width (195), a long sent order answer at three quarters
  // minus 10 (282.5), and short texts at a third (130).
  const Case cases[] = {
      {"office thread",
       kSideMenu,
       {generalRecord("12", "Supplies"),
        generalRecord("12", "Supplies",
                      {{"sender_id", 3},
                       {"sender_name", "Office Admin"},
                       {"message", kLongAnswer},
                       {"filelink", "https://lab.example.test/files/1"}}),
        generalRecord("12", "Supplies", {{"message", ""}, {"filelink", "null"}})},
       {{"SentMessageTableViewCell", "Hello Dana", false, kScreenW / 3},
        {"RecievedMessageTableViewCell", kLongAnswerText, true, kScreenW / 2},
        {"SentMessageTableViewCell", "", false, kScreenW / 3}}},
      {"order conversation",
       kFromOrderList,
       {orderRecord("90", "Tube"),
        orderRecord("90", "Tube",
                    {{"sender_id", 7}, {"sender_name", "Someone else"}, {"conversation_message", kLongAnswer}}),
        orderRecord("90", "Tube")},
       {{"RecievedMessageTableViewCell", "About the order", false, kScreenW / 3},
        {"SentMessageTableViewCell", kLongAnswerText, false, 3 * kScreenW / 4 - 10},
        {"RecievedMessageTableViewCell", "About the order", true, kScreenW / 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json thread = c.thread;
    if (c.opening.screenType == "order") thread[2].erase("filelink");  // no key: shown as having a file
    auto& screen = openThread(c.opening, json::array({thread}));
    EXPECT_EQ(app.unansweredRequestCount(), 0u) << "opening a thread asks for nothing";
    ASSERT_EQ(screen.messagesTableView->numberOfRowsInSection(0), 3);
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(row);
      const Row& expected = c.rows[size_t(row)];
      auto& bubble = bubbleAt(screen, row);
      EXPECT_STREQ(bubble.className(), expected.cell);
      const bool sent = bubble.side() == BubbleSide::sent;
      EXPECT_EQ(bubble.messageLabel->text(), expected.text);
      EXPECT_EQ(bubble.dateTimeLabel->text(), thread[size_t(row)]["datetime"]);
      EXPECT_EQ(bubble.senderLabel->text(), thread[size_t(row)]["sender_name"]);
      const double t = textHeight(expected.text, expected.labelWidth);
      EXPECT_DOUBLE_EQ(bubble.messageLabel->frame().width(), expected.labelWidth);
      EXPECT_DOUBLE_EQ(bubble.messageLabel->frame().height(), t);
      const kit::Rect rowRect = screen.messagesTableView->rectForRow(kit::IndexPath::forRow(row, 0));
      // A row is the text height plus 844/26 plus 844/30 plus 22, about 82.6 points above the
      // text, and the bubble is 10 points shorter than its row.
      EXPECT_DOUBLE_EQ(rowRect.height(), t + kScreenH / 26 + kScreenH / 30 + 22);
      const kit::Rect bubbleFrame = bubble.cellView->frame();
      EXPECT_DOUBLE_EQ(bubbleFrame.height(), rowRect.height() - 10);
      // A sent bubble ends 10 points from the right edge, at 380, in the theme cyan; a received
      // bubble starts 10 points from the left, in white.
      if (sent) {
        EXPECT_DOUBLE_EQ(bubbleFrame.maxX(), kScreenW - 10);
        EXPECT_EQ(bubble.cellView->backgroundColor(), themeCyanColor());
      } else {
        EXPECT_DOUBLE_EQ(bubbleFrame.x(), 10);
        EXPECT_EQ(bubble.cellView->backgroundColor(), kit::Color::white());
      }
      // The text fits its bubble: the label ends inside it, above the date.
      EXPECT_LE(bubble.messageLabel->frame().maxX(), bubbleFrame.width());
      EXPECT_LT(bubble.messageLabel->frame().maxY(), bubble.dateTimeLabel->frame().y());
      EXPECT_EQ(bubble.downloadFileButton->alpha(), expected.attachment ? 1 : 0);
      // The button's tag equals its row index on every row, whether the button is shown or hidden.
      EXPECT_EQ(bubble.downloadFileButton->tag(), row);
      // Nothing lies over a shown download button (the download overlay is invisible).
      if (expected.attachment) {
        EXPECT_TRUE(app.tryTap(*bubble.downloadFileButton));
        // The tap starts the download (a record without a link only says so): end it, and let
        // its toast leave.
        if (app.unansweredRequestCount() > 0) app.nextDownload().failTransport();
        app.advance(3.0);
      }
    }
    // The thread opens at its end.
    const kit::Rect last = screen.messagesTableView->rectForRow(kit::IndexPath::forRow(2, 0));
    // While all rows fit inside the table the offset stays 0; otherwise the bottom of the last row
    // meets the bottom of the table.
    EXPECT_DOUBLE_EQ(screen.messagesTableView->contentOffset().y,
                     std::max(0.0, last.maxY() - screen.messagesTableView->frame().height()));
    // Going back reloads the list the thread came from, so its fetch is answered with no
    // conversations before the next case opens another thread.
    app.navigation()->popViewController(false);
    app.settle();
    app.nextRequest(c.opening.screenType == "order" ? "fetchorderconversation" : "fetchmessages")
        .reply(messagesReply(json::array()));
  }
}

TEST_F(MessageListVCTest, AnEmptyThreadOpensWithoutScrollingAndLaysOutItsStrip) {
  // The only conversation is a string, not an array, so the thread has no rows. The console must
  // not mention an invalid index path, so the open makes no attempt to scroll to a last row.
  auto& screen = openThread(kSideMenu, json::array({"not a conversation"}));
  EXPECT_EQ(screen.messagesTableView->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(app.consoleContains("invalid index path"));
  // With no keyboard the input strip is a 44-point bar along the bottom at y 800, and its text
  // field fills it. The file-name button sits 40 above the strip at y 760, 292.5 wide and 35 high,
  // and is hidden.
  EXPECT_EQ(screen.scrollView->frame(), (kit::Rect{0, kScreenH - 44, kScreenW, 44}));
  EXPECT_EQ(screen.messageTextField->frame(), (kit::Rect{0, 0, kScreenW, 44}));
  EXPECT_EQ(screen.filenameButton->frame(), (kit::Rect{10, kScreenH - 84, kScreenW * 3 / 4, 35}));
  EXPECT_EQ(screen.filenameButton->alpha(), 0);
  EXPECT_EQ(screen.progessBackView->alpha(), 0);
  EXPECT_EQ(screen.messageTextField->textView()->placeholder(), "Type here..");
  app.checkLayout();
}

TEST_F(MessageListVCTest, TheStripRidesOnTheKeyboardAndReturnClosesIt) {
  auto& screen = openThread(kSideMenu, json::array({json::array({generalRecord("12", "Supplies")})}));
  typeReply(screen, "On my way");
  // The keyboard with the bar's room on top of it.
  const double keyboard = kit::Responder::keyboardHeight + 44;
  EXPECT_EQ(screen.scrollView->frame(), (kit::Rect{0, kScreenH - keyboard, kScreenW, 44}));
  EXPECT_EQ(screen.filenameButton->frame().y(), kScreenH - keyboard - 40);
  // The appearing keyboard's height is also written to the console.
  EXPECT_TRUE(app.consoleContains("keyboard height: 380"));

  // A text that wraps makes the bar taller; the strip keeps it whole on the keyboard.
  typeReply(screen, std::string(80, 'x'));
  const double bar = screen.messageTextField->frame().height();
  EXPECT_GT(bar, 44);
  // The strip's top rises by the extra bar height, so the strip's bottom stays on the keyboard's
  // top.
  EXPECT_EQ(screen.scrollView->frame(), (kit::Rect{0, kScreenH - kit::Responder::keyboardHeight - bar, kScreenW, bar}));
  EXPECT_EQ(screen.messageTextField->frame(), (kit::Rect{0, 0, kScreenW, bar}));
  // Deleting the 80 characters brings the text back to the earlier reply before Return is tried.
  for (int i = 0; i < 80; ++i) screen.messageTextField->textView()->deleteBackward();

  // A lone line break is refused. Instead the keyboard closes, no responder is left, the text is
  // unchanged and the strip drops back to the bottom.
  app.type(*screen.messageTextField->textView(), "\n");
  EXPECT_EQ(kit::Responder::current(), nullptr);
  EXPECT_EQ(screen.messageTextField->text(), "On my way");
  EXPECT_EQ(screen.scrollView->frame(), (kit::Rect{0, kScreenH - 44, kScreenW, 44}));

  // Only a replacement of exactly a line break is refused.
  screen.messageTextField->textView()->paste("\nsoon\n");
  // A paste that holds line breaks among other text is accepted whole.
  app.settle();
  EXPECT_EQ(screen.messageTextField->text(), "On my way\nsoon\n");
}

TEST_F(MessageListVCTest, AKeyboardOf250OrLessLeavesTheStripWhereItIs) {
  auto& screen = openThread(kSideMenu, json::array({json::array({generalRecord("12", "Supplies")})}));
  // Posts a keyboard-will-show notification whose end frame is `height` tall at the bottom of the
  // screen, without typing into the field.
  auto show = [&](double height) {
    kit::NotificationCenter::defaultCenter().post(
        kit::Responder::keyboardWillShowNotification, {},
        {{kit::Responder::keyboardFrameEndKey, kit::Rect{0, kScreenH - height, kScreenW, height}}});
  };
  const double content = screen.messagesTableView->contentSize().height;
  // A height of 250 is still ignored. At 251 the strip moves to the keyboard's top, y 593, the
  // file-name button goes 40 above it, and the table's content grows by the keyboard height plus
  // 20.
  show(250);
  EXPECT_EQ(screen.scrollView->frame(), (kit::Rect{0, kScreenH - 44, kScreenW, 44}));
  show(251);
  EXPECT_EQ(screen.scrollView->frame(), (kit::Rect{0, kScreenH - 251, kScreenW, 44}));
  EXPECT_EQ(screen.filenameButton->frame().y(), kScreenH - 251 - 40);
  EXPECT_EQ(screen.messagesTableView->contentSize().height, content + 251 + 20);

  // Leaving the screen leaves nobody observing the keyboard.
  auto& center = kit::NotificationCenter::defaultCenter();
  EXPECT_EQ(center.observerCount(kit::Responder::keyboardWillShowNotification), 2u);  // the screen and its bar
  app.navigation()->popViewController(false);
  app.settle();
  // After the pop, neither the screen nor its bar observes the keyboard notifications.
  EXPECT_EQ(center.observerCount(kit::Responder::keyboardWillShowNotification), 0u);
  EXPECT_EQ(center.observerCount(kit::KeyboardObserverView::keyboardFrameChangedNotification), 0u);
  // Answers the list's reload that going back triggers.
  app.nextRequest("fetchmessages").reply(messagesReply(json::array()));
}

TEST_F(MessageListVCTest, ARefreshFindsTheThreadByItsFirstRecordsIdentifier) {
  const json mine = orderRecord("90", "Tube");
  const json newer = orderRecord("90", "Tube", {{"conversation_message", "Newer"}});
  auto& screen = openThread(kFromOrderList, json::array({json::array({mine})}));

  // Matched on "conversation_id": the first match wins; entries that are no conversation are passed over.
  screen.fetchConversation();
  EXPECT_EQ(app.nextRequest("fetchorderconversation").body(), "tech_id=7&order_id=808");
  // The reply mixes a string, an empty conversation, a conversation with another id and two that
  // match. The first match, the one with the newer message, replaces the thread, and the reply's
  // message shows as a 0.8 second toast.
  app.nextRequest("fetchorderconversation")
      .reply(messagesReply({"odd", json::array(), {orderRecord("91", "Other")}, {mine, newer}, {mine}}, "Loaded"));
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Loaded", 0.8, kit::ToastPosition::centre}));
  // After a refresh the shown array and the full array hold the same records.
  EXPECT_EQ(screen.messageDataArray, json::array({mine, newer}));
  EXPECT_EQ(screen.allMessagesArray, screen.messageDataArray);
  EXPECT_EQ(screen.messagesTableView->numberOfRowsInSection(0), 2);
  EXPECT_EQ(bubbleAt(screen, 1).messageLabel->text(), "Newer");

  // No match, or a refusal: the thread stays; a refusal's message shows twice.
  screen.fetchConversation();
  app.nextRequest("fetchorderconversation").reply(messagesReply({{orderRecord("91", "Other")}}));
  EXPECT_EQ(screen.messagesTableView->numberOfRowsInSection(0), 2);
  const size_t toastsBefore = app.toasts().size();
  screen.fetchConversation();
  app.nextRequest("fetchorderconversation").reply({{"status", "Failed"}, {"message", "Try later"}});
  EXPECT_EQ(app.toasts().size(), toastsBefore + 2);
  EXPECT_EQ(app.lastToast()->message, "Try later");
  EXPECT_EQ(screen.messagesTableView->numberOfRowsInSection(0), 2);

  // Offline: the no-connection alert, nothing sent.
  app.setOnline(false);
  screen.fetchConversation();
  // Offline, the refresh shows the alert with no title and a single OK button, and no request goes
  // out.
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  EXPECT_EQ(app.unansweredRequestCount(), 0u);
}

// Every screen that loads the conversations says in a toast, where a failed load says its
// message, that a load was refused past its bound, and changes nothing else: the message screen
// opened on a history too long stays empty (not blank and silent), one loaded before keeps its
// rows, a thread stays as it was.
TEST_F(MessageListVCTest, AConversationsLoadRefusedPastItsBoundSaysSoOnEveryScreenThatLoadsOne) {
  struct Road {
    const char* name;
    Opening opening;
    bool thread;  // the thread's refresh, else the message screen's list
  };
  const Road roads[] = {
      {"the office's list", kSideMenu, false},
      {"an order's conversations", kFromOrderList, false},
      {"an office thread's refresh", kSideMenu, true},
      {"an order thread's refresh", kFromOrderList, true},
  };
  // Each refused load has to end with this 0.8 second toast, with no overlay still running and no
  // alert left up.
  const ToastSeen said{kConversationsPastTheirBound, 0.8, kit::ToastPosition::centre};
  auto refuse = [&](const char* endpoint) {
    // dataLengthExceedsMaximum is the transport failure of a body over the request's length cap,
    // which is the refusal under test.
    app.nextRequest(endpoint).failTransport(kit::URLError::Kind::dataLengthExceedsMaximum);
    EXPECT_EQ(app.lastToast(), said);
    EXPECT_FALSE(app.overlayRunning());
    EXPECT_FALSE(app.alert());
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    const bool order = road.opening.screenType == "order";
    const char* endpoint = order ? "fetchorderconversation" : "fetchmessages";
    const json conversation = json::array({order ? orderRecord("90", "Tube") : generalRecord("12", "Supplies")});
    if (road.thread) {
      // On a thread road, the thread is opened and then refreshed; the refusal must leave its
      // one-record conversation and its single row in place.
      auto& thread = openThread(road.opening, json::array({conversation}));
      thread.fetchConversation();
      refuse(endpoint);
      EXPECT_EQ(thread.messageDataArray, conversation);
      EXPECT_EQ(thread.messagesTableView->numberOfRowsInSection(0), 1);
    } else {
      // On a list road, opening the list asks for the admins, then for the office only the service
      // hubs, then the conversations; refusing that first load leaves the list with no rows.
      auto& list = open(road.opening);
      app.nextRequest("adminlist").reply(adminsReply());
      if (!order) app.nextRequest("servicehub").reply(hubsReply());
      refuse(endpoint);
      EXPECT_EQ(list.tblMessageList->numberOfRowsInSection(0), 0);
      // After a second for the toast, a successful load fills one row, and a second load refused
      // past the bound has to keep that row.
      app.advance(1);
      list.postFetchMessages("7");
      app.nextRequest(endpoint).reply(messagesReply(json::array({conversation})));
      list.postFetchMessages("7");
      refuse(endpoint);
      EXPECT_EQ(list.tblMessageList->numberOfRowsInSection(0), 1);
    }
    app.advance(1);
    // Popping back to the root lets the next road start from a fresh screen.
    app.navigation()->popToRootViewController(false);
    app.settle();
  }
}

TEST_F(MessageListVCTest, AnOfficeThreadIsMatchedOnItsMessageIdAndTwoWithoutOneMatch) {
  auto& screen = openThread(kSideMenu, json::array({json::array({generalRecord("12", "Supplies")})}));
  screen.fetchConversation();
  // The office refresh matches on message_id, so conversation 12 is picked over 13 and its two
  // records replace the thread.
  app.nextRequest("fetchmessages")
      .reply(messagesReply({{generalRecord("13", "Other")},
                            {generalRecord("12", "Supplies"), generalRecord("12", "Supplies", {{"message", "Ok"}})}}));
  EXPECT_EQ(screen.messagesTableView->numberOfRowsInSection(0), 2);

  // A thread whose first record has no id matches the first conversation without one.
  screen.messageDataArray = json::array({generalRecord("", "x", {{"message_id", nullptr}})});
  screen.fetchConversation();
  // The office refresh posts only the technician id.
  EXPECT_EQ(app.requests("fetchmessages").back().body(), "tech_id=7");
  // The null-id conversation comes before the empty object, so it is the first match without an
  // id, and its subject replaces the thread's first record.
  app.nextRequest("fetchmessages")
      .reply(messagesReply({{generalRecord("12", "Supplies")},
                            {generalRecord("", "First", {{"message_id", nullptr}})},
                            {json::object()}}));
  EXPECT_EQ(screen.messageDataArray.at(0)["subject"], "First");
}

TEST_F(MessageListVCTest, AfterAReplyTheThreadIsFoundAgainWhetherItsIdsComeAsTextsOrNumbers) {
  const json newer = {{"message", "Newer"}, {"conversation_message", "Newer"}};
  struct Case {
    const char* name;
    Opening opening;
    json first;     // the thread's first record
    json reloaded;  // the conversations of the refresh
    int expected;   // the conversation shown after it; -1: the thread as it was
  };
  // Each pair stands for one conversation, once with a text id and once with a number id, and
  // matching must ignore that difference in both directions.
  const json text12 = generalRecord("12", "Supplies");
  const json number12 = generalRecord("", "Supplies", {{"message_id", 12}});
  const json text13 = generalRecord("13", "Other");
  const json number13 = generalRecord("", "Other", {{"message_id", 13}});
  const json number90 = orderRecord("", "Tube", {{"conversation_id", 90}});
  const json number91 = orderRecord("", "Other", {{"conversation_id", 91}});
  // `expected` indexes into `reloaded`. On a match the thread becomes that conversation of two
  // records ending with the newer one; -1 means the thread keeps its single first record.
  const Case cases[] = {
      {"texts", kSideMenu, text12, {{text13}, {text12, newer}}, 1},
      {"numbers", kSideMenu, number12, {{number13}, {number12, newer}}, 1},
      {"a text thread reloaded with numbers", kSideMenu, text12, {{number13}, {number12, newer}}, 1},
      {"a number thread reloaded with texts", kSideMenu, number12, {{text13}, {text12, newer}}, 1},
      {"an order conversation with numbers", kFromOrderList, number90, {{number91}, {number90, newer}}, 1},
      {"no match among numbers", kSideMenu, number12, {{number13}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& screen = openThread(c.opening, json::array({json::array({c.first})}));
    typeReply(screen, "On it");
    // Sending stores the reply, and an OK answer then triggers the conversations fetch answered
    // below.
    app.tap(sendButton(screen));
    const bool order = c.opening.screenType == "order";
    app.nextRequest(order ? "storeorderconversation" : "storemessage")
        .reply({{"status", "OK"}, {"message", "Message sent successfully"}});
    app.nextRequest(order ? "fetchorderconversation" : "fetchmessages").reply(messagesReply(c.reloaded));
    const json expected = c.expected < 0 ? json::array({c.first}) : c.reloaded[size_t(c.expected)];
    EXPECT_EQ(screen.messageDataArray, expected);
    EXPECT_EQ(screen.allMessagesArray, expected);
    EXPECT_EQ(screen.messagesTableView->numberOfRowsInSection(0), int(expected.size()));
    app.advance(2.0);  // the toasts leave

    app.navigation()->popViewController(false);
    app.settle();
    // Answers the list's reload after going back and lets its toast pass before the next case.
    app.nextRequest(order ? "fetchorderconversation" : "fetchmessages").reply(messagesReply(json::array()));
    app.advance(1.0);
  }
}

}  // namespace

// Another laboratory's senders: "Dispatch — " and a full name, in every script, over short and
// long messages on both sides. A name wider than its bubble ends in "…" on its one line.
TEST_F(MessageListVCTest, LongSenderNamesInEveryScriptEndInAnEllipsisInsideTheirBubble) {
  // Every sender shares one prefix, followed by a single name here and then one long name for each
  // script in the support list.
  std::vector<std::string> senders = {"Dispatch — Marguerite Oyelaran"};
  for (const auto& [script, name] : testsupport::longNames()) senders.push_back("Dispatch — " + name);
  json thread = json::array();
  int id = 0;
  // Each sender gets four records, a short and a long text each from sender_id 3 and from 7, so
  // every name is seen in both bubble kinds at two heights; `n` keeps every record distinct.
  for (const auto& sender : senders) {
    for (const char* text : {"On my way", "The courier for the afternoon run is waiting at the loading dock."}) {
      for (int senderId : {3, 7}) {  // the office, then the technician
        thread.push_back(generalRecord(
            "40", "Pick-up", {{"sender_name", sender}, {"sender_id", senderId}, {"message", text}, {"n", id++}}));
      }
    }
  }
  auto& screen = openThread(kSideMenu, json::array({thread}));
  const int rows = screen.messagesTableView->numberOfRowsInSection(0);
  ASSERT_EQ(rows, static_cast<int>(thread.size()));
  for (int row = 0; row < rows; ++row) {
    SCOPED_TRACE(row);
    // Each row is scrolled to the top and the layout checked before its cell is read, so the
    // sender label has its final frame.
    screen.messagesTableView->scrollToRowAtIndexPath(kit::IndexPath::forRow(row, 0), kit::TableViewScrollPosition::top,
                                                     false);
    app.checkLayout();
    auto& bubble = bubbleAt(screen, row);
    EXPECT_EQ(bubble.senderLabel->text(), thread[size_t(row)]["sender_name"]);
    const auto& label = *bubble.senderLabel;
    const std::string shown = label.displayedText();
    // The name's single-line width at the label's font decides which check applies. A name that
    // fits the frame must show unchanged; a wider one must keep the prefix and end in the
    // ellipsis.
    if (kit::TextMeasurer::current().lineSize(label.text(), label.font()).width <= label.frame().width()) {
      EXPECT_EQ(shown, label.text()) << "a name the bubble has room for shows whole";
    } else {
      EXPECT_TRUE(shown.starts_with("Dispatch — ") && shown.ends_with("…")) << shown;
    }
  }
}
