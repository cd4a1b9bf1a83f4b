/*
 * Tests the PopUpVC confirmation pop-up, whose kind is chosen by a global flag and read once when
 * it loads. Each kind shows its own title and message, sends its form to its own endpoint, posts
 * one notification on an OK reply, and closes 0.25 s later. The fixture signs in technician "7"
 * with client "C12" and a fixed position, pushes a host screen, and records every notification in
 * kAnnounced together with its object. open() sets the flag before the pop-up is built. Reason
 * kinds then request "reject_reasons", and answerReasons must reply before pickReason has rows to
 * offer. The kKinds table drives the loop tests; the rest cover the note limit, the reason wheel,
 * failures, retries, Cancel and the pop-up on the real dashboard.
 */
#include "dashboard/PopUpVC.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HomeVCFixture.h"
#include "app/AppDelegate.h"
#include "dashboard/PopUpVC+Kinds.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Toolbar.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "support/AppHarness.h"
#include "ui/FormSend.h"
#include "ui/PopUpAppearance.h"
#include "ui/RejectReason.h"

namespace {

using testsupport::AppHarness;
using testsupport::ToastSeen;
using Fields = kit::FormFields;

// Every name the pop-up may post. SetUp observes each one, so a test can check that only the
// expected notification was posted.
const std::vector<std::string> kAnnounced = {
    NotificationName::allRejected,      NotificationName::allAccepted,
    NotificationName::individualAccept, NotificationName::individualReject,
    NotificationName::enRoute,          NotificationName::arrived,
    NotificationName::endShift,         NotificationName::pickerNotifiedCancel};

// Two reasons: row 0 is id 3 "Clinic closed" and row 1 is id 9 "Sick". pickReason(1) therefore
// chooses id 9, which is the reject_reason "9" that kKinds expects.
const nlohmann::json kReasons = {
    {"status", "OK"}, {"reasonlist", {{{"id", 3}, {"reason", "Clinic closed"}}, {{"id", 9}, {"reason", "Sick"}}}}};

// A signed-in technician with a known position, a screen to lay the pop-up over, and a record
// of every notification the pop-up may post.
class PopUpVCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.launchSignedOut();
    // These values reappear in the requests: tech_id "7", client_id "C12", and latitude and
    // longitude taken from Lat and Long.
    app.defaults().setString(SessionKey::techUserId, "7");
    app.defaults().setString(SessionKey::clientId, "C12");
    app.delegate().Lat = "45.5";
    app.delegate().Long = "-73.25";
    // The host plays the dashboard's part. The pop-up becomes its child, and the Cancel tests
    // check that the host has no children once the pop-up has closed.
    host = kit::ViewController::make();
    app.navigation()->pushViewController(host, false);
    for (const auto& name : kAnnounced) {
      // Each post appends to posted and objects together, so posted[i] and objects[i] describe the
      // same notification.
      tokens.push_back(kit::NotificationCenter::defaultCenter().addObserver(name, [this](const kit::Notification& n) {
        posted.push_back(n.name);
        objects.push_back(n.object);
      }));
    }
    app.settle();
  }

  // Opens the pop-up the way the dashboard does: the flag of `kind` (none: no flag), then the
  // pop-up from the storyboard, for the stored client, laid over the screen.
  PopUpVC& open(std::optional<PopUpKind> kind) {
    // The flag must be set before the pop-up is instantiated, because the kind is read at load.
    // TheKindFoundAtLoadHoldsWhenFlagsChangeLater shows that later flag changes are ignored.
    if (kind) requestPopUpKind(*kind);
    popUp = kit::Storyboard::named("Main").instantiate<PopUpVC>("PopUpVC");
    EXPECT_TRUE(popUp) << "\"PopUpVC\" is not registered in the storyboard \"Main\"";
    // The EXPECT reports the cause. The throw then ends the test, since no reference can be
    // returned from a null pointer.
    if (!popUp) throw std::runtime_error("no PopUpVC");
    // With no stored client, the pop-up gets an empty client id.
    popUp->clientID = app.defaults().stringForKey(SessionKey::clientId).value_or("");
    // Once the pop-up is laid over the host and the app has settled, a reason kind has already
    // sent its reject_reasons request, as ReasonKindsAskForReasonsAsTheyLoadAndOthersDoNot counts.
    addPopUpAsChild(*host, popUp);
    app.settle();
    return *popUp;
  }

  // The reason list arrives as the pop-up of a reason kind asks for it.
  void answerReasons(const nlohmann::json& reply = kReasons) {
    auto request = app.nextRequest("reject_reasons");
    // The reason list is asked for with an empty body.
    EXPECT_EQ(request.body(), "");
    request.reply(reply);
  }

  // The technician taps into the explanation and types.
  void explain(const std::string& text) {
    // Becoming first responder clears the placeholder first, so the typed text replaces "Write
    // your explanation here" rather than being added to it.
    popUp->txtView->becomeFirstResponder();
    app.type(*popUp->txtView, text);
  }

  // The technician opens the reason wheel; `row` turns it, then Done or Cancel.
  void pickReason(std::optional<int> row, const std::string& button = "Done") {
    app.openWheel(*popUp->txtFieldSelectReason);
    // The wheel exists only after the field opens it. The ASSERT stops here if it was never built.
    ASSERT_TRUE(popUp->pickerReason);
    // With no row given, the wheel stays where it rests, which is row 0 on a fresh wheel. Any
    // button name other than "Cancel" taps Done.
    if (row) app.turnPicker(*popUp->pickerReason, *row);
    auto& field = *popUp->txtFieldSelectReason;
    button == "Cancel" ? app.tapWheelCancel(field) : app.tapWheelDone(field);
  }

  // The pop-up counts as on screen while its view has a superview; closing removes the view.
  bool popUpOnScreen() const { return popUp->view()->superview() != nullptr; }

  AppHarness app;
  std::shared_ptr<kit::ViewController> host;
  std::shared_ptr<PopUpVC> popUp;
  std::vector<std::string> posted;
  std::vector<std::any> objects;
  std::vector<kit::ObserverToken> tokens;
};

// One pop-up kind described end to end: what it shows, what it sends, what it posts and how long
// its OK toast lasts.
struct KindCase {
  PopUpKind kind;
  const char* title;
  const char* message;
  // True when the kind shows the reason row (viewStack visible, both height constraints 34) and
  // loads reasons as it opens.
  bool reasonRow;
  const char* endpoint;
  Fields fields;  // with the explanation "Running late", and reason "Sick" (9) picked where offered
  const char* notification;
  // Seconds the OK toast stays: 0.6 for the two route-wide kinds, 1.3 for every other kind.
  double toastDuration;
};

// Only rejectClient and endShift have a reason row and send reject_reason. The three route-wide
// kinds send no client_id, and acceptRoute also sends no position. acceptClient, enRoute and
// arrived share one endpoint and differ only in their status value.
const KindCase kKinds[] = {
    {PopUpKind::rejectRoute,
     "Reject Full Route",
     "Your are selecting to Rejecting your entire route and all orders for today. Please enter your explanation "
     "below and tap submit",
     false,
     "dashboardrejectedallroute",
     {{"tech_id", "7"}, {"statusnotes", "Running late"}, {"latitude", "45.5"}, {"longitude", "-73.25"}},
     "AllRejected",
     0.6},
    {PopUpKind::acceptRoute,
     "Accept Full Route",
     "Your are selecting to Accepting your entire route and all orders for today. Please enter your explanation "
     "below and tap submit",
     false,
     "dashboardacceptedallroute",
     {{"tech_id", "7"}, {"statusnotes", "Running late"}},
     "Allaccpeted",
     0.6},
    {PopUpKind::acceptClient,
     "Accept Client",
     "Your are selecting to ACCEPT this client. please enter your explanation below and tap submit.",
     false,
     "dashboardclientorderstatus",
     {{"tech_id", "7"},
      {"client_id", "C12"},
      {"status", "2"},
      {"statusnotes", "Running late"},
      {"latitude", "45.5"},
      {"longitude", "-73.25"}},
     "IndividualAccept",
     1.3},
    {PopUpKind::rejectClient,
     "Reject Client",
     "Your are selecting to REJECT this client. please enter your explanation below and tap submit.",
     true,
     "dashboardclientrejected",
     {{"tech_id", "7"},
      {"client_id", "C12"},
      {"status", "1"},
      {"statusnotes", "Running late"},
      {"latitude", "45.5"},
      {"longitude", "-73.25"},
      {"reject_reason", "9"}},
     "IndividualReject",
     1.3},
    {PopUpKind::enRoute,
     "En Route",
     "Your are selecting to change status to EnRoute for this client. please enter your explanation below and tap "
     "submit.",
     false,
     "dashboardclientorderstatus",
     {{"tech_id", "7"},
      {"client_id", "C12"},
      {"status", "3"},
      {"statusnotes", "Running late"},
      {"latitude", "45.5"},
      {"longitude", "-73.25"}},
     "Enroute",
     1.3},
    {PopUpKind::arrived,
     "Arrived",
     "Your are selecting to change status to Arrived for this client. please enter your explanation below and tap "
     "submit.",
     false,
     "dashboardclientorderstatus",
     {{"tech_id", "7"},
      {"client_id", "C12"},
      {"status", "4"},
      {"statusnotes", "Running late"},
      {"latitude", "45.5"},
      {"longitude", "-73.25"}},
     "Arrived",
     1.3},
    {PopUpKind::endShift,
     "End Shift",
     "Tavu will mark all uncollected orders on your route for today as Rejected.  Please add your notes and confirm.",
     true,
     "Endshift",
     {{"tech_id", "7"},
      {"statusnotes", "Running late"},
      {"reject_reason", "9"},
      {"latitude", "45.5"},
      {"longitude", "-73.25"}},
     "EndShift",
     1.3},
};

TEST_F(PopUpVCTest, EachKindShowsItsTextsSendsItsRequestAnnouncesAndCloses) {
  for (const auto& c : kKinds) {
    SCOPED_TRACE(c.title);
    // The observers run for the whole test, so the records are cleared for each kind.
    posted.clear();
    objects.clear();
    auto& pop = open(c.kind);
    EXPECT_EQ(pop.lblPopUpTitle->text(), c.title);
    EXPECT_EQ(pop.lblPopUpMessage->text(), c.message);
    // A hidden row plus zero-height constraints collapses the reason area for the kinds without
    // one.
    EXPECT_EQ(pop.viewStack->isHidden(), !c.reasonRow);
    EXPECT_EQ(pop.heightStackView->constant(), c.reasonRow ? 34 : 0);
    EXPECT_EQ(pop.heightTextFieldConstraint->constant(), c.reasonRow ? 34 : 0);
    if (c.reasonRow) {
      answerReasons();
      pickReason(1);
      EXPECT_EQ(pop.txtFieldSelectReason->text(), "Sick");
    }

    explain("Running late");
    app.tap(*pop.btnSubmit);
    auto request = app.nextRequest(c.endpoint);
    EXPECT_EQ(request.fields(), c.fields);
    // While the request is pending, the flag still holds valueOf(kind); it is cleared only after
    // the OK reply.
    EXPECT_EQ(popUpFlag(c.kind), valueOf(c.kind)) << "the flag stays until the server has said OK";

    request.reply({{"status", "OK"}, {"message", "Saved"}});
    // The toast carries the server's message for the kind's duration and is centred.
    EXPECT_EQ(app.lastToast(), (ToastSeen{"Saved", c.toastDuration, kit::ToastPosition::centre}));
    EXPECT_EQ(kit::Toast::current()->hostView(), pop.view()) << "the toast sits on the pop-up's own view";
    EXPECT_EQ(posted, std::vector<std::string>{c.notification});
    ASSERT_EQ(objects.size(), 1u);
    // any_cast on a pointer gives null when the type does not match. The object must therefore be
    // posted as a shared_ptr<kit::ViewController> that points at the pop-up itself.
    auto sender = std::any_cast<std::shared_ptr<kit::ViewController>>(&objects[0]);
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->get(), &pop);
    EXPECT_EQ(popUpFlag(c.kind), "");
    // No activity overlay is left running after the reply.
    EXPECT_FALSE(app.overlayRunning());

    EXPECT_TRUE(popUpOnScreen());
    // Closing takes 0.25 s: at 0.24 the view is still attached, at 0.25 it is gone, and the toast
    // hosted on it goes too. posted stays at one entry, so closing posts nothing further.
    app.advance(0.24);
    EXPECT_TRUE(popUpOnScreen());
    EXPECT_TRUE(app.toastOnScreen());
    app.advance(0.01);
    EXPECT_FALSE(popUpOnScreen());
    EXPECT_FALSE(app.toastOnScreen()) << "the toast leaves with the pop-up's view";
    EXPECT_EQ(posted.size(), 1u);
  }
}

TEST_F(PopUpVCTest, ReasonKindsAskForReasonsAsTheyLoadAndOthersDoNot) {
  for (const auto& c : kKinds) {
    SCOPED_TRACE(c.title);
    // Requests pile up across the loop, so each kind is measured against the count taken before it
    // opens.
    const size_t before = app.requests("reject_reasons").size();
    open(c.kind);
    EXPECT_EQ(app.requests("reject_reasons").size(), before + (c.reasonRow ? 1 : 0));
    // The reply is given so no reason request is left pending for the next kind.
    if (c.reasonRow) answerReasons();
  }
}

TEST_F(PopUpVCTest, WithNoFlagSetThePopUpKeepsItsLayoutAndSendsNothing) {
  // With no flag set, the pop-up finds no kind: kind() is empty, Submit sends nothing and the
  // title keeps its storyboard text.
  auto& pop = open(std::nullopt);
  const std::string title = pop.lblPopUpTitle->text();
  explain("anything");
  app.tap(*pop.btnSubmit);
  EXPECT_TRUE(app.requests().empty());
  EXPECT_EQ(pop.lblPopUpTitle->text(), title);
  EXPECT_FALSE(pop.kind());
  // Even without a kind, Cancel closes the pop-up after 0.25 s and posts nothing.
  app.tap(*pop.btnCancel);
  app.advance(0.25);
  EXPECT_FALSE(popUpOnScreen());
  EXPECT_TRUE(posted.empty());
}

TEST_F(PopUpVCTest, TheKindFoundAtLoadHoldsWhenFlagsChangeLater) {
  auto& pop = open(PopUpKind::acceptClient);
  // This flag is set after the load, yet the request still carries acceptClient's status "2" and
  // posts IndividualAccept.
  requestPopUpKind(PopUpKind::enRoute);
  app.tap(*pop.btnSubmit);
  auto request = app.nextRequest("dashboardclientorderstatus");
  EXPECT_EQ(request.field("status"), "2");
  request.reply({{"status", "OK"}, {"message", "Accepted"}});
  EXPECT_EQ(posted, std::vector<std::string>{"IndividualAccept"});
}

TEST_F(PopUpVCTest, FlagsAreTestedInOrderOneToSeven) {
  // Two flags at once cannot come from the dashboard, but the order decides which one wins.
  popUpArrived = "6";
  // With both flags set, acceptClient wins because the flags are checked in a fixed order and
  // acceptClient's flag comes before arrived's.
  popUpAcceptClient = "3";
  auto& pop = open(std::nullopt);
  EXPECT_EQ(pop.kind(), PopUpKind::acceptClient);
  EXPECT_EQ(pop.lblPopUpTitle->text(), "Accept Client");
}

// ---- The explanation

TEST_F(PopUpVCTest, AnUntouchedPlaceholderIsSentAsEmptyText) {
  auto& pop = open(PopUpKind::acceptRoute);
  EXPECT_EQ(pop.txtView->text(), "Write your explanation here");
  // The placeholder is shown in light grey. Submitting untouched sends statusnotes as "".
  EXPECT_EQ(pop.txtView->textColor(), kit::Color::lightGray());
  app.tap(*pop.btnSubmit);
  auto request = app.nextRequest("dashboardacceptedallroute");
  EXPECT_EQ(request.fields(), (Fields{{"tech_id", "7"}, {"statusnotes", ""}}));
  request.reply({{"status", "OK"}, {"message", "Route accepted"}});
}

TEST_F(PopUpVCTest, TappingIntoTheExplanationClearsThePlaceholderOnly) {
  auto& pop = open(PopUpKind::rejectRoute);
  // Becoming first responder empties the placeholder. Dismissing the keyboard without typing
  // leaves "", and "" is what gets sent.
  pop.txtView->becomeFirstResponder();
  EXPECT_EQ(pop.txtView->text(), "");
  app.dismissKeyboard();
  app.tap(*pop.btnSubmit);
  EXPECT_EQ(app.nextRequest("dashboardrejectedallroute").field("statusnotes"), "");
  app.reply({{"status", "OK"}, {"message", "Route rejected"}});

  // Text the technician typed is theirs, even when it reads like the placeholder.
  auto& typed = open(PopUpKind::rejectRoute);
  // Only an untouched placeholder is blanked. Text the technician typed is sent as it is, even
  // when it matches the placeholder.
  explain("Write your explanation here");
  app.tap(*typed.btnSubmit);
  EXPECT_EQ(app.nextRequest("dashboardrejectedallroute").field("statusnotes"), "Write your explanation here");
  app.reply({{"status", "OK"}, {"message", "Route rejected"}});
}

TEST_F(PopUpVCTest, TheExplanationHoldsAtMostTwoHundredCharactersAsTheTechnicianSeesThem) {
  auto& pop = open(PopUpKind::acceptRoute);
  // The limit counts characters as shown on screen (graphemes). This byte sequence, marked as one
  // character, counts once, so 198 + 1 + 1 = 200, which is exactly the limit.
  const std::string family =
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // one character
  explain(std::string(198, 'a') + family + "b");
  EXPECT_EQ(pop.txtView->text(), std::string(198, 'a') + family + "b");
  // A 201st character is refused and the text stays unchanged.
  app.type(*pop.txtView, "c");
  EXPECT_EQ(pop.txtView->text(), std::string(198, 'a') + family + "b") << "the 201st character is refused";

  // After one deletion there are 199. "xy" would make 201, so the whole paste is refused; "x"
  // makes 200 and is accepted.
  pop.txtView->deleteBackward();
  EXPECT_FALSE(pop.txtView->paste("xy")) << "a paste that would pass the limit is refused whole";
  EXPECT_TRUE(pop.txtView->paste("x"));
  EXPECT_EQ(kit::text::graphemeCount(pop.txtView->text()), 200u);
  // A range that starts one past the end of the text is refused outright.
  EXPECT_FALSE(pop.txtView->replaceText(kit::TextRange{pop.txtView->text().size() + 1, 0}, ""))
      << "a range outside the text is refused";
}

// noteChangeAllowed builds the text that would result from putting the replacement in place of the
// range, then checks it against the 200-grapheme limit.
TEST(NoteChangeAllowed, CountsTheTextTheChangeWouldMake) {
  struct Case {
    const char* name;
    std::string text;
    kit::TextRange range;
    std::string replacement;
    bool allowed;
  };
  // Worked cases: 205 minus 1 still leaves 204, which is over the limit, so the deletion is
  // refused. Replacing 2 characters with 2 keeps the text at 200. A range of {2,5} on "abc" ends
  // at 7, past length 3, so it is refused. The accented letter adds a single grapheme to 199,
  // giving 200.
  const Case cases[] = {
      {"typing up to the limit", std::string(199, 'a'), {199, 0}, "b", true},
      {"typing past the limit", std::string(200, 'a'), {200, 0}, "b", false},
      {"replacing within a full text", std::string(200, 'a'), {0, 2}, "bc", true},
      {"deleting from a text over the limit", std::string(205, 'a'), {0, 1}, "", false},
      {"combining accents count once", std::string(199, 'a'), {199, 0}, "e\xCC\x81\xCC\xA3", true},
      {"range past the end", "abc", {2, 5}, "", false},
      {"empty text, empty change", "", {0, 0}, "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(noteChangeAllowed(c.text, c.range, c.replacement), c.allowed) << c.name;
  }
}

// ---- The reason wheel

TEST_F(PopUpVCTest, DoneOnAnUntouchedWheelTakesTheFirstReason) {
  // Done on an untouched wheel takes row 0, "Clinic closed" with id 3, and closes the wheel. Row 1
  // is still listed.
  auto& pop = open(PopUpKind::rejectClient);
  answerReasons();
  pickReason(std::nullopt);
  EXPECT_EQ(pop.txtFieldSelectReason->text(), "Clinic closed");
  EXPECT_EQ(pop.rejectSingleID, 3);
  EXPECT_FALSE(pop.txtFieldSelectReason->isFirstResponder());
  EXPECT_EQ(pop.pickerReason->titleForRow(1, 0), "Sick");
  app.tap(*pop.btnSubmit);
  EXPECT_EQ(app.nextRequest("dashboardclientrejected").field("reject_reason"), "3");
  app.reply({{"status", "OK"}, {"message", "Rejected"}});
}

TEST_F(PopUpVCTest, CancelOnTheWheelKeepsTheRowItLastRestedOn) {
  // After turning to row 1, even Cancel keeps "Sick" and id 9: the choice follows the row the
  // wheel rests on.
  auto& pop = open(PopUpKind::endShift);
  answerReasons();
  pickReason(1, "Cancel");
  EXPECT_EQ(pop.txtFieldSelectReason->text(), "Sick");
  EXPECT_EQ(pop.rejectSingleID, 9);
  EXPECT_FALSE(pop.txtFieldSelectReason->isFirstResponder());

  // Opening again and tapping Done keeps the earlier choice.
  pickReason(std::nullopt);
  EXPECT_EQ(pop.txtFieldSelectReason->text(), "Sick");
  EXPECT_EQ(pop.rejectSingleID, 9);
}

TEST_F(PopUpVCTest, WithoutReasonsNothingIsChosenAndReasonZeroIsSent) {
  struct Case {
    const char* name;
    std::optional<nlohmann::json> reply;  // none: never answered before Submit
    bool openWheel;
  };
  // The three ways to end up with no choice: an empty list, reasons loaded but the wheel never
  // opened, and an OK reply with no reasonlist. Each one leaves the field empty and sends
  // reject_reason "0".
  const Case cases[] = {
      {"empty list, Done", nlohmann::json{{"status", "OK"}, {"reasonlist", nlohmann::json::array()}}, true},
      {"reasons never looked at", kReasons, false},
      {"OK without a list", nlohmann::json{{"status", "OK"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& pop = open(PopUpKind::rejectClient);
    if (c.reply) answerReasons(*c.reply);
    if (c.openWheel) pickReason(std::nullopt);
    EXPECT_EQ(pop.txtFieldSelectReason->text(), "");
    app.tap(*pop.btnSubmit);
    EXPECT_EQ(app.nextRequest("dashboardclientrejected").field("reject_reason"), "0");
    app.reply({{"status", "OK"}, {"message", "Rejected"}});
    // Waiting out the 0.25 s close lets each case start with a fresh opening.
    app.advance(0.25);
  }
}

TEST_F(PopUpVCTest, AReasonRowWithoutTextOrIntegerIdReadsAsEmptyAndZero) {
  auto& pop = open(PopUpKind::endShift);
  // Row 0 has the string id "4" and no reason; row 1 has id 2.5 and the number 7 as its reason. A
  // non-string reason reads as "" and a non-integer id reads as 0.
  answerReasons({{"status", "OK"}, {"reasonlist", {{{"id", "4"}}, {{"id", 2.5}, {"reason", 7}}}}});
  pickReason(1);
  EXPECT_EQ(pop.pickerReason->titleForRow(0, 0), "");
  EXPECT_EQ(pop.txtFieldSelectReason->text(), "");
  EXPECT_EQ(pop.rejectSingleID, 0);
}

TEST_F(PopUpVCTest, AReasonListThatFailsShowsSomethingWentWrongAndKeepsTheList) {
  auto& pop = open(PopUpKind::rejectClient);
  answerReasons({{"status", "FAIL"}, {"message", "no reasons"}});
  // A FAIL reply shows "Something Went Wrong" for 0.8 s instead of the server's message, and
  // reasonArray is left with zero rows.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Something Went Wrong", 0.8, kit::ToastPosition::centre}));
  EXPECT_EQ(reasonRowCount(pop.reasonArray), 0);
  EXPECT_FALSE(app.overlayRunning());
}

TEST_F(PopUpVCTest, AnOpenWheelIsNotRefreshedWhenTheReasonsArrive) {
  auto& pop = open(PopUpKind::rejectClient);
  // The wheel is built when the field becomes first responder. A wheel that is already open keeps
  // its zero rows when the reasons arrive.
  ASSERT_TRUE(pop.txtFieldSelectReason->becomeFirstResponder());
  auto firstWheel = pop.pickerReason;
  EXPECT_EQ(firstWheel->numberOfRowsInComponent(0), 0);
  answerReasons();
  EXPECT_EQ(firstWheel->numberOfRowsInComponent(0), 0);
  app.tapWheelCancel(*pop.txtFieldSelectReason);
  // Reopening after Cancel builds a new wheel with both rows. It is installed as the field's input
  // view under a toolbar of Cancel, a flexible space and Done.
  ASSERT_TRUE(pop.txtFieldSelectReason->becomeFirstResponder());
  EXPECT_NE(pop.pickerReason, firstWheel);
  EXPECT_EQ(pop.pickerReason->numberOfRowsInComponent(0), 2);
  EXPECT_EQ(pop.txtFieldSelectReason->inputView(), pop.pickerReason);
  auto toolbar = std::dynamic_pointer_cast<kit::Toolbar>(pop.txtFieldSelectReason->inputAccessoryView());
  ASSERT_TRUE(toolbar);
  std::vector<std::string> items;
  for (const auto& item : toolbar->items()) items.push_back(item->isSpace() ? "<space>" : item->title());
  EXPECT_EQ(items, (std::vector<std::string>{"Cancel", "<space>", "Done"}));
}

TEST_F(PopUpVCTest, OfflineAtLoadShowsTheAlertAndLeavesTheWheelEmpty) {
  // When offline at load, the alert is shown and no reasons are requested, so Done on the wheel
  // leaves the field empty.
  app.setOnline(false);
  auto& pop = open(PopUpKind::endShift);
  EXPECT_EQ(app.alertSeen(), (testsupport::AlertSeen{"", "No internet connection", {"OK"}}));
  app.tapAlertAction("OK");
  EXPECT_TRUE(app.requests().empty());
  pickReason(std::nullopt);
  EXPECT_EQ(pop.txtFieldSelectReason->text(), "");
}

// ---- Failures and retries

TEST_F(PopUpVCTest, AFailedReplyKeepsThePopUpOpenAndSubmitSendsAgain) {
  auto& pop = open(PopUpKind::enRoute);
  explain("On my way");
  app.tap(*pop.btnSubmit);
  app.nextRequest("dashboardclientorderstatus").reply({{"status", "FAIL"}, {"message", "Try again later"}});
  // A FAIL reply shows the server's message for 1.3 s, posts nothing, keeps the pop-up open past
  // 0.25 s and leaves popUpEnRoute set. The retry sends the same explanation again.
  const ToastSeen failure{"Try again later", 1.3, kit::ToastPosition::centre};
  EXPECT_EQ(app.lastToast(), failure);
  EXPECT_TRUE(posted.empty());
  app.advance(0.25);
  EXPECT_TRUE(popUpOnScreen());
  EXPECT_EQ(popUpEnRoute, "5");

  app.tap(*pop.btnSubmit);
  auto retry = app.nextRequest("dashboardclientorderstatus");
  EXPECT_EQ(retry.field("statusnotes"), "On my way");
  retry.reply({{"status", "OK"}, {"message", "En route"}});
  EXPECT_EQ(posted, std::vector<std::string>{"Enroute"});

  // Once the server has said OK, Submit sends nothing more.
  app.tryTap(*pop.btnSubmit);  // the closing pop-up takes no more touches
  EXPECT_EQ(app.requests("dashboardclientorderstatus").size(), 2u);
}

TEST_F(PopUpVCTest, ADoubleTapOnSubmitSendsOneRequest) {
  auto& pop = open(PopUpKind::enRoute);
  explain("On my way");
  app.tap(*pop.btnSubmit);
  // A second tap while the first request is pending sends nothing. A transport failure makes
  // Submit work again.
  app.tap(*pop.btnSubmit);
  ASSERT_EQ(app.requests("dashboardclientorderstatus").size(), 1u);
  app.nextRequest("dashboardclientorderstatus").failTransport();
  app.tap(*pop.btnSubmit);
  EXPECT_EQ(app.requests("dashboardclientorderstatus").size(), 2u) << "after a failure Submit works again";
  app.nextRequest("dashboardclientorderstatus").reply({{"status", "OK"}, {"message", "En route"}});
  app.advance(0.25);
}

TEST_F(PopUpVCTest, OfflineAtSubmitShowsTheAlertSendsNothingAndAllowsARetry) {
  auto& pop = open(PopUpKind::arrived);
  // When offline at Submit, the alert is shown, nothing is sent, no overlay runs and the flag is
  // unchanged. Once back online, Submit goes through.
  app.setOnline(false);
  app.tap(*pop.btnSubmit);
  EXPECT_EQ(app.alertSeen(), (testsupport::AlertSeen{"", "No internet connection", {"OK"}}));
  app.tapAlertAction("OK");
  EXPECT_TRUE(app.requests().empty());
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(popUpArrived, "6");

  app.setOnline(true);
  app.tap(*pop.btnSubmit);
  app.nextRequest("dashboardclientorderstatus").reply({{"status", "OK"}, {"message", "Arrived"}});
  EXPECT_EQ(posted, std::vector<std::string>{"Arrived"});
}

// No answer, or one that cannot be read, is said once over the pop-up, which stays for another try.
TEST_F(PopUpVCTest, TransportFailuresAndUnreadableRepliesLeaveThePopUpOpenForAnotherTry) {
  auto& pop = open(PopUpKind::acceptClient);
  app.tap(*pop.btnSubmit);
  app.nextRequest("dashboardclientorderstatus").failTransport();
  // Comparing the message, or "(none)" when there is no toast, gives a readable failure when no
  // toast appeared at all.
  EXPECT_EQ(app.lastToast() ? app.lastToast()->message : "(none)", kNoAnswerText);
  app.tap(*pop.btnSubmit);
  app.nextRequest("dashboardclientorderstatus").replyRaw("<html>502</html>");
  EXPECT_EQ(app.lastToast() ? app.lastToast()->message : "(none)", kUnreadableAnswerText);
  const size_t toasts = app.toasts().size();
  app.tap(*pop.btnSubmit);
  // An empty object has no status, so no toast is added for it.
  app.nextRequest("dashboardclientorderstatus").reply(nlohmann::json::object());
  EXPECT_EQ(app.toasts().size(), toasts) << "a reply without a status is said as before: not at all";
  EXPECT_TRUE(posted.empty());
  EXPECT_FALSE(app.overlayRunning());
  app.advance(0.25);
  EXPECT_TRUE(popUpOnScreen());

  app.tap(*pop.btnSubmit);
  app.nextRequest("dashboardclientorderstatus").reply({{"status", "OK"}, {"message", "Accepted"}});
  EXPECT_EQ(posted, std::vector<std::string>{"IndividualAccept"});
}

// ---- Cancel

TEST_F(PopUpVCTest, CancelClosesSendsNothingAndAnnouncesOnlyForRejectClientAndArrived) {
  for (const auto& c : kKinds) {
    SCOPED_TRACE(c.title);
    posted.clear();
    auto& pop = open(c.kind);
    // Reason kinds are answered first so the request count taken next already includes their
    // reason request.
    if (c.reasonRow) answerReasons();
    const size_t sent = app.requests().size();
    app.tap(*pop.btnCancel);
    // Only rejectClient and arrived post pickerNotifiedCancel on Cancel. Every kind leaves its
    // flag set, sends nothing, and detaches from the host 0.25 s later.
    const bool announces = c.kind == PopUpKind::rejectClient || c.kind == PopUpKind::arrived;
    EXPECT_EQ(posted, announces ? std::vector<std::string>{"pickerNotifiedCancel"} : std::vector<std::string>{});
    EXPECT_EQ(popUpFlag(c.kind), valueOf(c.kind)) << "Cancel changes no flag";
    EXPECT_EQ(app.requests().size(), sent);
    app.advance(0.24);
    EXPECT_TRUE(popUpOnScreen());
    app.advance(0.01);
    EXPECT_FALSE(popUpOnScreen());
    EXPECT_EQ(popUp->parent(), nullptr) << "closed, the pop-up leaves its opener";
    EXPECT_TRUE(host->children().empty());
  }
}

TEST_F(PopUpVCTest, CancelAfterAFailedRejectionStillAnnouncesBecauseTheKindIsKept) {
  auto& pop = open(PopUpKind::rejectClient);
  answerReasons();
  app.tap(*pop.btnSubmit);
  // The failed reply leaves both the kind and the flag in place, so the later Cancel still
  // announces.
  app.nextRequest("dashboardclientrejected").reply({{"status", "FAIL"}, {"message", "Not allowed"}});
  app.tap(*pop.btnCancel);
  EXPECT_EQ(posted, std::vector<std::string>{"pickerNotifiedCancel"});
}

TEST_F(PopUpVCTest, CancelAfterTheDashboardClearedTheFlagsAnnouncesNothing) {
  auto& pop = open(PopUpKind::rejectClient);
  answerReasons();
  // Cancel checks the flag as well: once the flag is cleared, nothing is posted even though the
  // kind is rejectClient.
  popUpRejectClient = "";
  app.tap(*pop.btnCancel);
  EXPECT_TRUE(posted.empty());
}

TEST_F(PopUpVCTest, ANewOpeningStartsWithNoReasonChosen) {
  auto& first = open(PopUpKind::endShift);
  answerReasons();
  pickReason(1);
  EXPECT_EQ(first.rejectSingleID, 9);
  app.tap(*first.btnCancel);
  app.advance(0.25);

  // Each opening is a new instance, so it starts with rejectSingleID 0, selectedPatientValue ""
  // and an empty reason field.
  auto& second = open(PopUpKind::endShift);
  answerReasons();
  EXPECT_EQ(second.rejectSingleID, 0);
  EXPECT_EQ(second.selectedPatientValue, "");
  EXPECT_EQ(second.txtFieldSelectReason->text(), "");
}

// ---- On the dashboard

// The pop-up the dashboard laid over itself last.
std::shared_ptr<PopUpVC> popUpOn(HomeVC& home) {
  // Returns null when the dashboard has no children, or when its last child is not a PopUpVC.
  return home.children().empty() ? nullptr : std::dynamic_pointer_cast<PopUpVC>(home.children().back());
}

TEST(PopUpVCOnTheDashboard, AcceptingAClientFromItsRowSendsThatClientAndTheDashboardReloads) {
  AppHarness app;
  auto& home = dashboardtest::launchDashboard(
      app, dashboardtest::dashboard({dashboardtest::stop("C5", "0"), dashboardtest::stop("C6", "0")}));
  app.delegate().Lat = "45.5";
  app.delegate().Long = "-73.25";
  // The leading swipe on row 1 of the two stops opens an Accept Client pop-up for "C6".
  app.swipe(*home.tblListOrders, 1, kit::SwipeEdge::leading);
  app.tapSwipeAction(*home.tblListOrders, "Accept");
  auto popUp = popUpOn(home);
  ASSERT_TRUE(popUp);
  EXPECT_EQ(popUp->lblPopUpTitle->text(), "Accept Client");

  app.tap(*popUp->btnSubmit);
  auto request = app.nextRequest("dashboardclientorderstatus");
  EXPECT_EQ(request.field("client_id"), "C6");
  EXPECT_EQ(request.field("status"), "2");
  request.reply({{"status", "OK"}, {"message", "Client accepted"}});
  // After the OK reply the dashboard asks for its rows again. The pop-up stays its child until the
  // 0.25 s close, and leaves it afterwards.
  app.nextRequest("dashboardorders").reply(dashboardtest::dashboard({dashboardtest::stop("C6", "2")}));
  EXPECT_EQ(popUp->parent().get(), &home);
  app.advance(0.25);
  EXPECT_FALSE(popUp->view()->superview());
  EXPECT_EQ(home.tblListOrders->numberOfRowsInSection(0), 1);
  // Closed, it no longer lives with the dashboard, which stays all day.
  EXPECT_FALSE(popUp->parent());
  EXPECT_TRUE(home.children().empty());
}

TEST(PopUpVCOnTheDashboard, CancellingAClientRejectionReloadsTheDashboardAndClearsTheFlag) {
  AppHarness app;
  auto& home = dashboardtest::launchDashboard(app, dashboardtest::dashboard({dashboardtest::stop("C5", "2")}));
  // A trailing swipe on row 0 opens the Reject Client pop-up, which loads the reasons and shows
  // the reason row.
  app.swipe(*home.tblListOrders, 0, kit::SwipeEdge::trailing);
  app.tapSwipeAction(*home.tblListOrders, "Reject");
  auto popUp = popUpOn(home);
  ASSERT_TRUE(popUp);
  app.nextRequest("reject_reasons").reply(kReasons);
  EXPECT_FALSE(popUp->viewStack->isHidden());

  // After Cancel the dashboard reloads its rows, popUpRejectClient ends up empty and the pop-up
  // leaves the dashboard.
  app.tap(*popUp->btnCancel);
  app.nextRequest("dashboardorders").reply(dashboardtest::dashboard({dashboardtest::stop("C5", "2")}));
  EXPECT_EQ(popUpRejectClient, "");
  app.advance(0.25);
  EXPECT_FALSE(popUp->view()->superview());
  EXPECT_TRUE(home.children().empty());
}

}  // namespace
