// The tube picker over a collection row: the list it loads, ticks, counts, select-all, and what
// Submit and Cancel hand back.

#include <gtest/gtest.h>

#include "collection/CollectionFixture.h"
#include "kit/foundation/NotificationCenter.h"
#include "model/NotificationNames.h"
#include "model/SharedState.h"

namespace collectiontest {
namespace {

// Fixture for the tube pop-up opened from row 0 of the collection screen. picker holds the pop-up
// so tests can read its table, and is reset when a test checks that the pop-up is freed.
class TubePickerTest : public CollectionTest {
 protected:
  // The picker opened on the first row (patient 12), its list answered.
  TubeDrawnPopupVC& openPicker(const nlohmann::json& reply = patientsData()) {
    open();
    choosePatient(0, 0);
    app.tap(*cell(0)->btnTubeDrawn);
    picker = popUp<TubeDrawnPopupVC>();
    if (!picker) throw std::runtime_error("no tube picker");
    // The pop-up's own request sends only client_id, and its reply's testtubedata becomes the
    // list.
    EXPECT_EQ(app.nextRequest("getpatientsdata").body(), "client_id=31");
    app.reply(reply);
    return *picker;
  }

  // Section 0 holds the single SelectAll row and section 1 holds one row per tube, so the default
  // section is 1.
  std::shared_ptr<SelectTubeCell> row(int index, int section = 1) {
    return std::dynamic_pointer_cast<SelectTubeCell>(
        picker->TBLSelectLabourList->cellForRowAtIndexPath(kit::IndexPath::forRow(index, section)));
  }

  bool ticked(int index, int section = 1) {
    // A tick is read from the check button's image, compared with the picker's checkedImage.
    return row(index, section)->btnCheck->currentImage() == picker->checkedImage;
  }

  std::vector<std::optional<int64_t>> chosenIds() const {
    // selectedTubes holds the ticked tube records in tick order; their ids show which tubes are
    // chosen and in what sequence.
    std::vector<std::optional<int64_t>> ids;
    for (const auto& tube : selectedTubes) ids.push_back(tube->testtubeId);
    return ids;
  }

  std::shared_ptr<TubeDrawnPopupVC> picker;
};

TEST_F(TubePickerTest, ListsSelectAllAndTheKindsAndSubmitsTheTickedOnesWithTheirCounts) {
  auto& shown = openPicker();
  EXPECT_EQ(shown.view()->frame(), screen->view()->frame());
  EXPECT_EQ(shown.TBLSelectLabourList->numberOfSections(), 2);
  EXPECT_EQ(row(0, 0)->lblTitle->text(), "SelectAll");
  EXPECT_TRUE(row(0, 0)->txtCount->isHidden());
  EXPECT_FALSE(ticked(0, 0));
  EXPECT_EQ(row(1)->lblTitle->text(), "Gold");
  EXPECT_EQ(row(1)->txtCount->text(), "1");
  EXPECT_EQ(shown.TBLSelectLabourList->rectForRow(kit::IndexPath::forRow(0, 1)).height(), 55);

  retype(*row(2)->txtCount, "250");
  app.tap(*row(2)->btnCheck);
  retype(*row(0)->txtCount, "");  // emptied and left: "1"
  app.tap(*row(0)->btnCheck);
  retype(*row(0)->txtCount, "02");  // typed after ticking: travels with the same record
  // Blue (id 8) was ticked before Lavender (id 3), so the ids, and later the string and the text,
  // follow 8 then 3.
  EXPECT_EQ(chosenIds(), (std::vector<std::optional<int64_t>>{8, 3}));
  EXPECT_TRUE(ticked(2));
  EXPECT_FALSE(ticked(1));

  // Submit writes one patient_tube_count entry per ticked tube, joined by "@" in tick order. The
  // count "02" travels as typed, with no zero removed.
  app.tap(*shown.btnSubmit);
  EXPECT_EQ(screen->ten_patient_Array[0]->tubeDrawnStr, "12_8_250@12_3_02");
  EXPECT_EQ(cell(0)->txtFieldTubeDrawn->text(), "Blue,Lavender");
  EXPECT_EQ(screen->select_Tube_List_Array.size(), 2u);

  // The pop-up shrinks away and then leaves the screen altogether.
  std::weak_ptr<TubeDrawnPopupVC> gone = picker;
  picker.reset();
  app.advance(0.25);
  EXPECT_TRUE(screen->children().empty());
  EXPECT_TRUE(gone.expired());
}

// No Return, no tap elsewhere: the count still being edited is the count Submit hands over.
TEST_F(TubePickerTest, ACountTypedIntoATickedTubeAndSubmittedAtOnceIsTheCountSent) {
  auto& shown = openPicker();
  app.tap(*row(0)->btnCheck);
  auto& count = *row(0)->txtCount;
  count.becomeFirstResponder();
  // deleteBackward removes the default "1" so that only the typed "4" is left.
  count.deleteBackward();
  app.type(count, "4");
  ASSERT_TRUE(count.isFirstResponder());
  // Submit first ends the field's editing, so the "4" still being typed goes into the string.
  app.tap(*shown.btnSubmit);
  EXPECT_FALSE(count.isFirstResponder());
  EXPECT_EQ(screen->ten_patient_Array[0]->tubeDrawnStr, "12_3_4");
  app.advance(0.25);
}

TEST_F(TubePickerTest, SelectAllFlipsEveryTubeAndFollowsTheSingleTicks) {
  openPicker();
  app.tap(*row(1)->btnCheck);
  // With Gold already ticked, select-all flips every tube: Gold unticks while Lavender (3) and
  // Blue (8) tick, in row order.
  app.tap(*row(0, 0)->btnCheck);  // Gold unticks, the others tick
  EXPECT_EQ(chosenIds(), (std::vector<std::optional<int64_t>>{3, 8}));
  EXPECT_FALSE(ticked(0, 0));
  app.tap(*row(1)->btnCheck);
  EXPECT_TRUE(ticked(0, 0)) << "the last unticked tube turns select-all on";
  // Unticking any tube turns select-all off, and with every tube ticked, tapping select-all
  // unticks them all.
  app.tap(*row(2)->btnCheck);
  EXPECT_FALSE(ticked(0, 0));
  app.tap(*row(2)->btnCheck);
  app.tap(*row(0, 0)->btnCheck);
  EXPECT_TRUE(selectedTubes.empty());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(ticked(i));
}

TEST_F(TubePickerTest, TwoKindsWithOneIdLeaveTogether) {
  auto reply = patientsData();
  // The second tube gets id 3 as well. Ticking rows 0 and 1 and then unticking row 0 leaves
  // nothing selected, because both records carry that id.
  reply["patientdatadetails"]["testtubedata"][1]["testtube_id"] = 3;
  openPicker(reply);
  app.tap(*row(0)->btnCheck);
  app.tap(*row(1)->btnCheck);
  app.tap(*row(0)->btnCheck);
  EXPECT_TRUE(selectedTubes.empty());
}

TEST_F(TubePickerTest, NothingTickedClearsTheRowAndCancelKeepsItsTubes) {
  openPicker();
  app.tap(*row(0)->btnCheck);
  app.tap(*picker->btnSubmit);
  app.advance(0.25);
  // One tube with its default count 1 gives a single entry.
  ASSERT_EQ(screen->ten_patient_Array[0]->tubeDrawnStr, "12_3_1");

  app.tap(*cell(0)->btnTubeDrawn);
  picker = popUp<TubeDrawnPopupVC>();
  app.nextRequest("getpatientsdata").reply(patientsData());
  EXPECT_FALSE(ticked(0)) << "a new pop-up starts with nothing ticked";
  app.tap(*row(1)->btnCheck);
  // Cancel hands nothing back, so the row keeps its earlier string.
  app.tap(*picker->btnCancel);
  app.advance(0.25);
  EXPECT_EQ(screen->ten_patient_Array[0]->tubeDrawnStr, "12_3_1");

  app.tap(*cell(0)->btnTubeDrawn);
  picker = popUp<TubeDrawnPopupVC>();
  app.nextRequest("getpatientsdata").reply(patientsData());
  // Submitting a fresh pop-up with nothing ticked writes an empty string and clears the row's
  // text.
  app.tap(*picker->btnSubmit);
  app.advance(0.25);
  EXPECT_EQ(screen->ten_patient_Array[0]->tubeDrawnStr, "");
  EXPECT_EQ(cell(0)->txtFieldTubeDrawn->text(), "");
}

// A count goes between "_" and "@" of the row's tubes, so it is digits only, however it comes.
struct CountCase {
  const char* name;
  // Whether the input arrives as one paste instead of typed characters.
  bool pasted;
  std::string input;
  // What the field holds once the input has been taken.
  std::string shown;
};
// Typed input keeps ASCII digits and drops everything else, non-ASCII digits included, so
// "1,5@9_9" becomes "1599". A paste is kept only when it is all ASCII digits; otherwise the field
// stays empty.
const CountCase kCounts[] = {
    {"digits", false, "250", "250"},
    {"a zero", false, "0", "0"},
    {"the signs of the tube entries", false, "1,5@9_9", "1599"},
    {"a letter", false, "x2", "2"},
    {"an emoji", false, "\U0001F9EA3", "3"},
    {"full-width digits", false, "\uFF11\uFF12", ""},
    {"Arabic-Indic digits", false, "\u0663", ""},
    {"a blank and a minus", false, " -4", "4"},
    {"pasted digits", true, "12", "12"},
    {"pasted signs", true, "1,5", ""},
    {"pasted full-width digits", true, "\uFF11\uFF12", ""},
    {"a pasted line", true, "7\n", ""},
};

TEST_F(TubePickerTest, ACountFieldTakesDigitsOnlyAndTheRowGetsOneEntryPerTube) {
  openPicker();
  for (const auto& count : kCounts) {
    SCOPED_TRACE(count.name);
    // Each case empties the field first and dismisses the keyboard afterwards, so no case inherits
    // another's text.
    kit::TextField& field = *row(1)->txtCount;
    empty(field);
    if (count.pasted) {
      app.paste(field, count.input);
    } else {
      app.type(field, count.input);
    }
    EXPECT_EQ(field.text(), count.shown);
    app.dismissKeyboard();
  }
  retype(*row(1)->txtCount, "1,5@9_9");
  app.tap(*row(1)->btnCheck);
  app.tap(*picker->btnSubmit);
  // The filtered "1599" is Gold's count, so Gold (id 5) yields a single entry with no stray
  // separator.
  EXPECT_EQ(screen->ten_patient_Array[0]->tubeDrawnStr, "12_5_1599");
}

TEST_F(TubePickerTest, SubmitNamesATickedCountThatIsNoNumberAndHandsNothingUntilItIsPutRight) {
  auto reply = patientsData();
  // A count from the server is not filtered like typed input, so Gold starts with "1,5".
  reply["patientdatadetails"]["testtubedata"][1]["tubeCount"] = "1,5";
  openPicker(reply);
  size_t posts = 0;
  auto token = kit::NotificationCenter::defaultCenter().addObserver(NotificationName::selectedTube,
                                                                    [&](const kit::Notification&) { ++posts; });
  app.tap(*row(0)->btnCheck);
  app.tap(*row(1)->btnCheck);
  // Submit checks each ticked count. A count that is not digits shows a 3-second toast naming the
  // tube, posts no selectedTube and keeps the pop-up open.
  app.tap(*picker->btnSubmit);
  EXPECT_EQ(app.lastToast(), (testsupport::ToastSeen{"Please enter the count of Gold in digits", 3.0}));
  EXPECT_EQ(posts, 0u);
  EXPECT_EQ(screen->children().back(), picker) << "the pop-up stays to be put right";

  // Deleting is always allowed: the wrong count can be taken out and a number typed.
  retype(*row(1)->txtCount, "2");
  app.tap(*picker->btnSubmit);
  // The one post hands back both tubes, Lavender with its default 1 and Gold with the corrected 2.
  EXPECT_EQ(posts, 1u);
  EXPECT_EQ(screen->ten_patient_Array[0]->tubeDrawnStr, "12_3_1@12_5_2");
}

TEST_F(TubePickerTest, AnEmptyOrFailedListSubmitsNothing) {
  // A FAIL status with a full tube list and an OK status with an empty list both leave
  // tubeList_Array empty. Submit then posts nothing, and the pop-up still closes.
  for (const nlohmann::json& reply :
       {nlohmann::json{{"status", "FAIL"}, {"patientdatadetails", patientsData()["patientdatadetails"]}},
        nlohmann::json{{"status", "OK"}, {"patientdatadetails", nlohmann::json::array()}}}) {
    openPicker(reply);
    EXPECT_TRUE(picker->tubeList_Array.empty());
    EXPECT_EQ(picker->TBLSelectLabourList->numberOfRowsInSection(1), 0);
    size_t posts = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(NotificationName::selectedTube,
                                                                      [&](const kit::Notification&) { ++posts; });
    app.tap(*picker->btnSubmit);
    app.advance(0.25);
    EXPECT_EQ(posts, 0u);
    EXPECT_TRUE(screen->children().empty());
    // Popping the collection screen without animation returns to the opener, so the next pass can
    // open it again.
    app.navigation()->popViewController(false);
    app.settle();
  }
}

}  // namespace
}  // namespace collectiontest
