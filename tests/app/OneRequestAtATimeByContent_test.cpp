// The one-request rule is about what is sent, not about who sends it. While a request is on its
// way, a different request to the same endpoint goes, and the first one's reply leaves the form
// that holds the second (or an edit not sent yet) as it is; the same change from a form opened
// again does not go: the person is told so, what they chose stays, and the form takes the
// first one's outcome as its own.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/ReachedScreens.h"
#include "collection/BatchPopUpVC.h"
#include "dashboard/HomeVCFixture.h"
#include "dashboard/PopUpVC.h"
#include "model/SharedState.h"
#include "ui/CustomDetailsView.h"
#include "ui/FormSend.h"

namespace {

using apptest::acknowledge;
using apptest::ClientScreen;
using apptest::Messages;
using apptest::popUpOver;
using apptest::sentCount;
using nlohmann::json;
using testsupport::AppHarness;

// Answers the oldest request to `endpoint` with "OK" and lets what follows a success happen: the
// second a pop-up stays open after an upload, and a person's "Ok" on the result alert.
void answerOK(AppHarness& app, const char* endpoint, bool upload) {
  const json ok = {{"status", "OK"}, {"message", "Done"}};
  upload ? app.nextUpload(endpoint).reply(ok) : app.nextRequest(endpoint).reply(ok);
  app.advance(1.0);
  if (app.alert()) app.tapAlertAction("Ok");
}

const json kOneThread = json::array({json::array({messagetest::generalRecord("12", "Supplies")})});

// ---- A different request while the first is on its way

struct TwoSends {
  std::function<void()> first;
  // What the person does next, ending in the send of a different request.
  std::function<void()> second;
  // The screen still holds what the second sent.
  std::function<bool()> holdsSecond;
  // The second's own reply has emptied or closed the form.
  std::function<bool()> done;
};
using CheckTwoSends = std::function<void(AppHarness& app, const TwoSends& sends)>;

struct Different {
  const char* name;
  const char* endpoint;
  bool upload;
  std::function<void(const CheckTwoSends& check)> reach;
};

// Message A sent, the pop-up cancelled, message B written and sent.
void composeTwo(bool photo, const CheckTwoSends& check) {
  Messages m;
  auto& screen = m.openLoaded(messagetest::kSideMenu);
  auto write = [&](const std::string& subject, const std::string& text) {
    m.fill(screen, subject, text);
    if (photo) m.pickPhoto(*screen.selectFileButton);
    m.app.tap(*screen.addMessagePopupButton);
  };
  check(m.app, {[&] { write("Supplies", "Need tubes"); },
                [&] {
                  m.app.tap(*screen.cancelPopupButton);
                  write("Gloves", "Two boxes");
                },
                [&] {
                  return Messages::composeShown(screen) && screen.subjectTextField->text() == "Gloves" &&
                         screen.messageTextView->text() == "Two boxes" && screen.documentPicked == photo;
                },
                [&] { return !Messages::composeShown(screen) && screen.subjectTextField->text().empty(); }});
  m.app.allowUnansweredRequests();  // the list's reloads
}

// "On my way" sent, then edited and sent again.
void replyAndEdit(bool photo, const CheckTwoSends& check) {
  Messages m;
  auto& thread = m.openThread(messagetest::kSideMenu, kOneThread);
  check(m.app, {[&] {
                  m.typeReply(thread, "On my way");
                  if (photo) m.pickPhoto(Messages::attachButton(thread));
                  m.app.tap(Messages::sendButton(thread));
                },
                [&] {
                  m.typeReply(thread, ", 10 minutes late");
                  m.app.tap(Messages::sendButton(thread));
                },
                [&] {
                  return thread.messageTextField->text() == "On my way, 10 minutes late" &&
                         thread.documentPicked == photo;
                },
                [&] { return thread.messageTextField->text().empty() && !thread.documentPicked; }});
  m.app.allowUnansweredRequests();  // the thread's reloads
}

// The shared picker opened by `open` on row 0, submitted, cancelled, then opened on `row` and
// submitted: another client's update.
void pickerTwoClients(const json& stops, int row, const std::function<void(AppHarness&, HomeVC&, int)>& open,
                      const char* list, const json& entries, const CheckTwoSends& check) {
  using namespace dashboardtest;
  AppHarness app;
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  app.location().setLastKnownLocation(kit::Location{kit::Coordinate{45.07, 7.68}});
  auto& home = launchDashboard(app, stops);
  auto& picker = *CustomDetailsView::shared();
  auto submitFor = [&](int index) {
    open(app, home, index);
    app.nextRequest(list).reply(entries);
    app.tap(*picker.btnSelection);
    app.tapAlertAction("Done");
    app.tap(*picker.btnSubmit);
  };
  const std::string secondClient = stops["Client_Details"][row]["client_id"];
  check(app, {[&] { submitFor(0); },
              [&] {
                app.tap(*picker.btnCancel);
                app.nextRequest("dashboardorders").reply(stops);
                submitFor(row);
              },
              [&] {
                return picker.isShown() && home.selectedClientId == secondClient && !picker.dataSource.empty() &&
                       picker.titleHeader->text().find("Client " + secondClient) != std::string::npos;
              },
              [&] { return !picker.isShown(); }});
  app.allowUnansweredRequests();  // the dashboard's reloads
}

const Different kDifferent[] = {
    {"a second message after Cancel", "storemessage", false,
     [](const CheckTwoSends& check) { composeTwo(false, check); }},
    {"a second message with a photo after Cancel", "storemessage", true,
     [](const CheckTwoSends& check) { composeTwo(true, check); }},
    {"a reply edited and sent again", "storemessage", false,
     [](const CheckTwoSends& check) { replyAndEdit(false, check); }},
    {"a reply with a photo edited and sent again", "storemessage", true,
     [](const CheckTwoSends& check) { replyAndEdit(true, check); }},
    {"another client's transfer", "transferclients?", false,
     [](const CheckTwoSends& check) {
       using namespace dashboardtest;
       pickerTwoClients(dashboard({stop("20", "2", {{"clienttransfer", 1}}), stop("21", "2", {{"clienttransfer", 1}})}),
                        1, apptest::tapTransfer, "availabletechnicianlist", apptest::kTechnicians, check);
     }},
    {"another client marked at a service hub", "atservicehubupdate?", false,
     [](const CheckTwoSends& check) {
       using namespace dashboardtest;
       pickerTwoClients(dashboard({stop("20", "5"), stop("21", "2"), stop("22", "5")}), 2, apptest::swipeToServiceHub,
                        "servicehub", apptest::kServiceHubs, check);
     }},
};

// ---- The same request from a form opened again

struct SameAgain {
  std::function<void()> first;
  // Cancel or Back, the same form opened again (a new form, or the same one emptied), the same
  // choices, send.
  std::function<void()> again;
  // The form opened again is open and holds what the person chose.
  std::function<bool()> kept;
  // It has ended as its own success ends it: closed, or emptied.
  std::function<bool()> ended;
  // Its send control, tapped again.
  std::function<void()> sendAgain;
};
using CheckSameAgain = std::function<void(AppHarness& app, const SameAgain& sends)>;

struct Again {
  const char* name;
  const char* endpoint;
  std::function<void(const CheckSameAgain& check)> reach;
};

// The dashboard's shared picker opened by `open` on the transferable row, its first entry
// chosen and submitted; cancelled, opened again on the same row, the same entry chosen and
// submitted again.
void pickerAgain(const std::function<void(AppHarness&, HomeVC&)>& open, const char* list, const json& entries,
                 const CheckSameAgain& check) {
  AppHarness app;
  auto& picker = apptest::openDashboardPicker(app, open, list, entries);
  auto& home = app.top<HomeVC>();
  check(app, {[&] { app.tap(*picker.btnSubmit); },
              [&] {
                app.tap(*picker.btnCancel);
                app.nextRequest("dashboardorders")
                    .reply(dashboardtest::dashboard({dashboardtest::stop("20", "5"),
                                                     dashboardtest::stop("21", "2", {{"clienttransfer", 1}}),
                                                     dashboardtest::stop("22", "5")}));
                open(app, home);
                app.nextRequest(list).reply(entries);
                app.tap(*picker.btnSelection);
                app.tapAlertAction("Done");
                app.tap(*picker.btnSubmit);
              },
              [&] { return picker.isShown() && !picker.dataSource.empty(); }, [&] { return !picker.isShown(); },
              [&] { app.tap(*picker.btnSubmit); }});
  app.allowUnansweredRequests();  // the dashboard's reloads
}

const Again kAgain[] = {
    {"a batch collection, the pop-up opened again a few seconds later", "batchcollectdata",
     [](const CheckSameAgain& check) {
       ClientScreen c;
       auto first = c.openFromStrip<BatchPopUpVC>(clienttest::patientRow(), "Batch Collect");
       std::shared_ptr<BatchPopUpVC> again;
       auto submit = [&](BatchPopUpVC& popUp) {
         c.app.openWheel(*popUp.txtFieldPatient);
         c.app.tapWheelDone(*popUp.txtFieldPatient);
         c.app.tap(*popUp.btnUpdate);
       };
       check(c.app, {[&] { submit(*first); },
                     [&] {
                       c.app.tap(*first->btnCancel);
                       c.app.advance(5.0);  // the pop-up opened again takes a later draw time
                       again = c.openAgain<BatchPopUpVC>("Batch Collect");
                       if (again) submit(*again);
                     },
                     [&] {
                       return again && again != first && popUpOver<BatchPopUpVC>(*c.client) == again &&
                              again->txtFieldPatient->text() == "1" &&
                              again->txtFieldDrawTime->text() != first->txtFieldDrawTime->text();
                     },
                     [&] { return again && !again->parent(); }, [&] { c.app.tap(*again->btnUpdate); }});
       c.app.allowUnansweredRequests();  // the client screen's reload
     }},
    {"a stop's status on the dashboard, the pop-up opened again a little further on", "dashboardclientorderstatus",
     [](const CheckSameAgain& check) {
       using namespace dashboardtest;
       AppHarness app;
       auto& home = launchDashboard(app, dashboard({stop("10", "0"), stop("11", "2"), stop("12", "3")}, "1"));
       std::shared_ptr<PopUpVC> first, again;
       auto submit = [&](std::shared_ptr<PopUpVC>& popUp) {
         app.tap(*cellAt(home, 1).btnStatusChanged);
         popUp = popUpOver<PopUpVC>(home);
         if (!popUp) return;
         app.type(*popUp->txtView, "Traffic on 5th");
         app.tap(*popUp->btnSubmit);
       };
       check(app, {[&] { submit(first); },
                   [&] {
                     app.tap(*first->btnCancel);
                     app.advance(1.0);
                     appDelegate().Lat += "1";  // the phone has moved a little
                     submit(again);
                   },
                   [&] {
                     return again && again != first && popUpOver<PopUpVC>(home) == again &&
                            again->txtView->text() == "Traffic on 5th";
                   },
                   [&] { return again && !again->parent(); }, [&] { app.tap(*again->btnSubmit); }});
       app.advance(1.0);
       app.allowUnansweredRequests();  // the dashboard's reload
       app.allowPendingTasks();        // the directions' geocoding
     }},
    {"a thread's reply after Back and opening the thread again", "storemessage",
     [](const CheckSameAgain& check) {
       Messages m;
       auto& list = m.openLoaded(messagetest::kSideMenu, kOneThread);
       MessageListVC* first = nullptr;
       MessageListVC* again = nullptr;
       auto reply = [&](MessageListVC*& thread) {
         m.app.selectRow(*list.tblMessageList, 0);
         thread = &m.app.top<MessageListVC>();
         m.typeReply(*thread, "On my way");
         m.app.tap(Messages::sendButton(*thread));
       };
       check(m.app, {[&] { reply(first); },
                     [&] {
                       m.app.tap(*first->btnBack);
                       m.app.nextRequest("fetchmessages").reply(messagetest::messagesReply(kOneThread));
                       m.app.advance(1.0);
                       reply(again);
                     },
                     [&] {
                       return again && again != first && &m.app.top<MessageListVC>() == again &&
                              again->messageTextField->text() == "On my way";
                     },
                     [&] { return again && again->messageTextField->text().empty(); },
                     [&] { m.app.tap(Messages::sendButton(*again)); }});
       m.app.allowUnansweredRequests();  // the reloads
     }},
    {"a message to the office, the card cancelled and written again", "storemessage",
     [](const CheckSameAgain& check) {
       Messages m;
       auto& screen = m.openLoaded(messagetest::kSideMenu);
       auto write = [&] {
         m.fill(screen, "Supplies", "Need tubes");
         m.app.tap(*screen.addMessagePopupButton);
       };
       check(m.app, {write,
                     [&] {
                       m.app.tap(*screen.cancelPopupButton);
                       write();
                     },
                     [&] {
                       return Messages::composeShown(screen) && screen.subjectTextField->text() == "Supplies" &&
                              screen.messageTextView->text() == "Need tubes";
                     },
                     [&] { return !Messages::composeShown(screen) && screen.subjectTextField->text().empty(); },
                     [&] { m.app.tap(*screen.addMessagePopupButton); }});
       m.app.allowUnansweredRequests();  // the list's reloads
     }},
    {"a client's transfer, the picker opened again on the same client", "transferclients?",
     [](const CheckSameAgain& check) {
       pickerAgain([](AppHarness& app, HomeVC& home) { apptest::tapTransfer(app, home, 1); }, "availabletechnicianlist",
                   apptest::kTechnicians, check);
     }},
    {"a client marked at a service hub, the picker opened again on the same client", "atservicehubupdate?",
     [](const CheckSameAgain& check) {
       pickerAgain([](AppHarness& app, HomeVC& home) { apptest::swipeToServiceHub(app, home, 0); }, "servicehub",
                   apptest::kServiceHubs, check);
     }},
};

}  // namespace

TEST(OneRequestAtATime, ADifferentRequestIsSentAndTheFirstReplyLeavesTheFormThatHoldsIt) {
  for (const Different& c : kDifferent) {
    SCOPED_TRACE(c.name);
    bool checked = false;
    c.reach([&](AppHarness& app, const TwoSends& sends) {
      checked = true;
      const size_t before = sentCount(app, c.endpoint, c.upload);
      sends.first();
      ASSERT_EQ(sentCount(app, c.endpoint, c.upload), before + 1);
      sends.second();
      ASSERT_EQ(sentCount(app, c.endpoint, c.upload), before + 2) << "the different request was not sent";
      answerOK(app, c.endpoint, c.upload);
      EXPECT_TRUE(sends.holdsSecond()) << "the first reply acted on the form of the second";
      answerOK(app, c.endpoint, c.upload);
      EXPECT_TRUE(sends.done()) << "the second's own reply did not end it";
    });
    EXPECT_TRUE(checked) << "the sends were not reached";
  }
}

// The same request from a form opened again goes once: the form is told, joins it and ends as
// the first would have: closed or emptied on a success, as it is on a failure, ready to send.
TEST(OneRequestAtATime, TheSameRequestFromAFormOpenedAgainJoinsTheFirstAndEndsAsItEnded) {
  for (const Again& c : kAgain) {
    for (bool success : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (success ? ", a success" : ", no answer"));
      bool checked = false;
      c.reach([&](AppHarness& app, const SameAgain& sends) {
        checked = true;
        const size_t before = app.requests(c.endpoint).size();
        sends.first();
        ASSERT_EQ(app.requests(c.endpoint).size(), before + 1);
        sends.again();
        EXPECT_EQ(app.requests(c.endpoint).size(), before + 1) << "the same change was sent twice";
        EXPECT_EQ(app.lastToast() ? app.lastToast()->message : "(no toast)", kStillBeingSentText);
        EXPECT_TRUE(sends.kept()) << "what was chosen on the form opened again did not stay";
        if (success) {
          app.nextRequest(c.endpoint).reply({{"status", "OK"}, {"message", "Done"}});
          acknowledge(app);
          EXPECT_TRUE(sends.ended()) << "the form opened again did not end as a success ends it";
          EXPECT_EQ(app.requests(c.endpoint).size(), before + 1);
          return;
        }
        app.nextRequest(c.endpoint).failTransport();
        app.advance(1.0);
        EXPECT_TRUE(sends.kept()) << "a failure took what was chosen";
        sends.sendAgain();
        ASSERT_EQ(app.requests(c.endpoint).size(), before + 2) << "after a failure the form sends again";
        app.nextRequest(c.endpoint).reply({{"status", "OK"}, {"message", "Done"}});
        acknowledge(app);
        EXPECT_TRUE(sends.ended());
      });
      EXPECT_TRUE(checked) << "the sends were not reached";
    }
  }
}

// An edit not sent yet when the first reply comes stays where it is, to be sent.
TEST(OneRequestAtATime, ASuccessLeavesAMessageEditedSinceItWasSent) {
  {
    SCOPED_TRACE("the compose pop-up");
    Messages m;
    auto& screen = m.openLoaded(messagetest::kSideMenu);
    m.fill(screen, "Supplies", "Need tubes");
    m.app.tap(*screen.addMessagePopupButton);
    m.app.type(*screen.messageTextView, " and gloves");
    m.app.dismissKeyboard();
    m.app.nextRequest("storemessage").reply({{"status", "OK"}, {"message", "Message sent"}});
    EXPECT_TRUE(Messages::composeShown(screen));
    EXPECT_EQ(screen.messageTextView->text(), "Need tubes and gloves");
    m.app.tap(*screen.addMessagePopupButton);
    EXPECT_EQ(m.app.nextRequest("storemessage").field("message"), "Need tubes and gloves");
    m.app.allowUnansweredRequests();
  }
  {
    SCOPED_TRACE("a thread");
    Messages m;
    auto& thread = m.openThread(messagetest::kSideMenu, kOneThread);
    m.typeReply(thread, "On my way");
    m.app.tap(Messages::sendButton(thread));
    m.typeReply(thread, ", 10 minutes late");
    m.app.nextRequest("storemessage").reply({{"status", "OK"}, {"message", "Message sent"}});
    EXPECT_EQ(thread.messageTextField->text(), "On my way, 10 minutes late");
    m.app.tap(Messages::sendButton(thread));
    EXPECT_EQ(m.app.nextRequest("storemessage").field("message"), "On my way, 10 minutes late");
    m.app.allowUnansweredRequests();
  }
}
