// The hand-over values between screens: how readers take them, and that a reset starts over.

#include <gtest/gtest.h>

#include "model/SharedState.h"
#include "model/StatusPalette.h"

namespace {

// Tests the global values handed over between screens and the helpers around them. Each fixture
// test resets the shared state before and after, so a value set in one test cannot leak into the
// next; the plain TEST cases only read constants and conversions. Origin readers map only the text
// "0" to their first member. A pop-up flag counts only when it holds its own kind's value, and
// resetSharedState empties strings, optional ids and the tube list.
class SharedState : public ::testing::Test {
 protected:
  void SetUp() override { resetSharedState(); }
  void TearDown() override { resetSharedState(); }
};

}  // namespace

TEST_F(SharedState, ReadersTakeOnlyZeroAsTheFirstMemberAndAnythingElseAsTheSecond) {
  struct Case {
    const char* value;
    bool first;
  };
  // Only the exact text "0" selects the first member. "00", " 0" and the empty text all fall to
  // the second, so the readers compare text, not numbers.
  for (auto [value, first] :
       {Case{"0", true}, Case{"1", false}, Case{"", false}, Case{"2", false}, Case{"00", false}, Case{" 0", false}}) {
    SCOPED_TRACE(std::string("value \"") + value + "\"");
    EXPECT_EQ(readCollectOrigin(value) == CollectOrigin::orderDetail, first);
    EXPECT_EQ(readRejectOrigin(value) == RejectOrigin::orderDetail, first);
    EXPECT_EQ(readRejectScope(value) == RejectScope::allPatientOrders, first);
    EXPECT_EQ(readMessageOrigin(value) == MessageOrigin::orderOnly, first);
  }
  // valueOf writes the text that the readers take back: "1" for these second members and "0" for
  // first ones.
  EXPECT_STREQ(valueOf(CollectOrigin::clientVisit), "1");
  EXPECT_STREQ(valueOf(RejectOrigin::patientOrders), "1");
  EXPECT_STREQ(valueOf(RejectScope::allPatientOrders), "0");
  EXPECT_STREQ(valueOf(MessageOrigin::orderOnly), "0");
}

TEST_F(SharedState, RequestingAPopUpKindSetsItsFlagAndEmptiesTheSixOthers) {
  popUpRejectRoute = "1";
  popUpEndShift = "7";
  // Requesting arrived writes "6" into popUpArrived and clears every other flag, including the two
  // set just above.
  requestPopUpKind(PopUpKind::arrived);
  EXPECT_EQ(popUpArrived, "6");
  for (auto kind : {PopUpKind::rejectRoute, PopUpKind::acceptRoute, PopUpKind::acceptClient, PopUpKind::rejectClient,
                    PopUpKind::enRoute, PopUpKind::endShift}) {
    EXPECT_EQ(popUpFlag(kind), "");
  }
  EXPECT_EQ(requestedPopUpKind(), PopUpKind::arrived);
}

TEST_F(SharedState, ThePopUpTestsTheFlagsInOrderAndIgnoresAFlagHoldingAnotherKindsValue) {
  // With every flag empty nothing is requested. acceptClient holding "3" is found, and setting
  // rejectRoute to "2" then changes nothing.
  EXPECT_EQ(requestedPopUpKind(), std::nullopt);
  popUpEndShift = "7";
  popUpAcceptClient = "3";
  EXPECT_EQ(requestedPopUpKind(), PopUpKind::acceptClient);
  popUpRejectRoute = "2";  // not its own value: not requested
  EXPECT_EQ(requestedPopUpKind(), PopUpKind::acceptClient);
}

TEST_F(SharedState, ResetBringsEveryValueBackToItsInitialState) {
  popUpEnRoute = "5";
  collectOpenedFrom = "1";
  rejectedOrderId = "9";
  statusChangeTargetId = 12;
  clientRowOrderId = 4;
  menuHomeFromCollected = "1";
  selectedTubes.push_back(std::make_shared<tubeDrawnModel>());
  resetSharedState();
  EXPECT_EQ(popUpEnRoute, "");
  EXPECT_EQ(collectOpenedFrom, "");
  EXPECT_EQ(rejectedOrderId, "");
  EXPECT_EQ(statusChangeTargetId, std::nullopt);
  EXPECT_EQ(clientRowOrderId, std::nullopt);
  EXPECT_EQ(menuHomeFromCollected, "");
  EXPECT_TRUE(selectedTubes.empty());
}

TEST(OrderStatus, TextRoundTripsAndOtherTextsNameNoStatus) {
  // All six statuses, 0 to 5, survive the trip to text and back. collected is written "5", and a
  // leading zero, a sign, a letter or 6 gives no status.
  for (int i = 0; i <= 5; ++i) {
    auto status = static_cast<OrderStatus>(i);
    EXPECT_EQ(orderStatusFromText(statusText(status)), status);
  }
  EXPECT_EQ(statusText(OrderStatus::collected), "5");
  for (const char* text : {"", "6", "05", "a", "-1"}) EXPECT_EQ(orderStatusFromText(text), std::nullopt) << text;
}

TEST(ThemeAndPalette, ColoursAreTheOpaqueValuesGiven) {
  EXPECT_EQ(themeCyanColor(), kit::Color::rgb(0, 183, 217));
  EXPECT_EQ(themePinkColor(), kit::Color::rgb(247, 0, 119));
  EXPECT_EQ(statusPalette[0], kit::Color::rgb(249, 71, 85));
  EXPECT_EQ(statusPalette[4], kit::Color::rgb(51, 33, 142));
  EXPECT_EQ(screenWidth, 390);
  EXPECT_EQ(screenHeight, 844);
}

TEST(tubeDrawnModel, DefaultsForMissingOrWrongKindsAreUncheckedAndCountOne) {
  // A dictionary without isCheck and tubeCount gives an unchecked tube with count "1". Values of
  // the wrong kind (a text id, a numeric isCheck, a numeric count) are treated as missing too, so
  // the id becomes nullopt.
  auto plain = tubeDrawnModelFromDictionary({{"testtube_id", 3}, {"tube_name", "Lavender"}});
  EXPECT_EQ(plain->testtubeId, 3);
  EXPECT_EQ(plain->tubeName, "Lavender");
  EXPECT_FALSE(plain->isCheck);
  EXPECT_EQ(plain->tubeCount, "1");
  auto odd = tubeDrawnModelFromDictionary({{"testtube_id", "3"}, {"isCheck", 1}, {"tubeCount", 2}});
  EXPECT_EQ(odd->testtubeId, std::nullopt);
  EXPECT_FALSE(odd->isCheck);
  EXPECT_EQ(odd->tubeCount, "1");
  auto ticked = tubeDrawnModelFromDictionary({{"isCheck", true}, {"tubeCount", "2"}});
  EXPECT_TRUE(ticked->isCheck);
  EXPECT_EQ(ticked->tubeCount, "2");
}
