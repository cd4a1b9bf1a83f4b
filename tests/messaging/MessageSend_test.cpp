// "Add Message": the checks, the form request and the upload of each family, their replies,
// and failed sends that keep what the technician entered.

#include <gtest/gtest.h>

#include <algorithm>

#include "messaging/MessageFixture.h"

using namespace messagetest;

namespace {

// These are shared checks for the "Add Message" pop-up tests.
class MessageSendTest : public MessageScreenTest {
 protected:
  // The form is as it was before the failed send.
  void expectKept(const MessageVC& screen, const std::string& attached) {
    EXPECT_TRUE(composeShown(screen));
    EXPECT_EQ(screen.subjectTextField->text(), "A & B = C");
    EXPECT_EQ(screen.messageTextView->text(), "Need tubes");
    EXPECT_EQ(screen.selectRecTextField->text(), "Office Admin");
    EXPECT_EQ(screen.selectedFileName, attached);
    EXPECT_EQ(screen.documentPicked, !attached.empty());
  }
};

TEST_F(MessageSendTest, EachCheckShowsItsToastAndSendsNothing) {
  struct Case {
    const char* subject;
    const char* text;
    bool receiver;
    bool supply;
    const char* toast;
  };
  // The checks run in a fixed order: subject, message, admin, and then the service hub when the
  // supply alert is on. Each case fills one more field than the last, so the first check that
  // fails is the one whose 3 s toast shows.
  const Case cases[] = {
      {"", "", false, false, "Please fill subject first"},
      {"Supplies", "", true, false, "Please fill message first"},
      {"Supplies", "Need tubes", false, false, "Please select admin"},
      {"Supplies", "Need tubes", true, true, "Please select Service hub"},
  };
  auto& screen = openLoaded(kSideMenu);
  for (const Case& c : cases) {
    // Each case opens the pop-up afresh. At the end of the case the toast is let run out and the
    // pop-up is cancelled.
    app.tap(*screen.btnAddMessage);
    app.type(*screen.subjectTextField, c.subject);
    if (*c.text) {
      app.type(*screen.messageTextView, c.text);
      // Typing into the message view leaves the keyboard up, so it is dismissed before anything
      // further is tapped.
      app.dismissKeyboard();
    }
    if (c.receiver) pickFromList(screen, *screen.selectRecButton, 0);
    if (c.supply) app.tap(*screen.supplyAlertButton);
    const size_t before = app.requests().size();
    app.tap(*screen.addMessagePopupButton);
    EXPECT_EQ(app.lastToast(), (ToastSeen{c.toast, 3.0, kit::ToastPosition::centre}));
    EXPECT_EQ(app.requests().size(), before) << c.toast;
    EXPECT_TRUE(composeShown(screen));
    app.advance(3.0);
    app.tap(*screen.cancelPopupButton);
  }
  EXPECT_TRUE(app.uploads().empty());
}

TEST_F(MessageSendTest, AFormMessageCarriesTheFieldsOfItsFamilyAndOrigin) {
  struct Case {
    Opening opening;
    bool supply;
    const char* endpoint;
    const char* body;
  };
  // A general message always sends supplyalert and servicehub. With the alert off they are 0 and
  // empty. With the alert on they are 1 and "22", the hub at index 1. From the order list,
  // order_id follows tech_id and the supply fields go. From a client, client_id 31 and patient_id
  // P-3 come before order_id.
  const Case cases[] = {
      {kSideMenu, false, "storemessage",
       "tech_id=7&receiver_id=3&supplyalert=0&servicehub=&subject=A+%26+B+%3D+C&message=Need+tubes&image="},
      {kSideMenu, true, "storemessage",
       "tech_id=7&receiver_id=3&supplyalert=1&servicehub=22&subject=A+%26+B+%3D+C&message=Need+tubes&image="},
      {kFromOrderList, false, "storeorderconversation",
       "tech_id=7&order_id=808&receiver_id=3&subject=A+%26+B+%3D+C&message=Need+tubes&image="},
      {kFromClient, false, "storeorderconversation",
       "tech_id=7&client_id=31&patient_id=P-3&order_id=808&receiver_id=3&subject=A+%26+B+%3D+C&message=Need+tubes&"
       "image="},
  };
  for (const Case& c : cases) {
    auto& screen = openLoaded(c.opening);
    fill(screen, "A & B = C", "Need tubes");
    if (c.supply) {
      app.tap(*screen.supplyAlertButton);
      pickFromList(screen, *screen.selectServiceButton, 1);
    }
    app.tap(*screen.addMessagePopupButton);
    auto sent = app.nextRequest(c.endpoint);
    EXPECT_EQ(sent.body(), c.body);
    EXPECT_EQ(sent.field("subject"), "A & B = C");
    // The activity overlay keeps running while the request is unanswered.
    EXPECT_TRUE(app.overlayRunning());

    sent.reply({{"status", "OK"}, {"message", "Message sent successfully"}});
    EXPECT_EQ(app.lastToast(), (ToastSeen{"Message sent successfully", 0.8, kit::ToastPosition::centre}));
    // Success closes the pop-up, clears the subject and fetches the list again at once.
    EXPECT_FALSE(composeShown(screen));
    EXPECT_EQ(screen.subjectTextField->text(), "");
    // The list is loaded again at once.
    app.nextRequest(c.opening.screenType == "order" ? "fetchorderconversation" : "fetchmessages")
        .reply(messagesReply({json::array({generalRecord("600", "A & B = C")})}));
    EXPECT_EQ(screen.tblMessageList->numberOfRowsInSection(0), 1);
    app.navigation()->popViewController(false);
    app.settle();
    app.advance(0.8);  // the reload's toast, due after the confirmation, is not shown
  }
}

// An upload from a client's screen omits client_id and patient_id and puts order_id last. No form
// request goes out alongside it.
TEST_F(MessageSendTest, APhotoGoesAsAnUploadWithoutClientOrPatientAndClosesOneSecondLater) {
  auto& screen = openLoaded(kFromClient);
  fill(screen, "A & B = C", "Need tubes");
  pickPhoto(*screen.selectFileButton);
  const std::string jpeg = screen.selectedFileURL;
  app.tap(*screen.addMessagePopupButton);
  EXPECT_TRUE(app.requests("storeorderconversation").empty());
  auto upload = app.nextUpload("storeorderconversation");
  EXPECT_EQ(textPartNames(upload),
            (std::vector<std::string>{"tech_id", "receiver_id", "subject", "message", "order_id"}));
  EXPECT_EQ(partText(upload, "subject"), "A & B = C");
  EXPECT_EQ(partText(upload, "order_id"), "808");
  const auto& file = upload.parts().back();
  EXPECT_EQ(file.name, "image");
  EXPECT_EQ(file.fileName, "image.jpeg");
  EXPECT_EQ(file.mimeType, "image/jpeg");
  EXPECT_EQ(file.data, jpeg);

  upload.reply({{"status", "OK"}});
  // An OK status with no message shows "Something wrong" for 3 s. Even so, the pop-up closes and
  // the attachment is cleared a second later.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Something wrong", 3.0, kit::ToastPosition::centre}));
  EXPECT_TRUE(composeShown(screen));
  app.advance(0.99);
  // The single fetch is the one made when the screen opened. The reload comes only at 1.0 s.
  EXPECT_EQ(app.requests("fetchorderconversation").size(), 1u);
  app.advance(0.01);
  EXPECT_FALSE(composeShown(screen));
  EXPECT_FALSE(screen.documentPicked);
  app.nextRequest("fetchorderconversation").reply(messagesReply(json::array()));
  app.advance(2.0);  // the confirmation's three seconds, then the reload's toast
}

// After a send the list is loaded again, and the reload's reply has a toast of its own: it waits
// until the send's confirmation has been shown its time (0.8 s after a form, 3 s after an
// upload, whose reload comes a second after it), and is not shown once the screen has been left.
TEST_F(MessageSendTest, TheReloadsToastWaitsUntilTheConfirmationHasBeenRead) {
  struct Case {
    const char* name;
    bool attachment;
    double shown;   // seconds the confirmation is shown
    double reload;  // seconds from the send's reply to the reload's request
  };
  const Case cases[] = {{"a form", false, 0.8, 0}, {"an upload", true, 3.0, 1.0}};
  // This counts every "Loaded" toast seen so far, not just the current one.
  auto loadedToasts = [&] {
    return std::count_if(app.toasts().begin(), app.toasts().end(),
                         [](const ToastSeen& toast) { return toast.message == "Loaded"; });
  };
  for (const Case& c : cases) {
    for (const bool leave : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (leave ? ", the screen left" : ""));
      auto& screen = openLoaded(kSideMenu);
      fill(screen, "Supplies", "Need tubes");
      if (c.attachment) pickPhoto(*screen.selectFileButton);
      app.tap(*screen.addMessagePopupButton);
      const json sent = {{"status", "OK"}, {"message", "Message sent successfully"}};
      if (c.attachment) {
        app.nextUpload("storemessage").reply(sent);
      } else {
        app.nextRequest("storemessage").reply(sent);
      }
      const ToastSeen confirmation{"Message sent successfully", c.shown, kit::ToastPosition::centre};
      // A form's reload is requested at once, and an upload's reload one second after its reply.
      app.advance(c.reload);
      const auto before = loadedToasts();
      app.nextRequest("fetchmessages")
          .reply(messagesReply({json::array({generalRecord("600", "Supplies")})}, "Loaded"));
      EXPECT_EQ(screen.tblMessageList->numberOfRowsInSection(0), 1) << "the list is current at once";
      if (leave) {
        app.navigation()->popViewController(false);
        app.settle();
      }
      // This stops just before the confirmation ends: 0.8 − 0 − 0.01 = 0.79 s for a form and 3.0 −
      // 1.0 − 0.01 = 1.99 s for an upload.
      app.advance(c.shown - c.reload - 0.01);
      if (!leave) {
        EXPECT_EQ(app.toastOnScreen(), confirmation);
      }
      EXPECT_EQ(loadedToasts(), before);
      app.advance(0.01);
      if (leave) {
        // Once the screen has been left, "Loaded" is never shown, not even a second later.
        app.advance(1.0);
        EXPECT_EQ(loadedToasts(), before) << "shown on a screen that was left";
        continue;
      }
      EXPECT_EQ(app.toastOnScreen(), (ToastSeen{"Loaded", 0.8, kit::ToastPosition::centre}));
      app.advance(0.8);
      app.navigation()->popViewController(false);
      app.settle();
    }
  }
}

TEST_F(MessageSendTest, ADocumentKeepsItsFileNameAndTheTypeOfItsExtension) {
  auto& screen = openLoaded(kSideMenu);
  fill(screen, "A & B = C", "Need tubes");
  app.tap(*screen.supplyAlertButton);
  // The hub at index 0 is id "21", where index 1 gave "22".
  pickFromList(screen, *screen.selectServiceButton, 0);
  pickDocument(*screen.selectFileButton, "route report.pdf", "%PDF-1.4 demo");
  // The chip shows the extension in the case it was given, here "pdf".
  EXPECT_EQ(screen.filenameButton->currentTitle(), "pdf");
  app.tap(*screen.addMessagePopupButton);
  auto upload = app.nextUpload("storemessage");
  EXPECT_EQ(textPartNames(upload),
            (std::vector<std::string>{"tech_id", "receiver_id", "supplyalert", "servicehub", "subject", "message"}));
  EXPECT_EQ(partText(upload, "supplyalert"), "1");
  EXPECT_EQ(partText(upload, "servicehub"), "21");
  const auto& file = upload.parts().back();
  EXPECT_EQ(file.name, "image");
  EXPECT_EQ(file.fileName, "route report.pdf");
  EXPECT_EQ(file.mimeType, "application/pdf");
  EXPECT_EQ(file.data, "%PDF-1.4 demo");
  upload.reply({{"status", "OK"}, {"message", "Message sent successfully"}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Message sent successfully", 3.0, kit::ToastPosition::centre}));
  // The reload is requested one second after the upload's reply.
  app.advance(1.0);
  app.nextRequest("fetchmessages").reply(messagesReply(json::array()));
  app.advance(2.0);  // the confirmation's three seconds, then the reload's toast
}

TEST_F(MessageSendTest, FailedAndOfflineSendsKeepWhatWasTypedAndAttached) {
  auto& screen = openLoaded(kSideMenu);
  fill(screen, "A & B = C", "Need tubes");

  // Without an attachment: a refusal shows its message once; a lost reply shows nothing.
  app.tap(*screen.addMessagePopupButton);
  // A refused form shows the server's message exactly once, at 0.8 s.
  app.nextRequest("storemessage").reply({{"status", "FAIL"}, {"message", "Please select admin"}});
  const ToastSeen refusal{"Please select admin", 0.8, kit::ToastPosition::centre};
  EXPECT_EQ(std::count(app.toasts().begin(), app.toasts().end(), refusal), 1);
  expectKept(screen, "");
  app.tap(*screen.addMessagePopupButton);
  // A transport failure shows nothing and keeps the form as it was.
  app.nextRequest("storemessage").failTransport();
  expectKept(screen, "");
  app.setOnline(false);
  app.tap(*screen.addMessagePopupButton);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  app.tapAlertAction("OK");
  expectKept(screen, "");

  // With an attachment.
  app.setOnline(true);
  // The document is picked while online so that the offline tap takes the upload path's alert.
  pickDocument(*screen.selectFileButton, "notes.txt", "four tubes");
  app.setOnline(false);
  app.tap(*screen.addMessagePopupButton);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Alert", "Internet Connection not Available!", {"OK"}}));
  app.tapAlertAction("OK");
  expectKept(screen, "txt");
  app.setOnline(true);
  app.tap(*screen.addMessagePopupButton);
  // A FAIL with no message, a non-JSON reply and a transport failure each leave the form and the
  // document as they were.
  app.nextUpload("storemessage").reply({{"status", "FAIL"}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Something wrong", 3.0, kit::ToastPosition::centre}));
  app.tap(*screen.addMessagePopupButton);
  app.nextUpload("storemessage").replyRaw("<html>502</html>");
  app.tap(*screen.addMessagePopupButton);
  app.nextUpload("storemessage").failTransport();
  app.advance(2.0);
  expectKept(screen, "txt");
  // The single fetch is the opening one, so no failure triggered a reload.
  EXPECT_EQ(app.requests("fetchmessages").size(), 1u) << "no reload after a failure";
}

}  // namespace

// A double click on "Add Message" with an attachment: the second click lands in the second the
// emptied pop-up stays open under its confirmation. It sends nothing and shows nothing over the
// confirmation; once the pop-up has closed, it sends again.
TEST_F(MessageSendTest, AfterASuccessThePopUpTakesNoFurtherSendUntilItHasClosed) {
  auto& screen = openLoaded(kSideMenu);
  fill(screen, "Supplies", "Need tubes");
  pickPhoto(*screen.selectFileButton);
  app.tap(*screen.addMessagePopupButton);
  app.nextUpload("storemessage").reply({{"status", "OK"}, {"message", "Message sent successfully"}});
  const ToastSeen confirmation{"Message sent successfully", 3.0, kit::ToastPosition::centre};
  // At 0.3 s the pop-up is still open under the confirmation. The second tap sends nothing and
  // replaces no toast.
  app.advance(0.3);
  app.tap(*screen.addMessagePopupButton);
  EXPECT_EQ(app.uploads().size(), 1u);
  EXPECT_TRUE(app.requests("storemessage").empty());
  EXPECT_EQ(app.lastToast(), confirmation) << "something was shown over the confirmation";
  EXPECT_EQ(app.toastOnScreen(), confirmation);
  // At 1.0 s the pop-up closes and the reload goes out.
  app.advance(0.7);
  EXPECT_FALSE(composeShown(screen));
  app.nextRequest("fetchmessages").reply(messagesReply(json::array()));

  fill(screen, "Gloves", "Two boxes");
  // The attachment was cleared by the success, so this send goes as a form rather than an upload.
  app.tap(*screen.addMessagePopupButton);
  EXPECT_EQ(app.nextRequest("storemessage").field("subject"), "Gloves") << "the pop-up opened again sends";
  // This answers the send still pending.
  app.reply({{"status", "OK"}, {"message", "Message sent successfully"}});
  app.nextRequest("fetchmessages").reply(messagesReply(json::array()));
  app.advance(1.0);
}
