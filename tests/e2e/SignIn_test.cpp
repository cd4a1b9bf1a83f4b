// Signing in and the day's dashboard, over the real network against the stand-in server.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "LabServer.h"
#include "dashboard/HomeCell.h"
#include "dashboard/HomeVC.h"
#include "e2e/EndToEnd.h"
#include "kit/foundation/Clock.h"
#include "model/SessionKeys.h"
#include "session/LoginVC.h"

using namespace e2e;

namespace {

// Each logged line is dumped as JSON and followed by a newline, so that one find call searches the
// whole log for the password.
std::string wholeLog(const std::vector<LoggedRequest>& log) {
  std::string text;
  for (const auto& logged : log) text += logged.line.dump() + "\n";
  return text;
}

// What the technician reads on a dashboard row.
struct RowSeen {
  std::string name, distance, address, status;
  // The defaulted equality compares all four fields in order, and the operator<< below lets gtest
  // print each row when the two vectors differ.
  friend bool operator==(const RowSeen&, const RowSeen&) = default;
};

std::ostream& operator<<(std::ostream& os, const RowSeen& row) {
  return os << "{" << row.name << " | " << row.distance << " | " << row.address << " | " << row.status << "}";
}

// Each row is scrolled to the middle before its cell is asked for, so that the table has a
// HomeCell for it; a row without a cell is reported and left out, which makes the vector shorter
// and the comparison fail as well.
std::vector<RowSeen> rowsOnScreen(HomeVC& home) {
  std::vector<RowSeen> rows;
  const int count = home.tblListOrders->numberOfRowsInSection(0);
  for (int row = 0; row < count; ++row) {
    auto path = kit::IndexPath::forRow(row, 0);
    home.tblListOrders->scrollToRowAtIndexPath(path, kit::TableViewScrollPosition::middle, false);
    auto cell = std::dynamic_pointer_cast<HomeCell>(home.tblListOrders->cellForRowAtIndexPath(path));
    if (!cell) {
      ADD_FAILURE() << "row " << row << " shows no cell after scrolling to it";
      continue;
    }
    rows.push_back(
        {cell->lblName->text(), cell->lblMiles->text(), cell->lblAddressText->text(), cell->lblStatuss->text()});
  }
  return rows;
}

// Each Client_Details entry becomes the four texts a row shows, with "" for a missing field; a
// reply without the array gives an empty vector, so a day with no stops matches an empty table.
std::vector<RowSeen> rowsOfReply(const json& reply) {
  std::vector<RowSeen> rows;
  for (const json& row : reply.value("Client_Details", json::array())) {
    rows.push_back({row.value("client_name", ""), row.value("distance", ""), row.value("address", ""),
                    row.value("statusname", "")});
  }
  return rows;
}

}  // namespace

TEST_F(EndToEnd, TheDemoTechnicianSignsInAndTheDashboardComesASecondAfterTheServerAccepts) {
  const auto technicians = demoTechnicians();
  ASSERT_FALSE(technicians.empty());
  const DemoTechnician& dana = technicians.front();

  // The player id is stored before launch so that the sign-in request carries it as its third
  // field.
  app().defaults().setString(SessionKey::playerId, kPlayerId);
  app().launchSignedOut();
  auto& login = app().top<LoginVC>();
  app().type(*login.txtFieldEmail, dana.email);
  app().type(*login.txtFieldPwsd, dana.password);
  app().tap(*login.btnLogin);

  // The accepted reply is handled when the session is stored; the dashboard follows on the clock.
  ASSERT_TRUE(
      waitFor([&] { return app().defaults().stringForKey(SessionKey::loggedin) == "YES"; }, "the accepted sign-in"));
  // The time is taken the moment the session is stored, while LoginVC is still on top, and the
  // dashboard must come at least 0.95 seconds later by the same clock.
  const double acceptedAt = kit::Clock::current().now();
  EXPECT_TRUE(app().topIs<LoginVC>());
  ASSERT_TRUE(waitFor([&] { return app().topIs<HomeVC>(); }, "the dashboard"));
  EXPECT_GE(kit::Clock::current().now() - acceptedAt, 0.95);
  // The dashboard is pushed over the login screen, not put in its place.
  EXPECT_EQ(app().stackNames(), (std::vector<std::string>{"LoginVC", "HomeVC"}));

  EXPECT_TRUE(std::any_of(app().toasts().begin(), app().toasts().end(),
                          [](const auto& toast) { return toast.message == "Login successfully"; }));
  EXPECT_EQ(app().defaults().stringForKey(SessionKey::techUserId), dana.id);
  EXPECT_EQ(app().defaults().stringForKey(SessionKey::userName), dana.firstName + " " + dana.lastName);
  EXPECT_EQ(app().defaults().stringForKey(SessionKey::techContact), dana.phone);
  // A device id must have been stored, whatever its value.
  EXPECT_FALSE(app().defaults().stringForKey(SessionKey::deviceId).value_or("").empty());

  // The server received the three fields in order, the password kept out of its log.
  auto checklogin = waitForLogged("checklogin");
  EXPECT_EQ(checklogin.method(), "POST");
  EXPECT_EQ(checklogin.line.value("content_type", ""), "application/x-www-form-urlencoded");
  EXPECT_EQ(checklogin.fieldNames(), (std::vector<std::string>{"email", "password", "player_id"}));
  EXPECT_EQ(checklogin.field("email"), dana.email);
  // The server's log shows the password as "[redacted]", never as what was typed.
  EXPECT_EQ(checklogin.field("password"), "[redacted]");
  EXPECT_EQ(checklogin.field("player_id"), kPlayerId);
  EXPECT_EQ(checklogin.replyStatus(), "OK");

  // The dashboard shows the technician and fetches the picture the sign-in linked to.
  auto& home = app().top<HomeVC>();
  EXPECT_EQ(home.lblContactName->text(), dana.firstName + " " + dana.lastName);
  EXPECT_EQ(home.lblContactNumber->text(), dana.phone);
  ASSERT_TRUE(waitFor([&] { return home.imgProfile->image() != nullptr; }, "the technician's picture"));
  EXPECT_EQ(home.imgProfile->image()->size(), (kit::Size{160, 160}));
  auto picture = waitForLogged("files");
  EXPECT_EQ(picture.method(), "GET");
  EXPECT_EQ(picture.line.value("path", ""), "/files/tech-" + dana.id + ".jpg");
  EXPECT_EQ(picture.line.value("http_status", 0), 200);

  // Neither the server's log nor the console ever holds the password.
  EXPECT_EQ(wholeLog(serverLog()).find(dana.password), std::string::npos);
  for (const auto& line : app().consoleLines()) EXPECT_EQ(line.find(dana.password), std::string::npos) << line;
}

TEST_F(EndToEnd, AWrongPasswordIsRefusedByTheServerAndTheTechnicianStaysOnTheLoginScreen) {
  const auto technicians = demoTechnicians();
  ASSERT_FALSE(technicians.empty());
  app().launchSignedOut();
  auto& login = app().top<LoginVC>();
  app().type(*login.txtFieldEmail, technicians.front().email);
  // Appending "x" to the demo password makes it wrong while the email stays valid.
  app().type(*login.txtFieldPwsd, technicians.front().password + "x");
  app().tap(*login.btnLogin);

  ASSERT_TRUE(waitFor(
      [&] {
        // The wait holds until the last toast is the refusal and the overlay has stopped, so the
        // checks below run after the reply has been handled.
        return !app().toasts().empty() && app().toasts().back().message == "Invalid email or password" &&
               !app().overlayRunning();
      },
      "the refusal"));
  EXPECT_EQ(waitForLogged("checklogin").replyStatus(), "FAIL");
  // Nothing was stored, and so no dashboard is on its way.
  EXPECT_FALSE(app().defaults().objectForKey(SessionKey::loggedin));
  EXPECT_FALSE(app().defaults().objectForKey(SessionKey::techUserId));
  EXPECT_EQ(app().stackNames(), std::vector<std::string>{"LoginVC"});
}

// ---- The dashboard of each demo technician

struct DashboardCase {
  // technician is an index into demoTechnicians(), stops is the number of Client_Details rows
  // expected, and the two flags give whether the End Shift button shows and whether the location
  // label reads "Private".
  size_t technician;  // index in the demo data
  size_t stops;
  bool endShiftShown;
  bool locationPrivate;
};

// gtest prints each case with this operator when a parameterized test fails.
std::ostream& operator<<(std::ostream& os, const DashboardCase& c) {
  return os << "technician " << c.technician << " with " << c.stops << " stops";
}

class DashboardEndToEnd : public EndToEnd, public ::testing::WithParamInterface<DashboardCase> {};

TEST_P(DashboardEndToEnd, TheDashboardShowsTheDayAsTheServerHoldsIt) {
  const auto technicians = demoTechnicians();
  // The index must lie inside the demo data before it is used.
  ASSERT_GT(technicians.size(), GetParam().technician);
  const DemoTechnician& tech = technicians[GetParam().technician];
  auto& home = signInToDashboard(tech);

  auto request = waitForLogged("dashboardorders");
  // The dashboard request carries tech_id as its only field.
  EXPECT_EQ(request.fieldNames(), std::vector<std::string>{"tech_id"});
  EXPECT_EQ(request.field("tech_id"), tech.id);
  EXPECT_EQ(request.replyStatus(), "OK");

  // The same question asked beside the application: the screen shows what the server holds.
  json day = askServer("dashboardorders", {{"tech_id", tech.id}});
  ASSERT_EQ(day.value("status", ""), "OK") << day.dump();
  ASSERT_EQ(day["Client_Details"].size(), GetParam().stops);
  // The screen is compared with a second reply to the same question, row by row and field by
  // field.
  EXPECT_EQ(rowsOnScreen(home), rowsOfReply(day));
  EXPECT_EQ(home.lblStops->text(), std::to_string(GetParam().stops) + " Stops");
  // A missing total falls back to -1, so the label would read "-1 Orders" and fail the check.
  EXPECT_EQ(home.lblOrders->text(), std::to_string(day.value("total_orders", -1)) + " Orders");
  EXPECT_EQ(home.lblPatients->text(), std::to_string(day.value("total_patients", -1)) + " Patients");
  EXPECT_EQ(home.lblDate->text(), day.value("todaydate", "?"));
  EXPECT_EQ(home.noDataFound->text(), "");
  EXPECT_EQ(home.btnEndShift->isHidden(), !GetParam().endShiftShown);
  EXPECT_EQ(home.lblLocation->text() == "Private", GetParam().locationPrivate);
}

// The cases cover a full day with the shift on, two stops with it off, and an empty day with a
// private location; the lambda names them Technician0, Technician1 and Technician2 after their
// index.
INSTANTIATE_TEST_SUITE_P(DemoTechnicians, DashboardEndToEnd,
                         ::testing::Values(DashboardCase{0, 9, true, false},   // the full day, shift on
                                           DashboardCase{1, 2, false, false},  // two stops, shift off
                                           DashboardCase{2, 0, false, true}),  // no stops, location private
                         [](const auto& test) { return "Technician" + std::to_string(test.param.technician); });
