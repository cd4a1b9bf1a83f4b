// Replies in a thread: the form body and the upload of each family, the attachment chip, the
// handling of the replies, and failed sends that keep what the technician typed.

#include <gtest/gtest.h>

#include "kit/ui/Responder.h"
#include "messaging/ThreadFixture.h"

using namespace messagetest;

namespace {

// A thread the office started: the reply goes to its first record's sender.
const json kOfficeStarted = generalRecord("12", "Supplies", {{"sender_id", 3}, {"receiver_id", "7"}});

// These are shared checks for the tests of replying inside an open thread.
class MessageReplyTest : public ThreadTest {
 protected:
  // After a successful send the input must be empty and back at its one-line height of 44. The
  // strip holding it must sit full width at the very bottom of the screen, which means the
  // keyboard is down.
  void expectCleared(MessageListVC& thread) {
    EXPECT_EQ(thread.messageTextField->text(), "");
    EXPECT_EQ(thread.messageTextField->frame().height(), 44);
    EXPECT_EQ(thread.scrollView->frame(), (kit::Rect{0, screenHeight - 44, screenWidth, 44}));
    // The placeholder is back, inside what the text view shows.
    auto& textView = *thread.messageTextField->textView();
    EXPECT_FALSE(textView.placeholderLabel()->isHidden());
    const kit::Rect shown = textView.bounds();
    const kit::Rect placeholder = textView.placeholderLabel()->frame();
    // Requiring the placeholder to lie inside the visible bounds catches a text view left scrolled
    // down after long input (see the last test).
    EXPECT_TRUE(shown.minY() <= placeholder.minY() && placeholder.maxY() <= shown.maxY()) << "scrolled away";
  }

  // Whether the toast on screen says `text`.
  bool toastShows(const std::string& text) const {
    // There may be no toast on screen, so the result is checked before its message is read.
    auto toast = app.toastOnScreen();
    return toast && toast->message == text;
  }
};

TEST_F(MessageReplyTest, AReplyWithoutAttachmentIsAFormToTheThreadsOtherParty) {
  struct Case {
    const char* name;
    Opening opening;
    json first;
    const char* endpoint;
    const char* body;
  };
  // Form bodies are URL-encoded in a fixed field order: "&" becomes %26 and spaces become "+". The
  // image field is always present and empty. An order conversation adds order_id=808 between
  // receiver_id and subject, and its message_id carries the conversation id 90. Both office
  // threads address receiver 3, whichever side started them.
  const Case cases[] = {
      {"office thread the technician started", kSideMenu, generalRecord("12", "Supplies & more"), "storemessage",
       "tech_id=7&receiver_id=3&subject=Supplies+%26+more&message=On+my+way+%26+early&message_id=12&image="},
      {"office thread the office started", kSideMenu, kOfficeStarted, "storemessage",
       "tech_id=7&receiver_id=3&subject=Supplies&message=On+my+way+%26+early&message_id=12&image="},
      {"order conversation", kFromOrderList, orderRecord("90", "Tube"), "storeorderconversation",
       "tech_id=7&receiver_id=3&order_id=808&subject=Tube&message=On+my+way+%26+early&message_id=90&image="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The thread is opened with a reply holding one conversation, an array of records.
    auto& thread = openThread(c.opening, json::array({json::array({c.first})}));
    typeReply(thread, "On my way & early");
    // The count is taken before the taps so the test can prove that two taps make exactly one
    // request.
    const size_t sent = app.requests(c.endpoint).size();
    app.tap(sendButton(thread));
    app.tap(sendButton(thread));  // a second tap while the reply is on its way sends nothing more
    EXPECT_EQ(app.requests(c.endpoint).size(), sent + 1);
    // The keyboard is closed, so nothing is first responder.
    EXPECT_EQ(kit::Responder::current(), nullptr) << "sending closes the keyboard";
    EXPECT_EQ(app.nextRequest(c.endpoint).body(), c.body);
    app.nextRequest(c.endpoint).reply({{"status", "OK"}, {"message", "Message sent successfully"}});
    // A form reply's confirmation is the server's message, shown for 0.8 s in the centre.
    EXPECT_EQ(app.lastToast(), (ToastSeen{"Message sent successfully", 0.8, kit::ToastPosition::centre}));
    expectCleared(thread);

    // The thread comes back with the reply in it.
    const char* fetch = c.opening.screenType == "order" ? "fetchorderconversation" : "fetchmessages";
    json reply = c.first;
    // The fetched reply copies the first record with the HTML body of what was sent and the
    // technician as sender. It must show on the sent side as plain text.
    reply[c.opening.screenType == "order" ? "conversation_message" : "message"] = "<p>On my way &amp; early</p>";
    reply["sender_id"] = 7;
    app.nextRequest(fetch).reply(messagesReply({{c.first, reply}}));
    ASSERT_EQ(thread.messagesTableView->numberOfRowsInSection(0), 2);
    EXPECT_EQ(bubbleAt(thread, 1).side(), BubbleSide::sent);
    EXPECT_EQ(bubbleAt(thread, 1).messageLabel->text(), "On my way & early");
    // The reload's toast waits until the confirmation has been read.
    app.advance(0.79);
    EXPECT_TRUE(toastShows("Message sent successfully"));
    app.advance(0.01);
    EXPECT_EQ(app.toastOnScreen(), (ToastSeen{"Messages found", 0.8, kit::ToastPosition::centre}));
    app.advance(0.8);

    // Leaving the thread, and answering the fetch that follows with an empty list, leaves no open
    // request for the next case.
    app.navigation()->popViewController(false);
    app.settle();
    app.nextRequest(fetch).reply(messagesReply(json::array()));
  }
}

TEST_F(MessageReplyTest, AReplyWithAPhotoIsUploadedClearedAtOnceAndTheThreadReloadsOneSecondLater) {
  struct Case {
    const char* name;
    Opening opening;
    json first;
    const char* endpoint;
    std::vector<std::string> parts;
    const char* threadId;
    const char* subject;
  };
  // Upload text parts come in a fixed order with no empty image part. An order conversation adds
  // order_id last. A numeric conversation_id of 90 becomes the text "90" in message_id.
  const Case cases[] = {
      {"office thread",
       kSideMenu,
       kOfficeStarted,
       "storemessage",
       {"tech_id", "receiver_id", "subject", "message", "message_id"},
       "12",
       "Supplies"},
      {"order conversation with a numeric id",
       kFromOrderList,
       orderRecord("", "Tube", {{"conversation_id", 90}}),
       "storeorderconversation",
       {"tech_id", "receiver_id", "subject", "message", "message_id", "order_id"},
       "90",
       "Tube"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& thread = openThread(c.opening, json::array({json::array({c.first})}));
    pickPhoto(attachButton(thread));
    // Picking a photo shows the chip at full alpha titled "image.jpeg".
    EXPECT_EQ(thread.filenameButton->alpha(), 1);
    EXPECT_EQ(thread.filenameButton->currentTitle(), "image.jpeg");
    typeReply(thread, "Photo of the label");
    app.tap(sendButton(thread));

    auto upload = app.nextUpload(c.endpoint);
    EXPECT_EQ(textPartNames(upload), c.parts);
    EXPECT_EQ(partText(upload, "tech_id"), "7");
    EXPECT_EQ(partText(upload, "receiver_id"), "3");
    EXPECT_EQ(partText(upload, "message"), "Photo of the label");
    EXPECT_EQ(partText(upload, "message_id"), c.threadId);
    EXPECT_EQ(partText(upload, "subject"), c.subject);
    if (c.opening.screenType == "order") {
      EXPECT_EQ(partText(upload, "order_id"), "808");
    }
    // The file is the last part, always named "image". Its bytes start with the JPEG start marker
    // FF D8.
    const auto& file = upload.parts().back();
    EXPECT_EQ(file.name, "image");
    EXPECT_EQ(file.fileName, "image.jpeg");
    EXPECT_EQ(file.mimeType, "image/jpeg");
    EXPECT_EQ(file.data.substr(0, 2), "\xFF\xD8");

    upload.reply({{"status", "OK"}, {"message", "Message sent successfully"}});
    // An upload's confirmation stays for 3 s, against 0.8 s after a form.
    EXPECT_EQ(app.lastToast(), (ToastSeen{"Message sent successfully", 3.0, kit::ToastPosition::centre}));
    // What was sent leaves the input as the success arrives; the thread reloads a second later.
    expectCleared(thread);
    // The chip is hidden and untitled, and both attachment flags are reset.
    EXPECT_EQ(thread.filenameButton->alpha(), 0);
    EXPECT_EQ(thread.filenameButton->currentTitle(), "");
    EXPECT_FALSE(thread.documentPicked);
    EXPECT_FALSE(thread.selectedFileURL);
    const char* fetch = c.opening.screenType == "order" ? "fetchorderconversation" : "fetchmessages";
    const size_t fetches = app.requests(fetch).size();
    // No fetch goes out before one second has passed, and it goes out at exactly 1.0 s.
    app.advance(0.99);
    EXPECT_EQ(app.requests(fetch).size(), fetches);
    app.advance(0.01);
    app.nextRequest(fetch).reply(messagesReply({{c.first}}, "Loaded"));
    // The confirmation stays its three seconds; the reload's toast follows it.
    app.advance(1.99);
    EXPECT_TRUE(toastShows("Message sent successfully"));
    app.advance(0.01);
    EXPECT_TRUE(toastShows("Loaded"));
    app.advance(0.8);

    app.navigation()->popViewController(false);
    app.settle();
    app.nextRequest(fetch).reply(messagesReply(json::array()));
  }
}

// The chip and selectedFileName show only the extension, with its case kept ("PDF"), while the
// upload carries the full name "report.PDF".
TEST_F(MessageReplyTest, ADocumentKeepsItsNameAndTypeAndTheChipShowsItsExtension) {
  auto& thread = openThread(kSideMenu, json::array({json::array({kOfficeStarted})}));
  pickDocument(attachButton(thread), "report.PDF", "%PDF-1.4 tiny");
  EXPECT_EQ(thread.filenameButton->currentTitle(), "PDF");
  EXPECT_EQ(thread.selectedFileName, "PDF");
  typeReply(thread, "The report");
  app.tap(sendButton(thread));
  app.tap(sendButton(thread));
  // Two taps on send still make only one upload.
  EXPECT_EQ(app.uploads().size(), 1u) << "one upload however often send is tapped";
  auto upload = app.nextUpload("storemessage");
  const auto& file = upload.parts().back();
  EXPECT_EQ(file.name, "image");
  EXPECT_EQ(file.fileName, "report.PDF");
  EXPECT_EQ(file.mimeType, "application/pdf");
  EXPECT_EQ(file.data, "%PDF-1.4 tiny");

  // Refused: the text and the chip stay, to send again.
  upload.reply({{"status", "Failed"}, {"message", "Too large"}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Too large", 3.0, kit::ToastPosition::centre}));
  // A second passes with no reload timer firing. The single fetch is the one made when the thread
  // opened.
  app.advance(1.0);
  EXPECT_EQ(thread.messageTextField->text(), "The report");
  EXPECT_EQ(thread.filenameButton->alpha(), 1);
  EXPECT_TRUE(thread.documentPicked);
  EXPECT_TRUE(app.requests("fetchmessages").size() == 1) << "no refresh after a refusal";

  // A photo picked after the document replaces it; a tap on the chip drops it.
  pickPhoto(attachButton(thread));
  EXPECT_EQ(thread.filenameButton->currentTitle(), "image.jpeg");
  // A tap on the chip drops the attachment, so the next send goes as a form whose image field is
  // empty.
  app.tap(*thread.filenameButton);
  EXPECT_EQ(thread.filenameButton->alpha(), 0);
  EXPECT_FALSE(thread.documentPicked);
  app.tap(sendButton(thread));
  EXPECT_EQ(app.nextRequest("storemessage").field("image"), "");
  app.nextRequest("storemessage").reply({{"status", "OK"}, {"message", "Sent"}});
  app.nextRequest("fetchmessages").reply(messagesReply({{kOfficeStarted}}));
  app.advance(1.6);  // the confirmation, then the reload's toast
}

// Send with nothing typed only says so: the keyboard stays up and the strip above it.
TEST_F(MessageReplyTest, AnEmptySendLeavesTheKeyboardUp) {
  auto& thread = openThread(kSideMenu, json::array({json::array({kOfficeStarted})}));
  auto& textView = *thread.messageTextField->textView();
  // Focusing the input and then settling lets the keyboard come up and carry the strip with it.
  ASSERT_TRUE(textView.becomeFirstResponder());  // a tap into the input
  app.settle();
  const kit::Rect strip = thread.scrollView->frame();
  ASSERT_LT(strip.maxY(), screenHeight) << "the strip rides on the keyboard";
  app.tap(sendButton(thread));
  // An empty send shows "Enter message" for 0.7 s, the keyboard stays up and no request is sent.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Enter message", 0.7, kit::ToastPosition::centre}));
  EXPECT_TRUE(textView.isFirstResponder());
  EXPECT_EQ(thread.scrollView->frame(), strip);
  EXPECT_EQ(app.unansweredRequestCount(), 0u);
  typeReply(thread, "On my way");
  EXPECT_EQ(thread.messageTextField->text(), "On my way") << "typing goes on";
}

TEST_F(MessageReplyTest, AnEmptyTextIsRefusedAndAFailedFormKeepsWhatWasTyped) {
  auto& thread = openThread(kSideMenu, json::array({json::array({kOfficeStarted})}));
  // A photo with no text is refused the same way and the attachment is kept. The chip is then
  // tapped so that the next sends go as forms.
  pickPhoto(attachButton(thread));
  app.tap(sendButton(thread));
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Enter message", 0.7, kit::ToastPosition::centre}));
  EXPECT_TRUE(app.uploads().empty());
  EXPECT_TRUE(thread.documentPicked);
  app.tap(*thread.filenameButton);

  // Blanks are a text, sent as they are; a refusal keeps them.
  typeReply(thread, "   ");
  app.tap(sendButton(thread));
  // Blanks are not trimmed: exactly three spaces are sent.
  EXPECT_EQ(app.nextRequest("storemessage").field("message"), "   ");
  app.nextRequest("storemessage").reply({{"status", "Failed"}, {"message", "Empty"}});
  // A refused form shows the server's message for 0.8 s and leaves the text in place.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Empty", 0.8, kit::ToastPosition::centre}));
  EXPECT_EQ(thread.messageTextField->text(), "   ");

  // Offline: the form's alert and the upload's alert; nothing is sent.
  app.setOnline(false);
  app.tap(sendButton(thread));
  // Offline, a form send shows an alert with an empty title. After the photo is picked again, the
  // upload path shows its own titled alert. In neither case does anything go out.
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  app.tapAlertAction("OK");
  pickPhoto(attachButton(thread));
  app.tap(sendButton(thread));
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Alert", "Internet Connection not Available!", {"OK"}}));
  app.tapAlertAction("OK");
  EXPECT_EQ(app.unansweredRequestCount(), 0u);
  EXPECT_TRUE(app.uploads().empty());
  EXPECT_EQ(thread.messageTextField->text(), "   ");
  EXPECT_TRUE(thread.documentPicked);
}

TEST_F(MessageReplyTest, TheCameraButtonWarnsWhenThereIsNoCamera) {
  auto& thread = openThread(kSideMenu, json::array({json::array({kOfficeStarted})}));
  // Camera availability is a static setting, so it is reset at the end to keep the remaining tests
  // unaffected.
  kit::ImagePickerController::setSourceTypeAvailable(kit::ImagePickerSourceType::camera, false);
  app.tap(cameraButton(thread));
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Warning", "You don't have camera", {"OK"}}));
  app.tapAlertAction("OK");
  kit::ImagePickerController::setSourceTypeAvailable(kit::ImagePickerSourceType::camera, true);
  app.tap(cameraButton(thread));
  // With a camera available, the button presents an image picker.
  EXPECT_NE(std::dynamic_pointer_cast<kit::ImagePickerController>(app.presented()), nullptr);
  kit::ImagePickerController::resetSourceTypeAvailability();
}

TEST_F(MessageReplyTest, AnEmptyThreadSendsNothingAndSaysSoKeepingWhatWasTyped) {
  struct Case {
    const char* name;
    json conversation;
  };
  // The first case's conversation is a plain string. The second is an array whose first entry is
  // the string "odd". Both have no record to reply to.
  const Case cases[] = {{"no records", "not a conversation"}, {"a first entry that is no record", {"odd"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& thread = openThread(kSideMenu, json::array({c.conversation}));
    pickPhoto(attachButton(thread));
    typeReply(thread, "Anyone there?");
    app.tap(sendButton(thread));
    // Nothing is sent, the 3 s toast says so, and both the text and the photo stay.
    EXPECT_EQ(app.lastToast(), (ToastSeen{"There is no message to reply to", 3.0, kit::ToastPosition::centre}));
    EXPECT_EQ(app.unansweredRequestCount(), 0u);
    EXPECT_TRUE(app.uploads().empty());
    EXPECT_EQ(thread.messageTextField->text(), "Anyone there?");
    EXPECT_TRUE(thread.documentPicked);
    // The toast is let run out before the thread is left, and the fetch after the pop is answered.
    app.advance(3.0);

    app.navigation()->popViewController(false);
    app.settle();
    app.nextRequest("fetchmessages").reply(messagesReply(json::array()));
    app.advance(1.0);
  }
}

TEST_F(MessageReplyTest, AfterASendTheBarShowsItsPlaceholderFromTheTopAgain) {
  auto& thread = openThread(kSideMenu, json::array({json::array({kOfficeStarted})}));
  // Longer than the bar's six lines: the person scrolls its text view to the end.
  std::string text;
  // Twelve sentences are written so the text runs past the six lines the bar grows to and its text
  // view must scroll.
  for (int line = 0; line < 12; ++line) text += "Line " + std::to_string(line) + " of the cooler log. ";
  typeReply(thread, text);
  auto& textView = *thread.messageTextField->textView();
  // Without a layout pass the content size would not yet reflect the text, and the scroll to the
  // end would have nothing to move.
  app.window().layoutPass();  // drawn, as the window draws each frame
  textView.userScrollTo({0, textView.contentSize().height});
  ASSERT_GT(textView.contentOffset().y, 0);
  app.tap(sendButton(thread));
  app.nextRequest("storemessage").reply({{"status", "OK"}, {"message", "Message sent successfully"}});
  expectCleared(thread);
  // After a send the text view is scrolled back to the top, not just emptied.
  EXPECT_EQ(textView.contentOffset().y, 0);
  app.nextRequest("fetchmessages").reply(messagesReply({{kOfficeStarted}}));
  app.advance(2.0);
}

}  // namespace
