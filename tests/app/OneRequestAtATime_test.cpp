// A double tap on a control that changes what the server holds sends one request: the second
// tap, while the first is unanswered, goes nowhere; after a failure a tap sends again. Each send
// is reached as a person reaches it, and tapped with the harness's touch verbs.

#include <gtest/gtest.h>

#include <functional>

#include "collection/CollectionFixture.h"
#include "messaging/ThreadFixture.h"
#include "session/LoginVC.h"

namespace {

using testsupport::AppHarness;

// A test fixture used as a plain object, to reach a screen the way its own tests do.
template <typename Fixture>
struct Reach : Fixture {
  void TestBody() override {}
  using Fixture::app;
};

// Taps `control` twice while the first request is unanswered, fails that one, taps again, and
// answers the second with "OK".
using DoubleTap = std::function<void(AppHarness& app, kit::Control& control)>;

struct Send {
  const char* name;
  const char* endpoint;
  bool upload;
  // Reaches the control that sends and hands it to `check`.
  std::function<void(const DoubleTap& check)> reach;
};

struct Messages : Reach<messagetest::ThreadTest> {
  using ThreadTest::attachButton;
  using ThreadTest::fill;
  using ThreadTest::openLoaded;
  using ThreadTest::openThread;
  using ThreadTest::pickPhoto;
  using ThreadTest::sendButton;
  using ThreadTest::typeReply;
};

struct Rows : Reach<collectiontest::CollectionTest> {
  using collectiontest::CollectionTest::cell;
  using collectiontest::CollectionTest::choosePatient;
  using collectiontest::CollectionTest::open;
  using collectiontest::CollectionTest::pickDateOfBirth;
  using collectiontest::CollectionTest::popUp;
  using collectiontest::CollectionTest::turnAndTapDone;
  Rows() { SetUp(); }
  ~Rows() override { TearDown(); }
};

void compose(const messagetest::Opening& opening, bool photo, const DoubleTap& check) {
  Messages m;
  auto& screen = m.openLoaded(opening);
  m.fill(screen, "Supplies", "Need tubes");
  if (photo) m.pickPhoto(*screen.selectFileButton);
  check(m.app, *screen.addMessagePopupButton);
  m.app.advance(1.0);
  m.app.allowUnansweredRequests();  // the list's reload after the message
}

void reply(const messagetest::Opening& opening, const nlohmann::json& first, bool photo, const DoubleTap& check) {
  Messages m;
  auto& thread = m.openThread(opening, nlohmann::json::array({nlohmann::json::array({first})}));
  m.typeReply(thread, "On my way");
  if (photo) m.pickPhoto(Messages::attachButton(thread));
  check(m.app, Messages::sendButton(thread));
  m.app.advance(1.0);
  m.app.allowUnansweredRequests();  // the thread's reload after the reply
}

const Send kSends[] = {
    {"sign-in", "checklogin", false,
     [](const DoubleTap& check) {
       AppHarness app;
       auto& login = app.launchSignedOut().top<LoginVC>();
       app.type(*login.txtFieldEmail, "dana@lab.example");
       app.type(*login.txtFieldPwsd, "secret");
       check(app, *login.btnLogin);
       app.allowUnansweredRequests();  // the dashboard's lists
       app.allowPendingTasks();
     }},
    {"a message to the office", "storemessage", false,
     [](const DoubleTap& check) { compose(messagetest::kSideMenu, false, check); }},
    {"a message to the office with a photo", "storemessage", true,
     [](const DoubleTap& check) { compose(messagetest::kSideMenu, true, check); }},
    {"a message about an order", "storeorderconversation", false,
     [](const DoubleTap& check) { compose(messagetest::kFromOrderList, false, check); }},
    {"a message about an order with a photo", "storeorderconversation", true,
     [](const DoubleTap& check) { compose(messagetest::kFromOrderList, true, check); }},
    {"a reply in a thread", "storemessage", false,
     [](const DoubleTap& check) {
       reply(messagetest::kSideMenu, messagetest::generalRecord("12", "Supplies"), false, check);
     }},
    {"a reply in a thread with a photo", "storemessage", true,
     [](const DoubleTap& check) {
       reply(messagetest::kSideMenu, messagetest::generalRecord("12", "Supplies"), true, check);
     }},
    {"a new patient", "addpatientdata", false,
     [](const DoubleTap& check) {
       Rows r;
       r.open();
       r.app.tap(*r.cell(0)->btnPlus);
       auto form = r.popUp<AddPatientPOPUpVC>();
       ASSERT_TRUE(form);
       r.app.type(*form->txtfieldFirstName, "Ana");
       r.pickDateOfBirth(*form, kit::Date(321062400));  // 1980-03-05
       r.app.tap(*form->btnGender);
       r.turnAndTapDone(0);
       check(r.app, *form->btnSumbit);
       r.app.advance(1.0);
     }},
};

}  // namespace

TEST(OneRequestAtATime, EverySendThatChangesTheServerGoesOnceOnADoubleTapAndAgainAfterAFailure) {
  for (const Send& send : kSends) {
    SCOPED_TRACE(send.name);
    bool checked = false;
    send.reach([&](AppHarness& app, kit::Control& control) {
      checked = true;
      auto count = [&] {
        size_t n = 0;
        if (send.upload) {
          for (const auto& upload : app.uploads()) n += upload.endpoint() == send.endpoint;
        } else {
          n = app.requests(send.endpoint).size();
        }
        return n;
      };
      const size_t before = count();
      app.tap(control);
      app.tap(control);
      ASSERT_EQ(count(), before + 1) << "the second tap sent it again";
      send.upload ? app.nextUpload(send.endpoint).failTransport() : app.nextRequest(send.endpoint).failTransport();
      app.tap(control);
      ASSERT_EQ(count(), before + 2) << "after a failure a tap sends again";
      send.upload ? app.nextUpload(send.endpoint).reply({{"status", "OK"}, {"message", "Done"}})
                  : app.nextRequest(send.endpoint).reply({{"status", "OK"}, {"message", "Done"}});
    });
    EXPECT_TRUE(checked) << "the send was not reached";
  }
}

// A reply with a photo clears what it sent as its success arrives, not a second later: a tap in
// between sends nothing again.
TEST(OneRequestAtATime, AThreadReplyWithAPhotoTappedAgainJustAfterItsSuccessSendsNothing) {
  Messages m;
  auto& thread =
      m.openThread(messagetest::kSideMenu,
                   nlohmann::json::array({nlohmann::json::array({messagetest::generalRecord("12", "Supplies")})}));
  m.typeReply(thread, "On my way");
  m.pickPhoto(Messages::attachButton(thread));
  m.app.tap(Messages::sendButton(thread));
  m.app.nextUpload("storemessage").reply({{"status", "OK"}, {"message", "Sent"}});
  m.app.advance(0.3);
  m.app.tap(Messages::sendButton(thread));
  EXPECT_EQ(m.app.uploads().size(), 1u);
  EXPECT_TRUE(m.app.requests("storemessage").empty());
  m.app.advance(1.0);
  m.app.allowUnansweredRequests();
}
