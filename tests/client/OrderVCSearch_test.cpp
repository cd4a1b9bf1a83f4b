// The order list's search: which rows a text shows, the search bar's cancel button, and that
// the buttons of a filtered row act on the order shown in it.

#include <gtest/gtest.h>

#include "client/OrderVC+Rows.h"
#include "client/OrderVCFixture.h"
#include "model/SharedState.h"

using namespace ordertest;

namespace {

// Reads each row's code through orderText, so a row whose "order_code" is null yields "", which is
// how row 4 shows in the empty search below.
std::vector<std::string> codesOf(const OrderRows& rows) {
  std::vector<std::string> codes;
  for (const auto& row : rows) codes.push_back(orderText(row, "order_code"));
  return codes;
}

// One fixed list run through searchOrders. The cases show three tiers: rows whose patient name
// matches win, else rows whose code matches, else rows whose room matches, and the results of two
// tiers never combine. Row 4 has a numeric name, a null room and a null code, so it appears only
// for the empty text.
TEST(OrderSearch, NameBeforeCodeBeforeRoomNeverMerged) {
  const OrderRows rows = {
      order(1, "ORD-1", {{"patient_name", "José Álvarez"}, {"room", "12B"}}),
      order(2, "JOS-2", {{"patient_name", "Mary Poe"}, {"room", "3"}}),
      order(3, "ORD-3", {{"patient_name", "Mary Poe"}, {"room", "12C"}}),
      order(4, "ORD-4", {{"patient_name", 77}, {"room", nullptr}, {"order_code", nullptr}}),
  };
  struct Case {
    const char* text;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"", {"ORD-1", "JOS-2", "ORD-3", ""}},
      {"jos", {"ORD-1"}},   // a name match hides the code match of row 2
      {"JOSE", {"ORD-1"}},  // capitals and no accent find "José"
      {"alvarez", {"ORD-1"}},
      {"ord-", {"ORD-1", "ORD-3"}},  // no name matches: codes
      {"12", {"ORD-1", "ORD-3"}},    // only rooms match
      {"3", {"ORD-3"}},              // a code match ("ORD-3") comes before the room match ("3")
      {"zzz", {}},
  };
  // SCOPED_TRACE tags any failure with the text searched, since all cases share one test.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("search \"") + c.text + "\"");
    EXPECT_EQ(codesOf(searchOrders(rows, c.text)), c.codes);
  }
}

// Each test gets a fresh OrderScreens, and with it a new harness signed in as technician "7".
class OrderVCSearchTest : public ::testing::Test, protected OrderScreens {};

// On screen the search folds case and accents too ("ZOE" finds "Zoë") and also matches rooms ("7a"
// finds "7A"). The last text shows no row, whether "x" is appended or replaces the text.
TEST_F(OrderVCSearchTest, TypingFiltersTheRowsOnDisplay) {
  auto& list = openOrdersWith(orders({order(1, "ORD-1", {{"patient_name", "Zoë Hart"}}),
                                      order(2, "ORD-2", {{"patient_name", "Ann Lee"}, {"room", "7A"}})}));
  app.type(*list.searchBaar, "ZOE");
  EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"ORD-1"}));
  // Clearing the bar directly needs a settle before the full list returns.
  list.searchBaar->clear();
  app.settle();
  EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"ORD-1", "ORD-2"}));
  app.type(*list.searchBaar, "7a");
  EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"ORD-2"}));
  app.type(*list.searchBaar, "x");
  EXPECT_TRUE(displayedCodes(list).empty());
}

// The refreshed reply is shown whole even though "zoe" stays in the bar, so new rows are not run
// through the leftover text.
TEST_F(OrderVCSearchTest, ARefreshShowsEveryNewRowAndLeavesTheTextInTheBar) {
  auto& list = openOrdersWith(orders({order(1, "ORD-1", {{"patient_name", "Zoë Hart"}}), order(2, "ORD-2")}));
  app.type(*list.searchBaar, "zoe");
  app.pullToRefresh(*list.tblOrderList);
  app.nextRequest("patientsorderrecords").reply(orders({order(1, "ORD-1"), order(2, "ORD-2"), order(3, "ORD-3")}));
  EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"ORD-1", "ORD-2", "ORD-3"}));
  EXPECT_EQ(list.searchBaar->text(), "zoe");
}

// The cancel button appears, animated, once typing starts. Clicking it clears the text, hides the
// button, ends editing and brings back every row.
TEST_F(OrderVCSearchTest, TheCancelButtonShowsEveryRowAndEndsEditing) {
  auto& list = openOrdersWith(orders({order(1, "ORD-1", {{"patient_name", "Zoë Hart"}}), order(2, "ORD-2")}));
  app.type(*list.searchBaar, "zoe");
  EXPECT_TRUE(list.searchBaar->showsCancelButton());
  EXPECT_TRUE(list.searchBaar->lastCancelButtonChangeAnimated());

  ASSERT_TRUE(list.searchBaar->clickCancelButton());
  app.settle();
  EXPECT_EQ(list.searchBaar->text(), "");
  EXPECT_FALSE(list.searchBaar->showsCancelButton());
  EXPECT_FALSE(list.searchBaar->isEditing());
  EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"ORD-1", "ORD-2"}));
}

// Unlike cancel, the search key keeps the filtered rows while it ends editing and hides the cancel
// button.
TEST_F(OrderVCSearchTest, TheSearchKeyEndsEditingAndKeepsTheResult) {
  auto& list = openOrdersWith(orders({order(1, "ORD-1", {{"patient_name", "Zoë Hart"}}), order(2, "ORD-2")}));
  app.type(*list.searchBaar, "zoe");
  ASSERT_TRUE(list.searchBaar->clickSearchButton());
  app.settle();
  EXPECT_FALSE(list.searchBaar->isEditing());
  EXPECT_FALSE(list.searchBaar->showsCancelButton());
  EXPECT_EQ(displayedCodes(list), (std::vector<std::string>{"ORD-1"}));
}

// After a search, a row's buttons belong to the order shown in that row, not to the reply row
// at the same position.
TEST_F(OrderVCSearchTest, TheButtonsOfAFilteredRowActOnTheOrderShownThere) {
  // Orders 3 and 4 share room "R9", so the filter moves them to rows 0 and 1. Row 0's buttons must
  // then use order 3's phone, id and code, not order 1's, which sits at position 0 of the reply.
  auto& list = openOrdersWith(
      orders({order(1, "ORD-1"), order(2, "ORD-2"), order(3, "ORD-3", {{"room", "R9"}, {"patient_phone", "555-0103"}}),
              order(4, "ORD-4", {{"room", "R9"}, {"patient_phone", "555-0104"}})}));
  app.type(*list.searchBaar, "r9");
  ASSERT_EQ(displayedCodes(list), (std::vector<std::string>{"ORD-3", "ORD-4"}));

  app.tap(*orderCellAt(list, 0).btnPhone);
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://555-0103"}));
  app.tap(*orderCellAt(list, 0).btnMsg);
  EXPECT_EQ(conversationOf(app.topController()), (ConversationSeen{"order", "3", "ORD-3"}));
  // Popping back to the list makes it ask for its orders again. The reply answers that request,
  // and "x" then still shows nothing.
  app.navigation()->popViewController(false);
  app.nextRequest("patientsorderrecords").reply(orders({order(1, "ORD-1")}));

  app.type(*list.searchBaar, "x");
  EXPECT_TRUE(displayedCodes(list).empty());
  app.allowUnansweredRequests();  // the message screen's own loads
}

// With "zoe" typed, row 0 is order 2, so the detail and the shared statusChangeTargetId both get
// 2.
TEST_F(OrderVCSearchTest, SelectingAFilteredRowOpensTheOrderShownThere) {
  auto& list = openOrdersWith(orders({order(1, "ORD-1"), order(2, "ORD-2", {{"patient_name", "Zoë Hart"}})}));
  app.type(*list.searchBaar, "zoe");
  auto& detail = selectOrder(list, 0);
  EXPECT_EQ(detail.selected_order, "2");
  EXPECT_EQ(statusChangeTargetId, 2);
  // Answers the detail's pending request.
  app.nextRequest("order_records_details").reply(details("4"));
}

}  // namespace
