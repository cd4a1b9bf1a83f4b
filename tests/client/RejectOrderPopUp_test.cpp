// The order rejection pop-up laid over a screen the way each of its three openers lays it:
// what it shows, what the technician picks and types, what the server receives, and what
// follows the server's answer.

#include "client/RejectOrderPopUp.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClientVCFixture.h"
#include "app/AppDelegate.h"
#include "client/RejectOrderPopUp+Texts.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Toolbar.h"
#include "model/NotificationNames.h"
#include "model/SharedState.h"
#include "support/AppHarness.h"
#include "ui/PopUpAppearance.h"

namespace {

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::ToastSeen;
using Fields = kit::FormFields;
using clienttest::kRejectReasons;
using clienttest::kTwoOrders;

// The three ways the pop-up is opened; each sets a different mix of shared hand-over values and
// pop-up properties in open().
enum class Opener { orderDetail, clientScreen, collectionButton };

// A signed-in technician at a known position, a screen to lay the pop-up over, and a record of
// what the pop-up announces.
class RejectOrderPopUpTest : public ::testing::Test {
 protected:
  // Signs in technician "7" with a placeholder dashboard, fixes the position that patient
  // rejections send, and pushes a bare host screen to lay the pop-up over.
  void SetUp() override {
    app.usePlaceholderFor("HomeVC").launchSignedIn("7");
    app.delegate().Lat = "45.5";
    app.delegate().Long = "-73.25";
    host = kit::ViewController::make();
    app.navigation()->pushViewController(host, false);
    // Both rejection notifications are observed, and each records its name and object so tests can
    // check which one was posted and with what.
    for (const char* name : {NotificationName::rejectOrder, NotificationName::patientOrderRejected}) {
      tokens.push_back(kit::NotificationCenter::defaultCenter().addObserver(name, [this](const kit::Notification& n) {
        posted.push_back(n.name);
        objects.push_back(n.object);
      }));
    }
    app.settle();
  }

  // Sets what `opener` sets, then lays the pop-up over the host.
  RejectOrderPopUp& open(Opener opener) {
    // Each call builds a new pop-up from the storyboard; throwing stops the test, since no
    // reference could be returned.
    auto popup = kit::Storyboard::named("Main").instantiate<RejectOrderPopUp>("RejectOrderPopUp");
    EXPECT_TRUE(popup) << "\"RejectOrderPopUp\" is registered";
    if (!popup) throw std::runtime_error("no RejectOrderPopUp");
    switch (opener) {
      // Order detail: rejectOpenedFrom "0"; statusChangeTargetId is the order_id that is sent, and
      // the order code feeds the status line.
      case Opener::orderDetail:
        rejectOpenedFrom = "0";
        statusChangeTargetId = 55;
        selectedOrderCode = "ORD-55";
        rejectedOrderId = "55";
        popup->rejectedPatientName = "Ana Lima";
        popup->rejectOrderCode = "ORD-55";
        popup->LabTestCode = "CBC,BMP";
        break;
      // Client screen: opened from "1" with scope "0". clientRowOrderId picks which entry of
      // OrderListArrayyy supplies the code in the title.
      case Opener::clientScreen:
        rejectOpenedFrom = "1";
        rejectScope = "0";
        clientRowOrderId = 502;
        popup->rejectedPatientName = "Ana Lopez";
        popup->rjectedIDS = "31";
        popup->patientIDSS = "P-9";
        popup->OrderListArrayyy = kTwoOrders;
        popup->LabTestCode = "CBC,Lipid";
        break;
      // Collection button: scope "1"; ORderIDs is what goes out as orderids, and the client and
      // patient come from the single-reject fields.
      case Opener::collectionButton:
        rejectOpenedFrom = "1";
        rejectScope = "1";
        rejectedOrderId = "502";
        popup->ORderIDs = "502";
        popup->rejectedPatientName = "Ana Lopez";
        popup->singleRejectClientIDss = "31";
        popup->rejectSinglePatientID = "P-9";
        popup->rejectOrderCode = "ORD-502";
        popup->LabTestCode = "LIP";
        break;
    }
    // Laying the pop-up over the host loads it. Patient openers send their reasons request here,
    // and tests must answer it.
    addPopUpAsChild(*host, popup);
    app.settle();
    // Kept so that pickReason and onScreen reach the most recent pop-up.
    popUp = popup;
    return *popup;
  }

  RejectOrderPopUp& openWithReasons(Opener opener, const nlohmann::json& reasons = kRejectReasons) {
    auto& popup = open(opener);
    // Answers the reasons request that open() left pending, then checks the resulting layout.
    app.nextRequest("reject_reasons").reply(reasons);
    app.checkLayout();
    return popup;
  }

  // The technician opens the reason wheel; `row` turns it, then `button` on its toolbar.
  void pickReason(std::optional<int> row, const std::string& button = "Done") {
    app.openWheel(*popUp->txtFieldReason);
    ASSERT_TRUE(popUp->pickerReason);
    if (row) app.turnPicker(*popUp->pickerReason, *row);
    // Only "Cancel" taps the toolbar's cancel item; any other text taps Done.
    button == "Cancel" ? app.tapWheelCancel(*popUp->txtFieldReason) : app.tapWheelDone(*popUp->txtFieldReason);
  }

  // Counts equal toasts, so a message shown twice can be told apart from one shown once.
  size_t toastsOf(const ToastSeen& toast) const {
    return static_cast<size_t>(std::count(app.toasts().begin(), app.toasts().end(), toast));
  }

  // A pop-up still in a superview is still shown; a closed one has been removed.
  bool onScreen() const { return popUp->view()->superview() != nullptr; }

  AppHarness app;
  std::shared_ptr<kit::ViewController> host;
  std::shared_ptr<RejectOrderPopUp> popUp;
  std::vector<std::string> posted;
  std::vector<std::any> objects;
  // The tokens addObserver returns are held for the fixture's life.
  std::vector<kit::ObserverToken> tokens;
};

// ---- What it shows

struct LoadCase {
  const char* name;
  Opener opener;
  bool reasons;  // the reason field shows and the reasons are asked for
  const char* title;
  // Empty for both patient openers, which show no status line.
  const char* statusLine;
};

// The patient title has two blanks after "Order" and a line break before the test codes; the order
// title has one blank.
const LoadCase kLoads[] = {
    {"order detail", Opener::orderDetail, false, "Reject Order \n(Ana Lima) (CBC,BMP)",
     "Change the order status for ORD-55"},
    {"client screen", Opener::clientScreen, true, "Reject Patient's Order  \n(Ana Lopez) (ORD-502) \n(CBC,Lipid)", ""},
    {"collection button", Opener::collectionButton, true, "Reject Patient's Order  \n(Ana Lopez) (ORD-502) \n(LIP)",
     ""},
};

TEST_F(RejectOrderPopUpTest, ShowsTheTitleAndAsksForReasonsByItsOpener) {
  for (const auto& c : kLoads) {
    SCOPED_TRACE(c.name);
    // Counted before opening, so the difference shows only this opening's reasons request.
    const size_t asked = app.requests("reject_reasons").size();
    auto& popup = open(c.opener);
    EXPECT_EQ(popup.lblName->text(), c.title);
    EXPECT_EQ(popup.btnOrderStatus->text(), c.statusLine);
    EXPECT_EQ(popup.txtFieldReason->isHidden(), !c.reasons);
    EXPECT_EQ(app.requests("reject_reasons").size() - asked, c.reasons ? 1u : 0u);
    // Answered so that no request stays pending into the next case.
    if (c.reasons) app.nextRequest("reject_reasons").reply(kRejectReasons);
    // "Notes" in light grey is a prompt shown in place of empty text.
    EXPECT_EQ(popup.txtView->text(), "Notes");
    EXPECT_EQ(popup.txtView->textColor(), kit::Color::lightGray());
    EXPECT_EQ(popup.view()->superview(), host->view());
    EXPECT_EQ(popup.view()->backgroundColor(), kit::Color::black().withAlpha(0.6));
    EXPECT_EQ(popup.viewReject->layer().cornerRadius, 15);
    EXPECT_EQ(popup.btnSubmit->layer().cornerRadius, 10);
    EXPECT_EQ(popup.btnCancel->layer().cornerRadius, 10);
    EXPECT_EQ(popup.txtView->layer().cornerRadius, 6);
    // Cancel plus the 0.25 s animation removes this pop-up before the next case opens another.
    app.tap(*popup.btnCancel);
    app.advance(0.25);
  }
}

// The client screen hands over the patient's orders and its row's order id; the title shows
// the code of that order, and no code when the row's order is not among them.
TEST_F(RejectOrderPopUpTest, TheClientScreensTitleShowsTheCodeOfItsRowsOrder) {
  struct Case {
    std::optional<int64_t> rowOrderId;
    nlohmann::json orders;
    const char* code;
  };
  // 501 is in kTwoOrders, giving ORD-501. Neither 999 nor no id gives a code. Two rows with 502,
  // the first without a code, expect none. The string row and the string id are passed over for
  // the numeric 502.
  const Case cases[] = {
      {501, kTwoOrders, "ORD-501"},
      {999, kTwoOrders, ""},
      {std::nullopt, kTwoOrders, ""},
      {502, nlohmann::json::array({{{"orderid", 502}}, {{"orderid", 502}, {"ordercode", "second"}}}), ""},
      {502,
       nlohmann::json::array(
           {"502", {{"orderid", "502"}, {"ordercode", "text id"}}, {{"orderid", 502}, {"ordercode", "ORD-502"}}}),
       "ORD-502"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orders.dump() + " / " + (c.rowOrderId ? std::to_string(*c.rowOrderId) : "none"));
    // Built directly rather than through open(), so that each case can set its own row order id
    // and orders.
    auto popup = kit::Storyboard::named("Main").instantiate<RejectOrderPopUp>("RejectOrderPopUp");
    rejectOpenedFrom = "1";
    rejectScope = "0";
    clientRowOrderId = c.rowOrderId;
    popup->rejectedPatientName = "Ana Lopez";
    popup->OrderListArrayyy = c.orders;
    popup->LabTestCode = "CBC";
    addPopUpAsChild(*host, popup);
    app.nextRequest("reject_reasons").reply(kRejectReasons);
    EXPECT_EQ(popup->rejectOrderCode, c.code);
    EXPECT_EQ(popup->lblName->text(), std::string("Reject Patient's Order  \n(Ana Lopez) (") + c.code + ") \n(CBC)");
  }
}

// ---- What the server receives

struct SubmitCase {
  const char* name;
  Opener opener;
  std::optional<int> reasonRow;  // the wheel's row before Done; nothing: the field is never opened
  const char* typed;             // typed into the explanation; nullptr: never touched
  const char* endpoint;
  Fields fields;
};

// Worked reasons: no reason chosen sends "1", wheel row 1 sends "5", and Done on the untouched
// wheel sends the first reason's "4". Only the order detail omits position and reason, and only
// the collection button sends orderids.
const SubmitCase kSubmits[] = {
    {"order detail, explanation untouched",
     Opener::orderDetail,
     std::nullopt,
     nullptr,
     "orderrejected",
     {{"tech_id", "7"}, {"order_id", "55"}, {"status", "1"}, {"statusnotes", ""}}},
    {"order detail, explained",
     Opener::orderDetail,
     std::nullopt,
     "Wrong tube",
     "orderrejected",
     {{"tech_id", "7"}, {"order_id", "55"}, {"status", "1"}, {"statusnotes", "Wrong tube"}}},
    {"client screen, no reason chosen",
     Opener::clientScreen,
     std::nullopt,
     "Patient refused & left",
     "patientorderrejected",
     {{"tech_id", "7"},
      {"client_id", "31"},
      {"patient_id", "P-9"},
      {"reason", "1"},
      {"status", "1"},
      {"statusnotes", "Patient refused & left"},
      {"latitude", "45.5"},
      {"longitude", "-73.25"}}},
    {"client screen, second reason",
     Opener::clientScreen,
     1,
     nullptr,
     "patientorderrejected",
     {{"tech_id", "7"},
      {"client_id", "31"},
      {"patient_id", "P-9"},
      {"reason", "5"},
      {"status", "1"},
      {"statusnotes", ""},
      {"latitude", "45.5"},
      {"longitude", "-73.25"}}},
    {"collection button, untouched wheel",
     Opener::collectionButton,
     0,
     "Hemolysed",
     "patientorderrejected",
     {{"tech_id", "7"},
      {"client_id", "31"},
      {"patient_id", "P-9"},
      {"reason", "4"},
      {"status", "1"},
      {"statusnotes", "Hemolysed"},
      {"orderids", "502"},
      {"latitude", "45.5"},
      {"longitude", "-73.25"}}},
};

TEST_F(RejectOrderPopUpTest, SubmitSendsTheRejectionOfItsOpenersCase) {
  for (const auto& c : kSubmits) {
    SCOPED_TRACE(c.name);
    // The order detail asks for no reasons, so there is no request to answer.
    auto& popup = c.opener == Opener::orderDetail ? open(c.opener) : openWithReasons(c.opener);
    // Row 0 is passed as nothing: Done on the wheel as it opened, which still chooses the first
    // row.
    if (c.reasonRow) pickReason(*c.reasonRow == 0 ? std::nullopt : c.reasonRow);
    if (c.typed) app.type(*popup.txtView, c.typed);
    app.tap(*popup.btnSubmit);
    auto request = app.nextRequest(c.endpoint);
    EXPECT_EQ(request.fields(), c.fields);
    // A failed reply leaves the pop-up open, so Cancel closes it before the next case.
    request.reply({{"status", "FAILED"}, {"message", "Try again"}});
    app.tap(*popup.btnCancel);
  }
}

// On submit from a patient opener, before any reply, the title is rebuilt with the order id 502
// and code and without test codes, and the status line is cleared.
TEST_F(RejectOrderPopUpTest, SubmittingAPatientsRejectionRetitlesThePopUpWithTheOrderId) {
  auto& popup = openWithReasons(Opener::collectionButton);
  // Set beforehand so that clearing it on submit can be seen.
  popup.btnOrderStatus->setText("something");
  app.tap(*popup.btnSubmit);
  EXPECT_EQ(popup.lblName->text(), "Reject Patient's Order  \n(Ana Lopez) (502) (ORD-502)");
  EXPECT_EQ(popup.btnOrderStatus->text(), "");
  app.nextRequest("patientorderrejected").reply({{"status", "OK"}, {"message", "Rejected"}});
}

// The explanation's "Notes" is a prompt: it goes out empty unless the technician wrote it.
TEST_F(RejectOrderPopUpTest, TheUntouchedPromptIsSentEmpty) {
  struct Case {
    const char* name;
    bool tapIn;
    const char* typed;
    const char* sent;
  };
  // Tapping in clears the prompt, but the grey colour stays. "Notes" the technician typed is sent
  // as typed, and blanks are kept.
  const Case cases[] = {
      {"never touched", false, "", ""},
      {"tapped into, nothing typed", true, "", ""},
      {"the word typed by the technician", true, "Notes", "Notes"},
      {"blanks", true, "   ", "   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& popup = open(Opener::orderDetail);
    if (c.tapIn) {
      popup.txtView->becomeFirstResponder();
      app.settle();
      EXPECT_EQ(popup.txtView->text(), "");
      EXPECT_EQ(popup.txtView->textColor(), kit::Color::lightGray());
    }
    if (*c.typed) app.type(*popup.txtView, c.typed);
    app.tap(*popup.btnSubmit);  // ends the editing first, as a finger does
    EXPECT_EQ(app.nextRequest("orderrejected").field("statusnotes"), c.sent);
    app.reply({{"status", "FAILED"}});
    app.tap(*popup.btnCancel);
  }
}

TEST_F(RejectOrderPopUpTest, TheExplanationHoldsTwoHundredCharactersAsSeen) {
  auto& popup = open(Opener::orderDetail);
  // 199 letters and a thumb with its skin tone: 200 characters, far more bytes.
  const std::string full = std::string(199, 'a') + "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
  app.type(*popup.txtView, full);
  EXPECT_EQ(popup.txtView->text(), full);
  app.type(*popup.txtView, "b");
  EXPECT_EQ(popup.txtView->text(), full) << "a 201st character is refused";
  // The first delete removes the thumb with its tone as one character, and the second removes an
  // 'a': 198 left. "xyz" would make 201 and is refused; "yz" makes exactly 200.
  popup.txtView->deleteBackward();
  popup.txtView->deleteBackward();
  EXPECT_FALSE(popup.txtView->paste("xyz")) << "a paste that would pass 200 is refused whole";
  EXPECT_EQ(popup.txtView->text(), std::string(198, 'a'));
  EXPECT_TRUE(popup.txtView->paste("yz"));
  EXPECT_EQ(popup.txtView->text(), std::string(198, 'a') + "yz");
}

// ---- The reason wheel

TEST_F(RejectOrderPopUpTest, TheReasonWheelShowsTheServersReasonsAndKeepsTheLastOneItRestedOn) {
  auto& popup = openWithReasons(Opener::clientScreen);
  // Turning to row 1 then Cancel: the field already shows that row, and Cancel only ends the
  // editing.
  pickReason(1, "Cancel");
  EXPECT_EQ(popup.pickerReason->numberOfRowsInComponent(0), 2);
  EXPECT_EQ(popup.pickerReason->titleForRow(0, 0), "Patient refused");
  EXPECT_EQ(popup.txtFieldReason->text(), "Patient absent") << "resting on a row chooses it";
  EXPECT_FALSE(popup.txtFieldReason->isFirstResponder());
  // Done without turning keeps the chosen row, whose id is 5.
  pickReason(std::nullopt);
  EXPECT_EQ(popup.txtFieldReason->text(), "Patient absent") << "Done keeps the choice";
  EXPECT_EQ(popup.selectedRejectedID, 5);
  auto toolbar = std::dynamic_pointer_cast<kit::Toolbar>(popup.txtFieldReason->inputAccessoryView());
  ASSERT_TRUE(toolbar);
  // Three toolbar items, with Cancel first and Done last.
  ASSERT_EQ(toolbar->items().size(), 3u);
  EXPECT_EQ(toolbar->items()[0]->title(), "Cancel");
  EXPECT_EQ(toolbar->items()[2]->title(), "Done");
}

// With an empty wheel, Done sets no text, and the reason sent falls back to "1", which submit also
// stores in selectedRejectedID.
TEST_F(RejectOrderPopUpTest, WithoutReasonsDoneLeavesTheFieldEmptyAndReasonOneIsSent) {
  struct Case {
    const char* name;
    nlohmann::json reply;
    std::optional<ToastSeen> toast;
  };
  const Case cases[] = {
      {"an empty list", {{"status", "OK"}, {"reasonlist", nlohmann::json::array()}}, std::nullopt},
      {"a failed reply",
       {{"status", "FAILED"}, {"message", "No reasons"}},
       ToastSeen{"Something Went Wrong", 0.8, kit::ToastPosition::centre}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& popup = openWithReasons(Opener::clientScreen, c.reply);
    if (c.toast) {
      EXPECT_EQ(app.lastToast(), c.toast);
    }
    pickReason(std::nullopt);
    EXPECT_EQ(popup.txtFieldReason->text(), "");
    app.tap(*popup.btnSubmit);
    EXPECT_EQ(app.nextRequest("patientorderrejected").field("reason"), "1");
    app.reply({{"status", "FAILED"}});
    EXPECT_EQ(popup.selectedRejectedID, 1) << "the reason sent is kept";
    app.tap(*popup.btnCancel);
  }
}

// A reason row without an id is chosen as id 0, which goes out as the first reason.
TEST_F(RejectOrderPopUpTest, AReasonWithoutAnIdIsSentAsReasonOne) {
  // The first reason has no id; the second has an id but no reason text.
  openWithReasons(Opener::clientScreen, {{"status", "OK"}, {"reasonlist", {{{"reason", "Other"}}, {{"id", "9"}}}}});
  // Row 1 has no reason text, so the field stays empty, and its missing text leaves the id at 0.
  pickReason(1, "Cancel");
  EXPECT_EQ(popUp->txtFieldReason->text(), "");
  EXPECT_EQ(popUp->selectedRejectedID, 0);
  pickReason(std::nullopt);  // Done without a reason text takes the first row
  EXPECT_EQ(popUp->txtFieldReason->text(), "Other");
  EXPECT_EQ(popUp->selectedRejectedID, 0);
  app.tap(*popUp->btnSubmit);
  // The stored id 0 goes out as reason "1".
  EXPECT_EQ(app.nextRequest("patientorderrejected").field("reason"), "1");
  app.reply({{"status", "OK"}});
}

// ---- What follows the answer

TEST_F(RejectOrderPopUpTest, AnOrderRejectedAnnouncesItClosesAndADashboardFollows) {
  auto& popup = open(Opener::orderDetail);
  app.tap(*popup.btnSubmit);
  app.nextRequest("orderrejected").reply({{"status", "OK"}, {"message", "Order rejected"}});

  // Only "RejectOrder" is posted, with the pop-up itself as its object.
  EXPECT_EQ(posted, (std::vector<std::string>{"RejectOrder"}));
  ASSERT_EQ(objects.size(), 1u);
  auto object = std::any_cast<std::shared_ptr<kit::ViewController>>(&objects[0]);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->get(), popUp.get());
  EXPECT_EQ(toastsOf({"Order rejected", 0.6, kit::ToastPosition::centre}), 1u);
  // No overlay is left running, and the pop-up is gone after its 0.25 s closing.
  EXPECT_FALSE(app.overlayRunning());
  app.advance(0.25);
  EXPECT_FALSE(onScreen());

  // Timing: 0.25 + 1.24 = 1.49 s with no push yet, and the push comes at 1.5 s after the reply.
  app.advance(1.24);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "ViewController"}));
  app.advance(0.01);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "ViewController", "HomeVC"}))
      << "a new dashboard on top; nothing is popped";
  // The pushed dashboard is a new controller, not the one at the bottom of the stack.
  EXPECT_NE(app.topController(), app.stack().front());
}

TEST_F(RejectOrderPopUpTest, APatientsOrdersRejectedAnnounceItAndCloseWithoutNavigating) {
  // Patient openers post "PatientOrderRejected", close, and push nothing, even 2 s later.
  for (Opener opener : {Opener::clientScreen, Opener::collectionButton}) {
    posted.clear();
    auto& popup = openWithReasons(opener);
    app.tap(*popup.btnSubmit);
    app.nextRequest("patientorderrejected").reply({{"status", "OK"}, {"message", "Orders rejected"}});
    EXPECT_EQ(posted, (std::vector<std::string>{"PatientOrderRejected"}));
    EXPECT_EQ(app.lastToast(), (ToastSeen{"Orders rejected", 0.6, kit::ToastPosition::centre}));
    app.advance(2);
    EXPECT_FALSE(onScreen());
    EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "ViewController"}));
  }
}

TEST_F(RejectOrderPopUpTest, AFailedRejectionShowsTheMessageTwiceAndSubmitSendsAgain) {
  auto& popup = openWithReasons(Opener::collectionButton);
  app.type(*popup.txtView, "Clotted");
  app.tap(*popup.btnSubmit);
  // Any status other than "OK", here "Failed", shows the server's message twice and posts nothing.
  app.nextRequest("patientorderrejected").reply({{"status", "Failed"}, {"message", "Order already collected"}});
  EXPECT_EQ(toastsOf({"Order already collected", 0.6, kit::ToastPosition::centre}), 2u);
  EXPECT_TRUE(posted.empty());
  app.advance(1);
  // After a failure the pop-up stays open with its notes, so a new Submit sends them again.
  EXPECT_TRUE(onScreen());
  EXPECT_EQ(popup.txtView->text(), "Clotted");

  app.tap(*popup.btnSubmit);
  EXPECT_EQ(app.nextRequest("patientorderrejected").field("statusnotes"), "Clotted");
  app.reply({{"status", "OK"}, {"message", "Rejected"}});
  EXPECT_EQ(posted, (std::vector<std::string>{"PatientOrderRejected"}));
}

TEST_F(RejectOrderPopUpTest, ADoubleTapOnSubmitSendsOneRejectionAndAFailureFreesIt) {
  struct Case {
    const char* name;
    Opener opener;
    const char* endpoint;
  };
  // The client screen's case first: the order detail's pushes a dashboard over the host.
  for (const Case& c : {Case{"client screen", Opener::clientScreen, "patientorderrejected"},
                        Case{"order detail", Opener::orderDetail, "orderrejected"}}) {
    SCOPED_TRACE(c.name);
    auto& popup = c.opener == Opener::orderDetail ? open(c.opener) : openWithReasons(c.opener);
    // The second tap comes while the first request is pending and sends nothing.
    app.tap(*popup.btnSubmit);
    app.tap(*popup.btnSubmit);
    ASSERT_EQ(app.requests(c.endpoint).size(), 1u);
    app.nextRequest(c.endpoint).reply({{"status", "Failed"}, {"message", "Try later"}});
    app.tap(*popup.btnSubmit);
    ASSERT_EQ(app.requests(c.endpoint).size(), 2u) << "after a failure Submit works again";
    app.nextRequest(c.endpoint).reply({{"status", "OK"}, {"message", "Rejected"}});
    // After an OK reply, Submit takes no more taps while the pop-up closes, so the count stays at
    // 2.
    EXPECT_FALSE(app.tryTap(*popup.btnSubmit)) << "closing, it takes no tap";
    app.advance(2);
    EXPECT_EQ(app.requests(c.endpoint).size(), 2u);
  }
  // The notifications follow the order of the cases above.
  EXPECT_EQ(posted, (std::vector<std::string>{"PatientOrderRejected", "RejectOrder"}));
}

TEST_F(RejectOrderPopUpTest, RepliesWithoutAStatusOrThatCannotBeReadLeaveItOpenAndSilent) {
  auto& popup = open(Opener::orderDetail);
  // A reply without a status, a body that is not JSON, and a transport failure each leave Submit
  // usable for the next attempt.
  for (int attempt = 0; attempt < 3; ++attempt) {
    app.tap(*popup.btnSubmit);
    auto request = app.nextRequest("orderrejected");
    if (attempt == 0) request.reply({{"message", "Hmm"}});
    if (attempt == 1) request.replyRaw("<html>502</html>");
    if (attempt == 2) request.failTransport();
  }
  // Two seconds on, nothing was posted, no overlay runs, no screen was pushed, and the pop-up is
  // still shown.
  app.advance(2);
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(onScreen());
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(app.stackNames().size(), 2u);
}

TEST_F(RejectOrderPopUpTest, OfflineTheNoConnectionAlertShowsAndNothingIsSent) {
  // Offline, opening shows the no-connection alert in place of the reasons request.
  app.setOnline(false);
  auto& popup = open(Opener::clientScreen);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  app.tapAlertAction("OK");
  pickReason(std::nullopt);
  // No reasons arrived, so the wheel has no rows.
  EXPECT_EQ(popup.pickerReason->numberOfRowsInComponent(0), 0);
  app.tap(*popup.btnSubmit);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  // Submit shows the same alert again, and no request at all has been made.
  EXPECT_TRUE(app.requests().empty());
  EXPECT_TRUE(onScreen());
}

TEST_F(RejectOrderPopUpTest, CancelClosesWithoutSendingAnnouncingOrChangingTheHandOverValues) {
  auto& popup = openWithReasons(Opener::collectionButton);
  app.tap(*popup.btnCancel);
  // Closing takes 0.25 s: still shown at 0.24 s, gone at 0.25 s.
  app.advance(0.24);
  EXPECT_TRUE(onScreen()) << "it leaves with its animation";
  app.advance(0.01);
  EXPECT_FALSE(onScreen());
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(app.requests().size(), 1u) << "only the reasons";
  // Cancel leaves the shared hand-over values as open() set them.
  EXPECT_EQ(rejectOpenedFrom, "1");
  EXPECT_EQ(rejectScope, "1");
  EXPECT_EQ(rejectedOrderId, "502");
}

// An order id the order list could not read names no order: nothing is sent for it.
TEST_F(RejectOrderPopUpTest, WithoutAReadableOrderIdNothingIsSent) {
  auto& popup = open(Opener::orderDetail);
  // Cleared after opening, so submit finds no order to name; nothing is sent, and the pop-up stays
  // open.
  statusChangeTargetId = std::nullopt;
  app.tap(*popup.btnSubmit);
  EXPECT_TRUE(app.requests().empty());
  EXPECT_TRUE(onScreen());
}

// ---- The texts

TEST(RejectOrderPopUpTexts, TitlesKeepTheirBlanksAndLineBreaks) {
  // The text builders add the same blanks, parentheses and line breaks even when a part is empty.
  EXPECT_EQ(orderRejectTitle("", ""), "Reject Order \n() ()");
  EXPECT_EQ(orderStatusLine(""), "Change the order status for ");
  EXPECT_EQ(patientOrderRejectTitle("A", "B", "C"), "Reject Patient's Order  \n(A) (B) \n(C)");
  EXPECT_EQ(patientOrderRejectSubmittedTitle("A", "", "C"), "Reject Patient's Order  \n(A) () (C)");
}

}  // namespace
