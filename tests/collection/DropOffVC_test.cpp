// The drop-off pop-up over each of its openers: the laboratory wheel, what it sends, the
// opener's reload once the laboratory has the specimens, and its closing.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/AppDelegate.h"
#include "client/ClientVC.h"
#include "collection/ClientPopUpFixture.h"
#include "collection/DropOffVC.h"
#include "dashboard/HomeVCFixture.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/DatePicker.h"
#include "model/SharedState.h"
#include "support/AppHarness.h"
#include "support/LayoutCheck.h"

namespace {

using testsupport::AppHarness;
using testsupport::ToastSeen;

// 2026-03-05 14:30:00 UTC.
constexpr double kNow = 1'772'721'000.0;
// The draw date picked in the client test; its day is sent with the time field's unchanged text.
const kit::Date kFirstOfMarch(1'772'323'200.0);  // 2026-03-01 00:00:00

// Two laboratories in wheel order: entry 0 is North Lab with id 4, and entry 1 is River Lab with
// id 9.
nlohmann::json laboratories() {
  return {{"status", "OK"},
          {"message", "Laboratories"},
          {"laboratorieslist",
           {{{"laboratory_id", 4}, {"laboratory_name", "North Lab"}},
            {{"laboratory_id", 9}, {"laboratory_name", "River Lab"}}}}};
}

class DropOffTest : public ::testing::Test {
 protected:
  // Moves the harness clock forward to an absolute time by advancing the difference from now. It
  // then sets the delegate's coordinates, which every delivertolab body carries as latitude and
  // longitude.
  void at(double when) {
    app.advance(when - kit::Date::now().timeIntervalSince1970());
    app.delegate().Lat = "39.9612";
    app.delegate().Long = "-83.0198";
  }

  // The dashboard with a collected stop of client "2", visit 4242; its drop-off opened.
  DropOffVC& fromDashboard() {
    // Launches the dashboard with one stop for client "2" whose visit_client_id is 4242; both
    // values come back in the drop-off body.
    home = &dashboardtest::launchDashboard(
        app, dashboardtest::dashboard({dashboardtest::stop("2", "5", {{"visit_client_id", 4242}})}));
    at(kNow);
    app.tap(*dashboardtest::cellAt(*home, 0).btnDropOFF);
    return popUpOver(*home);
  }

  DropOffVC& popUpOver(kit::ViewController& opener) {
    // The pop-up is found as the opener's last child controller. The helper throws rather than
    // return null, so a test that expects a pop-up fails at once.
    popup = opener.children().empty() ? nullptr : std::dynamic_pointer_cast<DropOffVC>(opener.children().back());
    if (!popup) throw std::runtime_error("no drop-off pop-up");
    return *popup;
  }

  // The laboratory wheel is the first subview of the alert's content controller view. Null means
  // no alert, or an alert without that content.
  std::shared_ptr<kit::PickerView> wheel() {
    auto alert = app.alert();
    if (!alert || !alert->contentViewController()) return nullptr;
    const auto& parts = alert->contentViewController()->view()->subviews();
    return parts.empty() ? nullptr : std::dynamic_pointer_cast<kit::PickerView>(parts.front());
  }

  // Entry 0 taps Done on the untouched wheel, which takes the first laboratory; higher entries
  // turn the wheel first.
  void chooseLaboratory(int entry) {
    app.tap(*popup->btnSelectLaboratory);
    auto turned = wheel();
    ASSERT_TRUE(turned);
    if (entry > 0) app.turnPicker(*turned, entry);
    app.tapAlertAction("Done");
  }

  // Declared before the harness, so it is constructed first and destroyed last.
  collectiontest::PosixUtcDates dates_;
  AppHarness app;
  HomeVC* home = nullptr;
  std::shared_ptr<DropOffVC> popup;
};

TEST_F(DropOffTest, FromTheDashboardItDeliversTheStopsVisitAndTheDashboardReloads) {
  auto& shown = fromDashboard();
  EXPECT_EQ(shown.view()->frame(), home->view()->frame());
  app.nextRequest("laboratorieslist").reply(laboratories());
  // The laboratory list is requested with an empty body.
  EXPECT_EQ(app.requests("laboratorieslist").front().body(), "");
  EXPECT_EQ(shown.txtFieldDate->text(), "2026-03-05");
  EXPECT_EQ(shown.txtFieldTime->text(), "14:30:00");

  // Only the first failing check speaks.
  shown.txtFieldDate->setText("");
  shown.txtFieldTime->setText("");
  app.tap(*shown.viewChangeOrderStatus);
  // All three fields are empty, yet only the laboratory toast appears; the checks stop at the
  // first that fails.
  EXPECT_EQ(app.toasts(), (std::vector<ToastSeen>{{"please enter laboratory name", 0.8}}));

  chooseLaboratory(0);  // the untouched wheel: the first laboratory
  EXPECT_EQ(shown.txtFieldSelectLaboratory->text(), "North Lab");
  EXPECT_EQ(shown.laboratory_id, 4);
  app.tap(*shown.btnSelectLaboratory);
  app.tapAlertAction("Cancel");
  EXPECT_EQ(shown.laboratory_id, 4) << "Cancel changes nothing";
  chooseLaboratory(1);
  EXPECT_EQ(shown.txtFieldSelectLaboratory->text(), "River Lab");
  app.tap(*shown.viewChangeOrderStatus);
  EXPECT_EQ(app.lastToast(), (ToastSeen{"please enter date", 0.8}));
  app.openWheel(*shown.txtFieldDate);
  app.tapWheelDone(*shown.txtFieldDate);
  app.tap(*shown.viewChangeOrderStatus);
  EXPECT_EQ(app.lastToast(), (ToastSeen{"please enter time", 0.8}));
  app.openWheel(*shown.txtFieldTime);
  app.tapWheelDone(*shown.txtFieldTime);
  // No delivertolab request goes out until laboratory, date and time have all passed.
  EXPECT_TRUE(app.requests("delivertolab").empty());

  app.tap(*shown.viewChangeOrderStatus);
  auto sent = app.nextRequest("delivertolab");
  EXPECT_EQ(sent.fieldNames(),
            (std::vector<std::string>{"tech_id", "orderids", "laboratory_id", "drop_date", "signin_no", "notes",
                                      "latitude", "longitude", "client_id", "visit_client_id"}));
  // The body is form-encoded in a fixed field order, with a space as "+" and a colon as %3A. The
  // dashboard gives no order ids, so orderids is empty. The unused Notes placeholder goes out as
  // empty notes.
  EXPECT_EQ(sent.body(),
            "tech_id=7&orderids=&laboratory_id=9&drop_date=2026-03-05+14%3A30%3A00&signin_no=&notes=&"
            "latitude=39.9612&longitude=-83.0198&client_id=2&visit_client_id=4242");
  // The fixture's strong reference is dropped, so the expiry check shows that the dashboard itself
  // released the closed pop-up.
  std::weak_ptr<DropOffVC> gone = popup;
  popup.reset();
  sent.reply({{"status", "OK"}, {"message", "Delivered"}});
  // After a successful drop-off the dashboard reloads its orders; that reload is answered with an
  // empty list.
  app.nextRequest("dashboardorders").reply(dashboardtest::dashboard(nlohmann::json::array()));
  app.advance(0.25);
  EXPECT_TRUE(home->children().empty()) << "the closed pop-up leaves the dashboard";
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(app.topController().get(), home) << "the technician is back on the dashboard";
}

class DropOffFromClientTest : public collectiontest::ClientPopUpTest {};

TEST_F(DropOffFromClientTest, ItDeliversThePatientsOrdersKeepsAFailureAndTheClientScreenReloads) {
  // Opened from a patient row on the client screen, the pop-up carries that patient's orders, an
  // empty client_id and visit_client_id 0.
  auto popup = openFromStrip<DropOffVC>(clienttest::patientRow({{"status", "5"}}), "Drop Off");
  auto& shown = *popup;
  app.nextRequest("laboratorieslist").reply(laboratories());
  app.tap(*shown.btnSelectLaboratory);
  app.tapAlertAction("Done");
  app.openWheel(*shown.txtFieldDate);
  app.pickDate(*std::dynamic_pointer_cast<kit::DatePicker>(shown.txtFieldDate->inputView()), kFirstOfMarch);
  app.tapWheelDone(*shown.txtFieldDate);
  // The date field shows day-month-year, but the body below sends year-month-day joined with the
  // time field's text.
  EXPECT_EQ(shown.txtFieldDate->text(), "01-03-2026") << "the field shows the picked day its own way";
  app.type(*shown.txtFieldSignInNumber, "S-17");
  app.type(*shown.txtView, "cooler 2");

  app.tap(*shown.viewChangeOrderStatus);
  auto first = app.nextRequest("delivertolab");
  EXPECT_EQ(first.body(),
            "tech_id=7&orderids=501%2C502&laboratory_id=4&drop_date=2026-03-01+14%3A30%3A00&signin_no=S-17&"
            "notes=cooler+2&latitude=39.9612&longitude=-83.0198&client_id=&visit_client_id=0");
  first.reply({{"status", "FAIL"}, {"message", "No"}});
  // A FAIL reply shows a fixed toast and ignores the server's message.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Something Went Wrong!", 0.8}));
  EXPECT_EQ(client->children().back(), popup) << "a failure keeps the pop-up and what was entered";
  // Only the client screen's first load has asked for patientslist; a failure does not reload it.
  EXPECT_TRUE(app.requests("patientslist").size() == 1);

  app.tap(*shown.viewChangeOrderStatus);
  auto second = app.nextRequest("delivertolab");
  EXPECT_EQ(second.body(), first.body());
  second.reply({{"status", "OK"}});
  app.nextRequest("patientslist").reply(clienttest::patientsReply({clienttest::patientRow()}));
  app.advance(0.25);
  EXPECT_TRUE(client->children().empty());
}

TEST_F(DropOffTest, WithoutLaboratoriesTheWheelIsEmptyAndCancelLeavesWithoutSending) {
  auto& shown = fromDashboard();
  app.tap(*shown.btnSelectLaboratory);  // before the list has come
  // The wheel is built when it opens. The list arrives while it is up and does not refill it, so
  // Done then finds no row and sets neither text nor id.
  EXPECT_EQ(wheel()->numberOfRowsInComponent(0), 0);
  EXPECT_EQ(app.alert()->contentViewController()->preferredContentSize(), (kit::Size{320, 280}))
      << "the laboratory wheel's alert is as wide as the dashboard's";
  EXPECT_EQ(wheel()->frame(), (kit::Rect{0, 0, 280, 280}));
  app.nextRequest("laboratorieslist").reply(laboratories());
  app.tapAlertAction("Done");
  EXPECT_EQ(shown.txtFieldSelectLaboratory->text(), "") << "the wheel was drawn empty";
  EXPECT_EQ(shown.laboratory_id, 0);

  app.tap(*shown.viewCancel);
  app.advance(0.25);
  EXPECT_TRUE(home->children().empty());
  EXPECT_TRUE(app.requests("delivertolab").empty());
  // The one dashboardorders request is the launch load; Cancel adds none.
  EXPECT_TRUE(app.requests("dashboardorders").size() == 1) << "nothing asks the dashboard to reload";
}

// A laboratory whose name runs right to left and is longer than the field shows as a label of
// it would: its start closed with "…" where its reading ends, against the field's right edge.
TEST_F(DropOffTest, ALongRightToLeftLaboratoryShowsItsStartFromTheRightCutAtItsTail) {
  const std::string name = "مختبر الشفاء للتحاليل الطبية – فرع مدينة الملك عبد العزيز الشمالي";
  auto& shown = fromDashboard();
  nlohmann::json list = laboratories();
  list["laboratorieslist"].push_back({{"laboratory_id", 12}, {"laboratory_name", name}});
  app.nextRequest("laboratorieslist").reply(list);
  // Entry 2 is the appended laboratory, after the two from laboratories().
  chooseLaboratory(2);
  const kit::TextField& field = *shown.txtFieldSelectLaboratory;
  EXPECT_EQ(field.text(), name);
  EXPECT_EQ(field.writingDirection(), kit::WritingDirection::rightToLeft);
  EXPECT_EQ(field.resolvedTextAlignment(), kit::TextAlignment::right);
  // The shown text is a prefix of the name followed by an ellipsis. The ellipsis is removed by its
  // byte length, since "…" is more than one byte in a std::string.
  const std::string cut = field.displayedText();
  ASSERT_TRUE(cut.ends_with("…")) << cut;
  EXPECT_TRUE(name.starts_with(cut.substr(0, cut.size() - std::string("…").size()))) << cut;
  EXPECT_TRUE(testsupport::checkLayout(app.window()));
  EXPECT_EQ(shown.laboratory_id, 12);
}

TEST_F(DropOffTest, TheNotesTakeAnyLengthAndShowNotesAgainOnceEmptied) {
  auto& shown = fromDashboard();
  app.nextRequest("laboratorieslist").reply(laboratories());
  chooseLaboratory(0);
  kit::TextView& notes = *shown.txtView;
  EXPECT_EQ(notes.text(), "Notes");
  EXPECT_EQ(notes.textColor(), kit::Color::lightGray());
  const std::string longNote(250, 'n');
  // The 250 characters go in whole and are sent whole; typed text turns black.
  app.type(notes, longNote);
  EXPECT_EQ(notes.text(), longNote) << "no limit on the notes";
  EXPECT_EQ(notes.textColor(), kit::Color::black());
  app.tap(*shown.viewChangeOrderStatus);
  auto sent = app.nextRequest("delivertolab");
  EXPECT_EQ(sent.field("notes"), longNote);
  sent.reply({{"status", "FAIL"}});

  // Deletes one character at a time until the view is empty or deleteBackward reports it could not
  // delete.
  while (!notes.text().empty() && notes.deleteBackward()) {
  }
  // The placeholder comes back only when editing ends on an empty view.
  app.dismissKeyboard();
  EXPECT_EQ(notes.text(), "Notes") << "the placeholder is back";
  EXPECT_EQ(notes.textColor(), kit::Color::lightGray());
  app.tap(*shown.viewChangeOrderStatus);
  // The placeholder text is sent as an empty note.
  EXPECT_EQ(app.nextRequest("delivertolab").field("notes"), "") << "a placeholder is no note";
  app.type(notes, "Cold");
  EXPECT_EQ(notes.text(), "Cold") << "editing clears the placeholder again";
  app.allowUnansweredRequests();
}

TEST_F(DropOffTest, AListFailureSaysSoAndOfflineNothingIsSent) {
  auto& shown = fromDashboard();
  app.nextRequest("laboratorieslist").reply({{"status", "FAIL"}, {"message", "none"}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"No Laboratory found", 0.8}));
  // Blank text counts as a chosen laboratory, so the check reaches the connection test.
  shown.txtFieldSelectLaboratory->setText("  ");  // blanks pass the check
  app.setOnline(false);
  app.tap(*shown.viewChangeOrderStatus);
  EXPECT_TRUE(app.alert()) << "the no-connection alert";
  EXPECT_TRUE(app.requests("delivertolab").empty());
  // Offline, the pop-up stays open as the dashboard's last child.
  EXPECT_EQ(home->children().back(), popup);
}

}  // namespace
