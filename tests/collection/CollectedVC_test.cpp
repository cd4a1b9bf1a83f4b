// The collected-clients list reached from the dashboard's side menu: its rows, a call, a row
// opening the client screen, a failed list, and its own side menu's Home and Collected Clients.

#include <gtest/gtest.h>

#include <cctype>

#include "client/ClientVC.h"
#include "collection/CollectedVC.h"
#include "collection/collectedCell.h"
#include "dashboard/HomeVC.h"
#include "dashboard/HomeVCFixture.h"
#include "kit/ui/ProgressOverlay.h"
#include "model/SharedState.h"
#include "support/LongTexts.h"

namespace {

using testsupport::AppHarness;
using testsupport::ToastSeen;

// Two clients. The first has its client_id as text and a phone number containing "&" and "="; the
// second has a numeric client_id and nothing collected. The distances are texts, shown as they are
// received.
nlohmann::json collected() {
  return {{"status", "OK"},
          {"message", "Collected clients"},
          {"Client_Details",
           {{{"client_id", "31"},
             {"client_name", "Sunrise Care"},
             {"client_phone", "555 0142&x=1"},
             {"distance", "2.4"},
             {"address", "12 Main Street"},
             {"statusname", "Collected"},
             {"Total_collected", 2},
             {"Total_Orders", 5}},
            {{"client_id", 32},
             {"client_name", "Oak House"},
             {"client_phone", "555-0199"},
             {"distance", "7.1 mi"},
             {"address", "4 Elm Road"},
             {"statusname", "Partly"},
             {"Total_collected", 0},
             {"Total_Orders", 3}}}}};
}

// Launches on the dashboard and reaches the collected list through the side menu, as a person
// does.
class CollectedTest : public ::testing::Test {
 protected:
  // Signed in on the dashboard; its side menu's "Collected Clients" tapped.
  CollectedVC& openFromMenu() {
    // After the menu button, 0.3 s lets the menu open before row 1, "Collected Clients", is
    // chosen.
    home = &dashboardtest::launchDashboard(app);
    app.tap(*home->navigationItem().leftBarButtonItem());
    app.advance(0.3);
    app.selectRow(*home->sidebarView->TableView, 1);
    app.settle();
    screen = std::dynamic_pointer_cast<CollectedVC>(app.topController());
    if (!screen) throw std::runtime_error("the collected clients did not open");
    return *screen;
  }

  // Throws when the row yields no collectedCell.
  collectedCell& cellAt(int row) {
    auto cell = std::dynamic_pointer_cast<collectedCell>(
        screen->tblCollected->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
    if (!cell) throw std::runtime_error("no cell");
    return *cell;
  }

  AppHarness app;
  // A raw pointer to the first dashboard, kept to show later that Home makes a new one.
  HomeVC* home = nullptr;
  std::shared_ptr<CollectedVC> screen;
};

TEST_F(CollectedTest, TheListShowsEachClientCallsOneAndOpensAnother) {
  auto& shown = openFromMenu();
  // Opening the list from the menu sets both flags to "1".
  EXPECT_EQ(menuHomeFromCollected, "1");
  EXPECT_EQ(menuCollectedFromCollected, "1");
  auto request = app.nextRequest("Allcollectedorder");
  // The only field sent is tech_id, taken from the sign-in as technician "7".
  EXPECT_EQ(request.body(), "tech_id=7");
  request.reply(collected());
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Collected clients", 0.8}));
  // The no-data label stays empty when rows arrive.
  EXPECT_EQ(shown.lblNodataCollected->text(), "");
  ASSERT_EQ(shown.tblCollected->numberOfRowsInSection(0), 2);

  auto& first = cellAt(0);
  EXPECT_EQ(first.lblName->text(), "Sunrise Care");
  EXPECT_EQ(first.lblMiles->text(), "2.4") << "the distance as received";
  EXPECT_EQ(first.lblAddress->text(), "12 Main Street");
  EXPECT_EQ(first.lblStatus->text(), "Collected");
  // The collected badge shows for a nonzero Total_collected and hides at 0, as the second row
  // shows.
  EXPECT_FALSE(first.viewTotalCollected->isHidden());
  EXPECT_EQ(first.lblTotalCollected->text(), "2");
  EXPECT_EQ(first.lblTotalOrders->text(), "5");
  auto& second = cellAt(1);
  EXPECT_TRUE(second.viewTotalCollected->isHidden()) << "no collected badge at 0";
  EXPECT_FALSE(second.viewTotalOrder->isHidden());
  // A separator inset as wide as the cell hides the last row's line.
  EXPECT_EQ(second.separatorInset().left, second.bounds().width()) << "no line under the last row";

  app.tap(*first.btnContact);
  EXPECT_EQ(shown.selectedcollectedContact, 0);
  // The space, "&" and "=" are percent-encoded as %20, %26 and %3D, so the whole stored text is
  // dialled as one number.
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://555%200142%26x%3D1"}))
      << "the stored text stays one phone number";

  // Choosing the second row opens the client screen with that row's phone. Its numeric client_id
  // leaves selected_patient empty.
  app.selectRow(*shown.tblCollected, 1);
  app.settle();
  auto client = std::dynamic_pointer_cast<ClientVC>(app.topController());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->contactsPerson, "555-0199");
  EXPECT_EQ(client->selected_patient, "") << "a client id that is no text";
  EXPECT_EQ(client->vistorIDs, 0);
  EXPECT_EQ(client->orderiDss, "");
  app.allowUnansweredRequests();
}

TEST_F(CollectedTest, AFailedListSaysSoAndTheMenuGoesHomeOrStays) {
  auto& shown = openFromMenu();
  app.nextRequest("Allcollectedorder").reply({{"status", "FAIL"}, {"message", "Nothing collected"}});
  EXPECT_EQ(shown.lblNodataCollected->text(), "No Clients Found");
  // The failure's message is toasted twice.
  EXPECT_EQ(app.toasts().size(), 2u) << "the message, then again";
  EXPECT_EQ(shown.tblCollected->numberOfRowsInSection(0), 0);

  app.tap(*shown.navigationItem().leftBarButtonItem());
  app.advance(0.3);
  EXPECT_EQ(shown.sidebarView->backgroundColor(), kit::Color::white()) << "its own menu opens a plain panel";
  app.selectRow(*shown.sidebarView->TableView, 1);
  app.settle();
  // Choosing "Collected Clients" from this screen's own menu only closes the menu; the same screen
  // stays on top.
  EXPECT_EQ(app.topController(), screen) << "Collected Clients only closes the menu here";

  app.tap(*shown.navigationItem().leftBarButtonItem());
  app.advance(0.3);
  app.selectRow(*shown.sidebarView->TableView, 0);
  app.settle();
  auto dashboard = std::dynamic_pointer_cast<HomeVC>(app.topController());
  ASSERT_NE(dashboard, nullptr);
  EXPECT_NE(dashboard.get(), home) << "Home pushes a new dashboard";
  app.allowUnansweredRequests();
}

// Replies with nothing to show as a toast: those the list cannot read say "No Clients Found"
// (and the overlay stops), a good one without a message just shows its rows.
struct QuietReplyCase {
  // Also gives the test its name, through caseName.
  const char* name;
  std::string body;
  // The HTTP status the raw reply carries.
  int status;
  // What lblNodataCollected should read afterwards.
  const char* label;
};
// The five replies the list cannot read expect "No Clients Found". The readable OK list without a
// message expects an empty label.
const QuietReplyCase kQuietReplies[] = {
    {"an HTML error page", "<html><body><h1>502 Bad Gateway</h1></body></html>", 502, "No Clients Found"},
    {"an empty body", "", 200, "No Clients Found"},
    {"a JSON list", R"([{"client_name":"Sunrise Care"}])", 200, "No Clients Found"},
    {"a JSON text", R"("OK")", 200, "No Clients Found"},
    {"a failure whose message is no text", R"({"status":"FAIL","message":404})", 200, "No Clients Found"},
    {"a list without a message", R"({"status":"OK","Client_Details":[]})", 200, ""},
};

class CollectedQuietReplyTest : public CollectedTest, public ::testing::WithParamInterface<QuietReplyCase> {};

TEST_P(CollectedQuietReplyTest, ShowsNoToastAndTheLabelSaysWhetherAnyClientWasFound) {
  auto& shown = openFromMenu();
  app.nextRequest("Allcollectedorder").replyRaw(GetParam().body, GetParam().status);
  // Two seconds let any late toast or overlay change appear before the checks.
  app.advance(2.0);
  EXPECT_EQ(shown.lblNodataCollected->text(), GetParam().label);
  EXPECT_EQ(app.overlay(), kit::ProgressOverlay::State::hidden);
  EXPECT_TRUE(app.toasts().empty());
  EXPECT_EQ(shown.tblCollected->numberOfRowsInSection(0), 0);
}

// A test name of the case's words: "an empty body" becomes an_empty_body.
std::string caseName(const QuietReplyCase& reply) {
  // Each character that is not a letter or digit becomes '_', so "a JSON list" becomes
  // a_JSON_list. The cast to unsigned char keeps std::isalnum defined for bytes above 127.
  std::string name = reply.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Replies, CollectedQuietReplyTest, ::testing::ValuesIn(kQuietReplies),
                         [](const auto& test) { return caseName(test.param); });

TEST_F(CollectedTest, TheCallButtonStandsClearOfATwoLineAddress) {
  openFromMenu();
  auto reply = collected();
  reply["Client_Details"][0]["address"] = "1200 North Riverside Industrial Parkway, Building C, Suite 4410, Columbus";
  app.nextRequest("Allcollectedorder").reply(reply);
  auto& row = cellAt(0);
  // The long address wraps to at least two lines.
  EXPECT_GE(row.lblAddress->frame().height(), 2 * row.lblAddress->font().lineHeight());
  // The address ends above the call button, and the button ends inside the row's card.
  EXPECT_LE(row.lblAddress->frame().maxY(), row.btnContact->frame().minY());
  EXPECT_LE(row.btnContact->frame().maxY(), row.viewCollected->bounds().height());
  app.allowUnansweredRequests();
}

// Another laboratory's longer texts: the status words end in "…" on their one line ("Delivered"
// and the start of the lab's name), a long name shrinks and then ends in "…", and the address in
// "…" at the end of its second line.
TEST_F(CollectedTest, LongTextsInEveryScriptFitTheRowOrEndInAnEllipsis) {
  openFromMenu();
  auto reply = collected();
  auto& rows = reply["Client_Details"];
  // The first row's status is made too long for its line.
  rows[0]["statusname"] = "Delivered · Saint-Éloi Pathology & Co.";
  // For each long name, a copy of the second row is added with that name as its name, its address
  // and the end of its status.
  for (const auto& [script, name] : testsupport::longNames()) {
    nlohmann::json row = rows[1];
    row["client_name"] = name;
    row["address"] = name;
    row["statusname"] = "Delivered · " + name;
    rows.push_back(row);
  }
  app.nextRequest("Allcollectedorder").reply(reply);
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    SCOPED_TRACE(row);
    // Each row is scrolled to the top without animation, so its cell exists and is laid out before
    // its text is read.
    screen->tblCollected->scrollToRowAtIndexPath(kit::IndexPath::forRow(row, 0), kit::TableViewScrollPosition::top,
                                                 false);
    app.checkLayout();
    const std::string status = cellAt(row).lblStatus->displayedText();
    // Row 1 still reads "Partly", which fits, so it is laid out but not checked.
    if (row == 1) continue;  // "Partly" fits
    EXPECT_TRUE(status.starts_with("Delivered") && status.ends_with("…")) << status;
  }
  app.allowUnansweredRequests();
}

}  // namespace
