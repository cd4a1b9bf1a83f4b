// The pop-up base: what it builds on the card, what its two buttons do for a pop-up that names
// only its row and its request, and what a reply may do to the pop-up that sent it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/PickerView.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TextField.h"
#include "support/AppHarness.h"
#include "ui/Controls.h"
#include "ui/PopUpLayout.h"

namespace {

using testsupport::AppHarness;

// A pop-up with one field, whose value counts once its editing has ended, and a Submit that
// sends it; the reply closes the pop-up while it still holds what it sent.
class NotePopUp : public PopUpScreen<NotePopUp>,
                  public kit::TextFieldDelegate,
                  public kit::PickerViewDataSource,
                  public kit::PickerViewDelegate {
 public:
  const char* className() const override { return "NotePopUp"; }
  std::shared_ptr<kit::View> card;
  std::shared_ptr<kit::Label> title;
  std::shared_ptr<kit::TextField> field;
  std::shared_ptr<kit::Button> btnCancel;
  std::shared_ptr<kit::Button> btnSubmit;
  std::string committed;  // the field's text as of its last end of editing
  int replies = 0;
  int acted = 0;
  int setUps = 0;
  bool dimmedBeforeSetUp = false;

  void loadView() override {
    field = makeTextField("Note");
    choice = makeTextField("Choice");
    auto parts = buildPopUp({.className = "NotePopUpView",
                             .layOut = layOut,
                             .title = PopUpTitle{.text = "Note"},
                             .submit = &NotePopUp::btnSubmitAction},
                            {field, choice});
    card = parts.card;
    title = parts.title;
    btnCancel = parts.cancel;
    btnSubmit = parts.submit;
    field->setDelegate(sharedAs<kit::TextFieldDelegate>());
  }
  void popUpDidLoad() override {
    wheel = kit::View::make<kit::PickerView>();
    wheel->setDataSource(sharedAs<kit::PickerViewDataSource>());
    wheel->setDelegate(sharedAs<kit::PickerViewDelegate>());
    choice->setInputView(wheel);
    ++setUps;
    dimmedBeforeSetUp = view()->backgroundColor() == kit::Color::black().withAlpha(0.6);
  }
  void textFieldDidEndEditing(kit::TextField& edited) override { committed = edited.text(); }
  PopUpRequest submitRequest() const { return {"addpatientdata", {{"note", committed}}}; }
  void btnSubmitAction() {
    sendPopUpRequest([](NotePopUp& self, const ServerReply&, const FormAnswer& form) {
      ++self.replies;
      self.saidOn = form.sayOn(true);
      form.succeeded({.onTheForm =
                          [&] {
                            ++self.acted;
                            self.closePopUp();
                          },
                      .serverNowHolds = [&] { ++self.told; }});
    });
  }
  int told = 0;
  std::weak_ptr<kit::ViewController> saidOn;  // weakly: the pop-up itself, often
  // A wheel of two rows, as the field's keyboard; what it shows counts only once chosen.
  std::shared_ptr<kit::TextField> choice;
  std::shared_ptr<kit::PickerView> wheel;
  int numberOfComponentsInPickerView(kit::PickerView&) override { return 1; }
  int pickerViewNumberOfRowsInComponent(kit::PickerView&, int) override { return 2; }

 private:
  static void layOut(NotePopUp& o, kit::View& root) {
    PopUpColumn column(350, 20);
    column.row(*o.title, 24, 8);
    column.row(*o.field, 40, 16);
    column.row(*o.choice, 40, 16);
    column.buttonPair(*o.btnCancel, *o.btnSubmit);
    o.card->setFrame(centredCard(root.bounds(), 20, 350, column.y() + 20));
  }
};

class PopUpScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.launchSignedOut();
    host = kit::ViewController::make();
    app.navigation()->pushViewController(host, false);
    app.settle();
    popUp = kit::ViewController::make<NotePopUp>();
    addPopUpAsChild(*host, popUp);
    app.settle();
  }

  AppHarness app;
  std::shared_ptr<kit::ViewController> host;
  std::shared_ptr<NotePopUp> popUp;
};

TEST_F(PopUpScreenTest, LaysTheTitleTheRowsAndCancelThenSubmitOnARoundedCardOverTheDim) {
  ASSERT_EQ(popUp->view()->subviews(), (std::vector<std::shared_ptr<kit::View>>{popUp->card}));
  EXPECT_EQ(popUp->card->subviews(), (std::vector<std::shared_ptr<kit::View>>{popUp->title, popUp->field, popUp->choice,
                                                                              popUp->btnCancel, popUp->btnSubmit}));
  EXPECT_EQ(popUp->title->text(), "Note");
  EXPECT_EQ(popUp->btnCancel->currentTitle(), "Cancel");
  EXPECT_EQ(popUp->btnSubmit->currentTitle(), "Submit");
  EXPECT_EQ(popUp->view()->backgroundColor(), kit::Color::black().withAlpha(0.6));
  EXPECT_EQ(popUp->card->layer().cornerRadius, kPopUpCardCornerRadius);
  EXPECT_EQ(popUp->btnSubmit->layer().cornerRadius, kPopUpButtonCornerRadius);
  EXPECT_EQ(popUp->btnCancel->layer().cornerRadius, kPopUpButtonCornerRadius);
  EXPECT_EQ(popUp->setUps, 1);
  EXPECT_TRUE(popUp->dimmedBeforeSetUp) << "the pop-up's own set-up runs after the base's";
}

TEST_F(PopUpScreenTest, SubmitEndsTheEditingFirstAndSendsOnceWhileItsRequestIsOnItsWay) {
  app.type(*popUp->field, "fasting");
  app.tap(*popUp->btnSubmit);
  app.tap(*popUp->btnSubmit);
  auto sent = app.requests("addpatientdata");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body(), "note=fasting");
  EXPECT_EQ(app.lastToast() ? app.lastToast()->message : "(none)", kStillBeingSentText);
  app.nextRequest("addpatientdata").reply({{"status", "OK"}});
  EXPECT_EQ(popUp->replies, 1) << "the pop-up hears its outcome once";
  app.advance(kPopUpAnimationDuration);
  EXPECT_EQ(popUp->parent(), nullptr) << "the reply's handler closes the pop-up";
}

TEST_F(PopUpScreenTest, CancelClosesThePopUpAndSendsNothing) {
  app.type(*popUp->field, "fasting");
  app.tap(*popUp->btnCancel);
  app.advance(kPopUpAnimationDuration);
  EXPECT_EQ(popUp->parent(), nullptr);
  EXPECT_EQ(popUp->view()->superview(), nullptr);
  EXPECT_TRUE(app.requests().empty());
}

// A success acts on the pop-up only while it is open, holds what it sent and has no wheel turned
// away from what it showed: a pop-up cancelled meanwhile, holding a change or being changed on a
// wheel, is left as the person left it. What the success tells the screens beneath is told
// whatever became of the pop-up, and it is said over the pop-up that takes it, over the screen
// the person has before them once the pop-up is gone, and nowhere while the pop-up is changed.
TEST(PopUpScreen, ASuccessReachesTheScreensBeneathAndActsOnlyOnAPopUpThatStillHoldsWhatItSent) {
  enum class Said { popUp, host, nowhere };
  struct Case {
    const char* name;
    std::function<void(AppHarness&, NotePopUp&)> meanwhile;
    bool acts;
    bool staysOpen;
    Said said;
  };
  const Case cases[] = {
      {"nothing", [](AppHarness&, NotePopUp&) {}, true, false, Said::popUp},
      {"cancelled", [](AppHarness& app, NotePopUp& p) { app.tap(*p.btnCancel); }, false, false, Said::host},
      {"the note changed",
       [](AppHarness& app, NotePopUp& p) {
         app.type(*p.field, " after lunch");
         app.dismissKeyboard();
       },
       false, true, Said::nowhere},
      {"a wheel open on another row, not chosen",
       [](AppHarness& app, NotePopUp& p) {
         app.openWheel(*p.choice);
         p.wheel->userScrollTo(1);
       },
       false, true, Said::nowhere},
      {"a wheel turned and back again",
       [](AppHarness& app, NotePopUp& p) {
         app.openWheel(*p.choice);
         p.wheel->userScrollTo(1);
         p.wheel->userScrollTo(0);
       },
       true, false, Said::popUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    app.launchSignedOut();
    auto host = kit::ViewController::make();
    app.navigation()->pushViewController(host, false);
    app.settle();
    auto popUp = kit::ViewController::make<NotePopUp>();
    addPopUpAsChild(*host, popUp);
    app.settle();
    app.type(*popUp->field, "fasting");
    app.tap(*popUp->btnSubmit);
    c.meanwhile(app, *popUp);
    app.nextRequest("addpatientdata").reply({{"status", "OK"}});
    app.advance(kPopUpAnimationDuration);
    EXPECT_EQ(popUp->replies, 1);
    EXPECT_EQ(popUp->acted, c.acts ? 1 : 0);
    EXPECT_EQ(popUp->told, 1) << "the screens beneath did not hear of the success";
    EXPECT_EQ(popUp->parent() != nullptr, c.staysOpen);
    const std::shared_ptr<kit::ViewController> said = c.said == Said::popUp
                                                          ? std::shared_ptr<kit::ViewController>(popUp)
                                                      : c.said == Said::host ? host
                                                                             : nullptr;
    EXPECT_EQ(popUp->saidOn.lock(), said);
    if (kit::Responder::current()) app.dismissKeyboard();
  }
}

}  // namespace
