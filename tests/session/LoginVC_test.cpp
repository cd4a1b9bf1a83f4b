/*
 * Drives LoginVC through AppHarness as a person would: typing into the two fields, tapping the
 * login button, then reading the POST to checklogin and answering it with JSON or a transport
 * failure. Checks cover the form body, the progress overlay, toasts and alerts, the session keys
 * written to defaults, and the HomeVC pushed one second after an accepted reply. Most tests
 * register HomeVC with usePlaceholderFor, so the push lands on a StandInScreen. Tests using the
 * real HomeVC call allowUnansweredRequests for its own loading. Each case builds its own harness,
 * launches signed out, and steps the clock with app.advance.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "dashboard/HomeVC.h"
#include "kit/ui/Responder.h"
#include "model/SessionKeys.h"
#include "session/LoginVC.h"
#include "support/AppHarness.h"
#include "ui/FormSend.h"

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::StandInScreen;
using testsupport::ToastSeen;

namespace {

// An accepted reply: status OK, a message, a device_id and tech_details whose id is text. Tests
// copy it, then remove or replace keys.
nlohmann::json loginAccepted() {
  return {{"status", "OK"},
          {"message", "Login successfully"},
          {"device_id", "dev-42"},
          {"tech_details",
           {{"id", "17"},
            {"tech_first_name", "Dana"},
            {"tech_last_name", "Reyes"},
            {"tech_phone", "555-0100"},
            {"tech_image", "https://lab.example.test/img/17.png"}}}};
}

// Needs LoginVC on top. Types the email, then the password, then taps the login button.
void signIn(AppHarness& app, const std::string& email, const std::string& password) {
  auto& login = app.top<LoginVC>();
  app.type(*login.txtFieldEmail, email);
  app.type(*login.txtFieldPwsd, password);
  app.tap(*login.btnLogin);
}

// The dashboard is kept to a stand-in here: these tests are about the login. What the login hands
// the dashboard is seen on the real one.
bool dashboardShown(const AppHarness& app) {
  // True only when the top screen is a StandInScreen identified as HomeVC.
  return app.topIs<StandInScreen>() && app.top<StandInScreen>().identifier() == "HomeVC";
}

// The defaults keys an accepted login writes; all must stay absent after a failed one.
const char* kSessionKeys[] = {"loggedin", "Tech_USER_ID", "User_Name", "Tech_Contact", "device_id"};

void expectNothingStored(AppHarness& app) {
  // The key is streamed into the failure message, so the message names the key that was found.
  for (const char* key : kSessionKeys) EXPECT_FALSE(app.defaults().objectForKey(key)) << key;
}

}  // namespace

TEST(LoginVC, AcceptedLoginSendsTheFieldsInOrderStoresTheSessionThenPushesTheDashboardOneSecondLater) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  app.defaults().setString(SessionKey::playerId, "player-1");
  app.launchSignedOut();
  // The login button's corner radius is 10 once the screen is up.
  EXPECT_EQ(app.top<LoginVC>().btnLogin->layer().cornerRadius, 10);
  // The email holds a space, '&' and '@'; the password holds '=', a space and a non-ASCII letter.
  // Together they exercise the form encoding.
  signIn(app, "a b&c@lab.example", "p=w ü");

  auto request = app.nextRequest("checklogin");
  EXPECT_EQ(request.url(), std::string(AppHarness::kBaseURL) + "checklogin");
  EXPECT_EQ(request.method(), "POST");
  EXPECT_EQ(request.headers(), (kit::HTTPHeaders{{"Content-Type", "application/x-www-form-urlencoded"}}));
  EXPECT_EQ(request.timeout(), 60.0);
  // Fields go in the order email, password, player_id. A space becomes '+', '&' becomes %26, '@'
  // becomes %40, '=' becomes %3D, and 'ü' becomes its two UTF-8 bytes %C3%BC. player_id comes from
  // defaults.
  EXPECT_EQ(request.body(), "email=a+b%26c%40lab.example&password=p%3Dw+%C3%BC&player_id=player-1");
  // The progress overlay runs while the request is unanswered and stops on the reply.
  EXPECT_TRUE(app.overlayRunning());

  app.reply(loginAccepted());
  EXPECT_FALSE(app.overlayRunning());
  // The server's message is shown as a 0.6-second toast in the centre.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Login successfully", 0.6, kit::ToastPosition::centre}));
  // Every key is there before the dashboard, which reads them as it appears.
  EXPECT_EQ(app.defaults().stringForKey("loggedin"), "YES");
  EXPECT_EQ(app.defaults().stringForKey("Tech_USER_ID"), "17");
  EXPECT_EQ(app.defaults().stringForKey("User_Name"), "Dana Reyes");
  EXPECT_EQ(app.defaults().stringForKey("Tech_Contact"), "555-0100");
  EXPECT_EQ(app.defaults().stringForKey("device_id"), "dev-42");

  // The push is due 1.0 second after the reply: at 0.99 the login is still on top, and 0.01 more
  // brings the dashboard.
  app.advance(0.99);
  EXPECT_TRUE(app.topIs<LoginVC>());
  app.advance(0.01);
  ASSERT_TRUE(dashboardShown(app));
  // The dashboard is pushed on top of the login, not in its place.
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"LoginVC", "HomeVC"}));
}

struct EmptyFieldCase {
  const char* email;
  const char* password;
  const char* toast;
};

class LoginValidation : public ::testing::TestWithParam<EmptyFieldCase> {};

TEST_P(LoginValidation, AnEmptyFieldShowsItsToastAndSendsNothing) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  app.launchSignedOut();
  signIn(app, GetParam().email, GetParam().password);
  // Validation runs before any request. The email is checked first, so two empty fields give the
  // email toast, shown for 3.0 seconds.
  EXPECT_EQ(app.lastToast(), (ToastSeen{GetParam().toast, 3.0, kit::ToastPosition::centre}));
  EXPECT_TRUE(app.requests().empty());
  // The overlay never starts when validation fails.
  EXPECT_EQ(app.overlay(), kit::ProgressOverlay::State::hidden);
}

INSTANTIATE_TEST_SUITE_P(Fields, LoginValidation,
                         ::testing::Values(EmptyFieldCase{"", "", "Please Enter Email"},
                                           EmptyFieldCase{"", "secret", "Please Enter Email"},
                                           EmptyFieldCase{"dana@lab.example", "", "Please Enter Password"}));

TEST(LoginVC, BlanksCountAsTextAndGoOutAsTypedWithAnEmptyPlayerIdWhenNoneIsStored) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  app.defaults().setObject(SessionKey::playerId, 42);  // not text: as if none were stored
  app.launchSignedOut();
  signIn(app, "   ", " ");
  // Blanks are sent as typed, each space as '+': three for the email, one for the password.
  // player_id is left empty.
  EXPECT_EQ(app.nextRequest("checklogin").body(), "email=+++&password=+&player_id=");
  // The request is answered with a failure so that none stays open.
  app.reply({{"status", "Fail"}, {"message", "Invalid"}});
}

TEST(LoginVC, OfflineShowsTheNoConnectionAlertAndSendsNothing) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  app.launchSignedOut();
  app.setOnline(false);
  signIn(app, "dana@lab.example", "secret");
  // The alert has an empty title, the text "No internet connection" and one OK button.
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  EXPECT_TRUE(app.requests().empty());
}

TEST(LoginVC, RefusedLoginShowsTheMessageStoresNothingAndKeepsWhatWasTyped) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  app.launchSignedOut();
  signIn(app, "dana@lab.example", "wrong");
  app.nextRequest("checklogin").reply({{"status", "Fail"}, {"message", "Invalid email or password"}});
  // The refusal is shown once before and once after the status is read.
  const ToastSeen refusal{"Invalid email or password", 0.6, kit::ToastPosition::centre};
  EXPECT_EQ(app.toasts(), (std::vector<ToastSeen>{refusal, refusal}));
  // The overlay ends on a refusal too.
  EXPECT_FALSE(app.overlayRunning());
  expectNothingStored(app);
  // Two seconds later no dashboard has been pushed, and both fields still hold what was typed.
  app.advance(2);
  EXPECT_EQ(app.stackNames(), std::vector<std::string>{"LoginVC"});
  EXPECT_EQ(app.top<LoginVC>().txtFieldEmail->text(), "dana@lab.example");
  EXPECT_EQ(app.top<LoginVC>().txtFieldPwsd->text(), "wrong");
}

// No sign-in and nothing stored; the person is told once that no answer came, or that it could
// not be read.
TEST(LoginVC, UnreadableReplyOrTransportFailureEndsTheOverlayAndSaysSoOnce) {
  // 50,000 opening brackets, then 50,000 closing ones, nest the value 50,000 levels deep under
  // status. It must be taken as unreadable, like the HTML page.
  const std::string nestedTooDeep = R"({"status":)" + std::string(50'000, '[') + std::string(50'000, ']') + "}";
  // Each answer has a name for the trace, a function that answers the request, and the text its
  // one toast must carry.
  const std::tuple<const char*, std::function<void(const testsupport::RequestSeen&)>, const char*> answers[] = {
      {"HTML page", [](const auto& request) { request.replyRaw("<html>502 Bad Gateway</html>", 502); },
       kUnreadableAnswerText},
      {"nested 50,000 levels deep", [&](const auto& request) { request.replyRaw(nestedTooDeep); },
       kUnreadableAnswerText},
      {"transport failure", [](const auto& request) { request.failTransport(); }, kNoAnswerText},
  };
  for (const auto& [name, answer, said] : answers) {
    SCOPED_TRACE(name);
    AppHarness app;
    app.usePlaceholderFor("HomeVC");
    app.launchSignedOut();
    signIn(app, "dana@lab.example", "secret");
    answer(app.nextRequest("checklogin"));
    EXPECT_FALSE(app.overlayRunning());
    // Exactly one toast appears, whichever way the answer fails.
    ASSERT_EQ(app.toasts().size(), 1u);
    EXPECT_EQ(app.toasts().back().message, said);
    // No alert is shown for these failures.
    EXPECT_EQ(app.alert(), nullptr);
    expectNothingStored(app);
  }
}

TEST(LoginVC, ReplyWithoutMessageOrDeviceIdStillSignsInQuietly) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  app.launchSignedOut();
  signIn(app, "dana@lab.example", "secret");
  auto reply = loginAccepted();
  // With no message, no toast is shown. With no device_id, an empty string is stored under that
  // key.
  reply.erase("message");
  reply.erase("device_id");
  app.nextRequest("checklogin").reply(reply);
  EXPECT_FALSE(app.lastToast());
  EXPECT_EQ(app.defaults().stringForKey("device_id"), "");
  EXPECT_EQ(app.defaults().stringForKey("loggedin"), "YES");
  app.advance(1.0);
  EXPECT_TRUE(dashboardShown(app));
}

struct TechDetailsCase {
  const char* name;
  nlohmann::json details;  // null: the key is left out
};

class LoginWithoutUsableTechnician : public ::testing::TestWithParam<TechDetailsCase> {};

TEST_P(LoginWithoutUsableTechnician, IsHandledAsARefusalWithItsMessageAndNothingStored) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  app.launchSignedOut();
  signIn(app, "dana@lab.example", "secret");
  auto reply = loginAccepted();
  // A null param removes tech_details; any other value replaces it.
  if (GetParam().details.is_null()) {
    reply.erase("tech_details");
  } else {
    reply["tech_details"] = GetParam().details;
  }
  app.nextRequest("checklogin").reply(reply);
  // The reply's message still shows as a toast, yet no key is stored, and at 1.5 seconds the login
  // is still alone on the stack.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Login successfully", 0.6, kit::ToastPosition::centre}));
  expectNothingStored(app);
  app.advance(1.5);
  EXPECT_EQ(app.stackNames(), std::vector<std::string>{"LoginVC"});
}

// The cases are tech_details missing, a list, a text, an id as a number, an empty id and no id.
// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Replies, LoginWithoutUsableTechnician,
                         ::testing::Values(TechDetailsCase{"missing", nullptr}, TechDetailsCase{"aList", {1, 2}},
                                           TechDetailsCase{"aText", "17"},
                                           TechDetailsCase{"idAsNumber", {{"id", 17}, {"tech_first_name", "Dana"}}},
                                           TechDetailsCase{"idEmpty", {{"id", ""}, {"tech_first_name", "Dana"}}},
                                           TechDetailsCase{"idMissing", {{"tech_first_name", "Dana"}}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LoginVC, ATechnicianRecordWithOnlyItsIdSignsInWithEmptyTexts) {
  AppHarness app;
  app.launchSignedOut();
  signIn(app, "dana@lab.example", "secret");
  // Only the id is text; the phone is a number.
  app.nextRequest("checklogin").reply({{"status", "OK"}, {"tech_details", {{"id", "5"}, {"tech_phone", 5550100}}}});
  EXPECT_EQ(app.defaults().stringForKey("Tech_USER_ID"), "5");
  // Both name parts are absent, so two empty parts joined by one space give " ".
  EXPECT_EQ(app.defaults().stringForKey("User_Name"), " ");
  // A numeric phone is not text, so an empty string is stored.
  EXPECT_EQ(app.defaults().stringForKey("Tech_Contact"), "");
  app.advance(1.0);
  ASSERT_TRUE(app.topIs<HomeVC>());
  // No tech_image in the reply leaves ProfileImage empty.
  EXPECT_EQ(app.top<HomeVC>().ProfileImage, "");
  app.allowUnansweredRequests();  // the dashboard's own loading is its tests' business
}

TEST(LoginVC, ThePasswordIsNeverPrintedOrStoredWhateverTheServerAnswers) {
  // A distinctive password, so any trace of its tail in the console or defaults can be found.
  const std::string password = "Zq-8#unique-pass";
  // Both an accepted and a refused answer are checked.
  for (const char* status : {"OK", "Fail"}) {
    SCOPED_TRACE(status);
    AppHarness app;
    app.usePlaceholderFor("HomeVC");
    app.usePlaceholderFor("HomeVC");
    app.launchSignedOut();
    signIn(app, "dana@lab.example", password);
    auto reply = loginAccepted();
    reply["status"] = status;
    app.nextRequest("checklogin").reply(reply);
    app.advance(2);
    for (const auto& line : app.consoleLines()) EXPECT_EQ(line.find("unique-pass"), std::string::npos) << line;
    // The whole defaults dictionary is dumped to JSON text and searched.
    EXPECT_EQ(app.defaults().dictionaryRepresentation().dump().find("unique-pass"), std::string::npos);
  }
}

TEST(LoginVC, ReturnKeyOnlyClosesTheKeyboardAndNeverSignsIn) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  app.launchSignedOut();
  auto& login = app.top<LoginVC>();
  app.type(*login.txtFieldEmail, "dana@lab.example");
  app.type(*login.txtFieldPwsd, "secret");
  EXPECT_TRUE(login.txtFieldPwsd->isFirstResponder());
  // Return on the password field resigns it, leaving no first responder, and sends no request.
  app.pressReturn(*login.txtFieldPwsd);
  EXPECT_EQ(kit::Responder::current(), nullptr);
  EXPECT_TRUE(app.requests().empty());
}

TEST(LoginVC, FieldsAreEmptiedEachTimeTheScreenAppearsAgain) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  app.launchSignedOut();
  auto& login = app.top<LoginVC>();
  app.type(*login.txtFieldEmail, "dana@lab.example");
  app.type(*login.txtFieldPwsd, "secret");
  // Pushing another screen and popping back makes the login appear again, which empties both
  // fields.
  app.navigation()->pushViewController(std::make_shared<StandInScreen>("ClientVC"), false);
  app.navigation()->popViewController(false);
  app.settle();
  EXPECT_EQ(login.txtFieldEmail->text(), "");
  EXPECT_EQ(login.txtFieldPwsd->text(), "");
}

TEST(LoginVC, TheRealDashboardReceivesTheProfileImageAndStartsLoadingForTheNewTechnician) {
  AppHarness app;
  app.launchSignedOut();
  signIn(app, "dana@lab.example", "secret");
  app.nextRequest("checklogin").reply(loginAccepted());
  app.advance(1.0);
  ASSERT_TRUE(app.topIs<HomeVC>());
  // The real HomeVC receives tech_image as ProfileImage.
  EXPECT_EQ(app.top<HomeVC>().ProfileImage, "https://lab.example.test/img/17.png");
  // Its loading asks dashboardorders for the new technician's id.
  EXPECT_EQ(app.nextRequest("dashboardorders").field("tech_id"), "17");
  app.allowUnansweredRequests();  // the dashboard's own loading is its tests' business
}

TEST(LoginVC, ASecondTapWhileTheSignInIsOnItsWaySendsNothingAndOneDashboardIsPushed) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");
  app.launchSignedOut();
  signIn(app, "dana@lab.example", "secret");
  // The second tap comes while the first request is still unanswered.
  app.tap(*app.top<LoginVC>().btnLogin);
  // Only the first tap sends a request.
  ASSERT_EQ(app.requests("checklogin").size(), 1u);
  app.nextRequest("checklogin").reply(loginAccepted());
  app.advance(1.0);
  // A single HomeVC is pushed despite the second tap.
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"LoginVC", "HomeVC"}));
}
