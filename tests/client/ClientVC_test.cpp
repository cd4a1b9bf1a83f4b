// The client screen's list: loading, the rows, search and sort, the empty and failed states,
// pull to refresh, and opening a patient's orders.

#include <gtest/gtest.h>

#include "ClientVCFixture.h"
#include "dashboard/HomeVC.h"
#include "kit/foundation/NotificationCenter.h"
#include "model/NotificationNames.h"
#include "model/StatusPalette.h"

namespace clienttest {
namespace {

TEST_F(ClientVCTest, LoadsItsPatientsWhenShown) {
  open("31");
  auto request = app.nextRequest("patientslist");
  // The list request carries the tech id from the defaults and the client id given to open, and
  // the overlay runs until the reply arrives.
  EXPECT_EQ(request.fields(), (kit::FormFields{{"tech_id", "7"}, {"client_id", "31"}}));
  EXPECT_TRUE(app.overlayRunning());
  // Totals of 3 and 1 are shown as the reply gives them, not counted from its two rows.
  request.reply(patientsReply({patientRow(), patientRow({{"patient_name", "Ben Ode"}})}, 3, 1));

  EXPECT_EQ(client->lblPatientName->text(), "Sunrise Care");
  EXPECT_EQ(client->lblPatientCount->text(), "3");
  EXPECT_EQ(client->lblTotalCollectedCount->text(), "1");
  EXPECT_EQ(client->lblNoClientFound->text(), "");
  EXPECT_FALSE(client->tblClientList->isHidden());
  EXPECT_EQ(client->tblClientList->numberOfRowsInSection(0), 2);
  EXPECT_EQ(patientNames(), (std::vector<std::string>{"Ana Lopez", "Ben Ode"}));
  EXPECT_EQ(client->orderiDss, "501") << "the first order of the first row";
  EXPECT_FALSE(app.lastToast().has_value()) << "the list's message is not shown";
  EXPECT_FALSE(app.overlayRunning());
}

// The client's name fills the header: whole at its size, shrunk while it stays readable (down to
// 9 points of the 18), and past that cut at its tail with "…".
TEST_F(ClientVCTest, TheHeadersNameShrinksNoFurtherThanItReadsThenEndsInAnEllipsis) {
  // Four names of growing length, two of them with accented letters or Arabic script, check each
  // branch of the header's fitting.
  const struct {
    const char* name;
    bool shrinks;
    bool cut;
  } cases[] = {
      {"Sunrise Care", false, false},
      {"Riverside Manor Nursing Center North", true, false},
      {"Résidence Médicalisée Saint-Éloi & Sœurs Hospitalières de Clermont-Ferrand", true, true},
      {"مختبر الشفاء للتحاليل الطبية — فرع مدينة الملك عبدالله الطبية", true, true},
  };
  open();
  // An empty first reply lets each case send its own request through PatientListReCall.
  app.nextRequest("patientslist").reply(patientsReply({}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = patientsReply({patientRow()});
    reply["client_name"] = c.name;
    client->PatientListReCall();
    app.nextRequest("patientslist").reply(reply);
    app.checkLayout();
    const kit::Label& header = *client->lblPatientName;
    const double size = header.displayFont().pointSize;
    // A name that fits stays at 18 points. A shrunk one lies strictly between 9 and 18, and a cut
    // one sits at exactly 9.
    if (!c.shrinks) {
      EXPECT_EQ(size, 18);
    } else if (!c.cut) {
      EXPECT_TRUE(size > 9 && size < 18) << size;
    } else {
      EXPECT_EQ(size, 9);
    }
    const std::string shown = header.displayedText();
    EXPECT_EQ(shown.ends_with("…"), c.cut) << shown;
    // substr counts bytes, not characters. The check is byte-wise, so it holds even when the tenth
    // byte falls inside a multi-byte letter.
    EXPECT_TRUE(shown.starts_with(std::string(c.name).substr(0, 10))) << shown;
  }
}

TEST_F(ClientVCTest, ANoClientStopLoadsNothing) {
  // An empty client id sends no request and leaves the table empty.
  open("");
  EXPECT_TRUE(app.requests().empty());
  EXPECT_EQ(client->tblClientList->numberOfRowsInSection(0), 0);
}

// On every appearance and on each of the five notifications, a fresh request; never on others.
TEST_F(ClientVCTest, ReloadsOnAppearanceAndOnItsNotifications) {
  openWith({patientRow()});
  // Pushing and popping another screen makes the client screen appear again, which sends the
  // second request.
  auto pushed = kit::ViewController::make();
  app.navigation()->pushViewController(pushed, false);
  app.navigation()->popViewController(false);
  app.settle();
  app.nextRequest("patientslist").reply(patientsReply({patientRow()}));

  // Each of these five notifications sends one request with the same body, and each is answered
  // before the next.
  for (const char* name : {NotificationName::patientOrderCollected, NotificationName::patientListReCall,
                           NotificationName::patientOrderRejectedCheckBox, NotificationName::patientOrderRejected,
                           NotificationName::patientListReCalled}) {
    SCOPED_TRACE(name);
    kit::NotificationCenter::defaultCenter().post(name, std::any{});
    app.settle();
    auto request = app.nextRequest("patientslist");
    EXPECT_EQ(request.body(), "tech_id=7&client_id=31");
    request.reply(patientsReply({patientRow()}));
  }
  // None of these four is followed by a request.
  for (const char* name : {NotificationName::orderCollected, NotificationName::rejectOrder,
                           NotificationName::dropOffReCall, NotificationName::pickerNotifiedCancel}) {
    kit::NotificationCenter::defaultCenter().post(name, std::any{});
  }
  app.settle();
  // Seven is the first load, plus the reappearance, plus the five notifications.
  EXPECT_EQ(app.requests("patientslist").size(), 7u);
}

TEST_F(ClientVCTest, AClosedScreenHearsNoMoreNotifications) {
  openWith({patientRow()});
  // After the pop and the release of the test's reference, a posted reload notification leaves the
  // count at the first request.
  app.navigation()->popViewController(false);
  client.reset();
  app.settle();
  kit::NotificationCenter::defaultCenter().post(NotificationName::patientListReCall, std::any{});
  app.settle();
  EXPECT_EQ(app.requests("patientslist").size(), 1u);
}

TEST_F(ClientVCTest, RowShowsThePatient) {
  // Row 0 turns on the draw time, the warning and status 2. Row 1's second lab test has no
  // labtestname.
  openWith({patientRow({{"drawtimepicture", 1}, {"warningstatus", 1}, {"status", "2"}, {"status_name", "Accepted"}}),
            patientRow({{"patient_name", "Ben Ode"}, {"labtest", {{{"labtestname", "A1C"}}, {{"code", 1}}}}})});
  auto first = cellAt(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->lblPatientName->text(), "Ana Lopez");
  EXPECT_EQ(first->lblRoomID->text(), "Room:12");
  EXPECT_EQ(first->lblTotalOrders->text(), "(2) Total Orders");
  EXPECT_EQ(first->lblDOB->text(), "1980-04-02");
  EXPECT_EQ(first->lblLabTest->text(), "CBC,Lipid");
  EXPECT_EQ(first->lblUrgencyName->text(), "STAT");
  EXPECT_EQ(first->lblStatuss->text(), "Accepted");
  // The status colour is picked from statusPalette by the status number.
  EXPECT_EQ(first->viewStatus->backgroundColor(), statusPalette[2]);
  EXPECT_EQ(first->viewStatus->layer().cornerRadius, 6);
  EXPECT_FALSE(first->lblTime->isHidden());
  EXPECT_FALSE(first->imgView->isHidden());
  EXPECT_EQ(first->lblTime->text(), "09:30");
  EXPECT_FALSE(first->imgWarning->isHidden());
  EXPECT_EQ(first->selectionStyle(), kit::TableViewCellSelectionStyle::none);
  // The first row of two keeps a visible separator, since its inset is narrower than the cell.
  EXPECT_LT(first->separatorInset().left, first->frame().width());

  const auto& card = first->viewForCollectedOrder->layer();
  EXPECT_EQ(first->viewForCollectedOrder->backgroundColor(), kit::Color::white());
  EXPECT_EQ(card.cornerRadius, 10);
  EXPECT_EQ(card.borderWidth, 0.5);
  EXPECT_EQ(card.borderColor, kit::Color::lightGray());
  EXPECT_EQ(card.shadowOffset, (kit::Size{2, 3}));
  EXPECT_EQ(card.shadowRadius, 5);
  EXPECT_EQ(card.shadowOpacity, 1);
  EXPECT_EQ(first->viewRoom->layer().borderColor, kit::Color::red());
  EXPECT_EQ(first->viewRoom->layer().borderWidth, 2);
  EXPECT_EQ(first->viewRoom->layer().cornerRadius, 5);

  auto last = cellAt(1);
  ASSERT_NE(last, nullptr);
  // The names are joined by commas. The entry without labtestname adds empty text, which leaves a
  // trailing comma.
  EXPECT_EQ(last->lblLabTest->text(), "A1C,");
  EXPECT_TRUE(last->lblTime->isHidden());
  EXPECT_TRUE(last->imgView->isHidden());
  EXPECT_TRUE(last->imgWarning->isHidden());
  EXPECT_EQ(last->separatorInset().left, last->frame().width()) << "the last row hides its separator";
}

// A reused cell shows nothing of the row it showed before.
TEST_F(ClientVCTest, AReusedCellForgetsTheRowItShowed) {
  // After the reload, only row 1 has the draw time, so row 0's reused cell must hide the time and
  // warning it showed before.
  openWith({patientRow({{"drawtimepicture", 1}, {"warningstatus", 1}}), patientRow()});
  ASSERT_FALSE(cellAt(0)->lblTime->isHidden());
  client->PatientListReCall();
  app.nextRequest("patientslist").reply(patientsReply({patientRow(), patientRow({{"drawtimepicture", 1}})}));
  EXPECT_TRUE(cellAt(0)->lblTime->isHidden());
  EXPECT_TRUE(cellAt(0)->imgWarning->isHidden());
  EXPECT_LT(cellAt(0)->separatorInset().left, cellAt(0)->frame().width());
  EXPECT_FALSE(cellAt(1)->lblTime->isHidden());
}

TEST_F(ClientVCTest, ValuesOfAnotherKindShowAsEmpty) {
  open();
  // Every value is of an unexpected JSON kind: a numeric name, a missing room and lab tests, a
  // boolean urgency, flags given as text, and a numeric status. The totals are the text "3" and
  // null.
  app.nextRequest("patientslist")
      .reply(patientsReply({patientRow({{"patient_name", 7},
                                        {"room", nullptr},
                                        {"labtest", nullptr},
                                        {"Urgency", false},
                                        {"drawtimepicture", "1"},
                                        {"warningstatus", "1"},
                                        {"status", 4}})},
                           "3", nullptr));
  auto cell = cellAt(0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->lblPatientName->text(), "");
  EXPECT_EQ(cell->lblRoomID->text(), "Room:");
  EXPECT_EQ(cell->lblLabTest->text(), "");
  EXPECT_EQ(cell->lblUrgencyName->text(), "");
  EXPECT_TRUE(cell->lblTime->isHidden());
  EXPECT_TRUE(cell->imgWarning->isHidden());
  // The numeric status 4 still picks palette entry 4 for the colour, although the action strips
  // treat it as no status.
  EXPECT_EQ(cell->viewStatus->backgroundColor(), statusPalette[4]);
  EXPECT_EQ(client->lblPatientCount->text(), "0") << "a count given as text";
  EXPECT_EQ(client->lblTotalCollectedCount->text(), "0");
}

TEST_F(ClientVCTest, AFailedListHidesTheTable) {
  openWith({patientRow()});
  client->PatientListReCall();
  // Status "NO" hides and empties the table, sets the patients label and shows the server's
  // message.
  app.nextRequest("patientslist").reply({{"status", "NO"}, {"message", "Visit closed"}});
  EXPECT_TRUE(client->tblClientList->isHidden());
  EXPECT_EQ(client->tblClientList->numberOfRowsInSection(0), 0);
  EXPECT_EQ(client->lblNoClientFound->text(), "No Patients Records found");
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Visit closed", 0.8, kit::ToastPosition::centre}));

  // The next good list shows the table again.
  client->PatientListReCall();
  app.nextRequest("patientslist").reply(patientsReply({patientRow()}));
  EXPECT_FALSE(client->tblClientList->isHidden());
  EXPECT_EQ(client->lblNoClientFound->text(), "");
}

TEST_F(ClientVCTest, AnUnreadableReplyKeepsTheRowsOnDisplay) {
  openWith({patientRow(), patientRow()});
  // An HTML body and 50,000 nested brackets both give replies that cannot be read. The rows stay,
  // and the label reads "Client" rather than the "Patients" of a failed list.
  const std::string nestedTooDeep =
      R"({"status":"OK","Order_Details":)" + std::string(50'000, '[') + std::string(50'000, ']') + "}";
  for (const std::string& body : {std::string("<html>502</html>"), nestedTooDeep}) {
    client->PatientListReCall();
    app.nextRequest("patientslist").replyRaw(body);
    EXPECT_EQ(client->lblNoClientFound->text(), "No Client Records found");
    EXPECT_EQ(client->tblClientList->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(app.overlayRunning());
  }
}

TEST_F(ClientVCTest, AReplyWithoutStatusEmptiesTheListQuietly) {
  openWith({patientRow(), patientRow()});
  client->PatientListReCall();
  // Without a status the rows go, with no toast and no label text.
  app.nextRequest("patientslist").reply({{"message", "odd"}, {"Order_Details", {patientRow()}}});
  EXPECT_EQ(client->tblClientList->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(app.lastToast().has_value());
  EXPECT_EQ(client->lblNoClientFound->text(), "");
}

// orderiDss is replaced only by an integer orderid in the first row's first order. Otherwise it
// keeps its value while the list still shows.
TEST_F(ClientVCTest, OrderIdsOfTheVisitFollowTheFirstOrderOfTheFirstRow) {
  struct Case {
    const char* name;
    std::vector<nlohmann::json> rows;
    std::string orderIds;
  };
  const Case cases[] = {
      {"first order of the first row",
       {patientRow({{"orderlist", {{{"orderid", 610}}, {{"orderid", 611}}}}}), patientRow()},
       "610"},
      // Without a first order there is nothing to replace the visit's ids with; the list shows.
      {"no rows", {}, "501,502,610"},
      {"first row without orders", {patientRow({{"orderlist", nlohmann::json::array()}}), patientRow()}, "501,502,610"},
      {"order id as text", {patientRow({{"orderlist", {{{"orderid", "612"}}}}})}, "501,502,610"},
  };
  open();
  app.nextRequest("patientslist").reply(patientsReply({}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for every case, because a case that succeeds changes the value.
    client->orderiDss = "501,502,610";
    client->PatientListReCall();
    app.nextRequest("patientslist").reply(patientsReply(c.rows, 4, 2));
    EXPECT_EQ(client->orderiDss, c.orderIds);
    EXPECT_FALSE(client->tblClientList->isHidden());
    EXPECT_EQ(client->tblClientList->numberOfRowsInSection(0), static_cast<int>(c.rows.size()));
    EXPECT_EQ(client->lblPatientCount->text(), "4");
  }
}

// However a pull's request ends, the spinner stops.
TEST_F(ClientVCTest, PullToRefreshEndsOnEveryFinishedRequest) {
  // Offline is the one outcome that sends nothing. Its alert must be dismissed before the next
  // case.
  enum class Outcome { ok, failure, unreadable, transport, offline };
  const std::pair<const char*, Outcome> outcomes[] = {
      {"ok", Outcome::ok},
      {"failure", Outcome::failure},
      {"unreadable", Outcome::unreadable},
      {"transport failure", Outcome::transport},
      {"offline", Outcome::offline},
  };
  for (const auto& [name, outcome] : outcomes) {
    SCOPED_TRACE(name);
    // A failure leaves no list to pull: each case starts from a screen showing its list.
    openWith({patientRow()});
    // The count before the pull lets the offline case prove that no request was added.
    const size_t sent = app.requests("patientslist").size();
    if (outcome == Outcome::offline) app.setOnline(false);
    app.pullToRefresh(*client->tblClientList);
    if (outcome == Outcome::offline) {
      EXPECT_EQ(app.requests("patientslist").size(), sent) << "nothing is sent";
      EXPECT_FALSE(client->refreshControl->isRefreshing());
      app.tapAlertAction("OK");
      app.setOnline(true);
      continue;
    }
    EXPECT_TRUE(client->refreshControl->isRefreshing());
    auto request = app.nextRequest("patientslist");
    switch (outcome) {
      case Outcome::ok: request.reply(patientsReply({patientRow()})); break;
      case Outcome::failure: request.reply({{"status", "NO"}, {"message", "x"}}); break;
      case Outcome::unreadable: request.replyRaw(""); break;
      // Only the transport failure reaches default, since offline left the loop iteration above.
      default: request.failTransport(); break;
    }
    EXPECT_FALSE(client->refreshControl->isRefreshing());
  }
  // The pull title is checked on the last screen built.
  EXPECT_EQ(client->refreshControl->attributedTitle()->text, "Pull to refresh");
}

TEST_F(ClientVCTest, PullToRefreshWithNoClientEndsAtOnceAndSendsNothing) {
  // With no client the pull ends at once, with no request.
  open("");
  app.pullToRefresh(*client->tblClientList);
  EXPECT_FALSE(client->refreshControl->isRefreshing());
  EXPECT_TRUE(app.requests("patientslist").empty());
}

// ---- Search

TEST_F(ClientVCTest, SearchOpensAndClosesWithItsButton) {
  openWith({patientRow()});
  // The button's tag records whether search is open. The search view is hidden through alpha 0,
  // not isHidden.
  EXPECT_EQ(client->btnSearch->tag(), ClientVC::kSearchClosedTag);
  EXPECT_EQ(client->vwSearch->alpha(), 0);
  EXPECT_EQ(client->txtSearch->placeholder(), "Search");
  EXPECT_EQ(client->txtSearch->placeholderColor(), kit::Color::white());

  app.tap(*client->btnSearch);
  EXPECT_EQ(client->btnSearch->tag(), ClientVC::kSearchOpenTag);
  EXPECT_EQ(client->vwSearch->alpha(), 1);
  EXPECT_TRUE(client->lblStaticPatient->isHidden());
  EXPECT_EQ(client->btnSearch->currentImage()->name, "close-cross-in-circular-outlined-interface-button.png");
  EXPECT_TRUE(client->txtSearch->isFirstResponder());

  app.tap(*client->btnSearch);
  EXPECT_EQ(client->btnSearch->tag(), ClientVC::kSearchClosedTag);
  EXPECT_EQ(client->vwSearch->alpha(), 0);
  EXPECT_FALSE(client->lblStaticPatient->isHidden());
  EXPECT_EQ(client->btnSearch->currentImage()->name, "search.png");
  EXPECT_FALSE(client->txtSearch->isFirstResponder());
}

// "jos" matches the accented name through case and accent folding, and it also matches the third
// name.
TEST_F(ClientVCTest, SearchFindsNamesIgnoringCaseAndAccents) {
  openWith({patientRow({{"patient_name", "José Álvarez"}}), patientRow({{"patient_name", "Ana Lopez"}}),
            patientRow({{"patient_name", "Joseph Müller"}})});
  app.tap(*client->btnSearch);
  app.type(*client->txtSearch, "jos");
  EXPECT_EQ(patientNames(), (std::vector<std::string>{"José Álvarez", "Joseph Müller"}));
  EXPECT_EQ(client->tblClientList->numberOfRowsInSection(0), 2);

  // app.type adds to the field's text, so the term becomes "joseph" and only the third row
  // matches.
  app.type(*client->txtSearch, "eph");
  EXPECT_EQ(patientNames(), (std::vector<std::string>{"Joseph Müller"}));

  // No match shows every row, not an empty list.
  app.type(*client->txtSearch, "q");
  EXPECT_EQ(patientNames().size(), 3u);
}

// Any deletion shows every row, even though the remaining "be" would still match one.
TEST_F(ClientVCTest, DeletingShowsEveryRowWhateverTextRemains) {
  openWith({patientRow({{"patient_name", "Ana Lopez"}}), patientRow({{"patient_name", "Ben Ode"}})});
  app.tap(*client->btnSearch);
  app.type(*client->txtSearch, "ben");
  ASSERT_EQ(patientNames(), (std::vector<std::string>{"Ben Ode"}));
  client->txtSearch->deleteBackward();
  app.settle();
  EXPECT_EQ(client->txtSearch->text(), "be");
  EXPECT_EQ(patientNames().size(), 2u);
}

// The typed text is added to the end of the term, wherever the caret is.
TEST_F(ClientVCTest, TypingInTheMiddleSearchesTheOldTextWithTheTypedTextAtItsEnd) {
  // "an" matches the first and third names, ignoring case, but not "Abner".
  openWith({patientRow({{"patient_name", "Danby"}}), patientRow({{"patient_name", "Abner"}}),
            patientRow({{"patient_name", "Anna"}})});
  app.tap(*client->btnSearch);
  app.type(*client->txtSearch, "an");
  ASSERT_EQ(patientNames(), (std::vector<std::string>{"Danby", "Anna"}));
  // Inserting "b" at position 1 makes the field read "abn". The term is the old "an" with "b"
  // added at its end, "anb", which only the first name contains.
  client->txtSearch->replaceText(kit::TextRange{1, 0}, "b");  // the field now reads "abn"
  app.settle();
  EXPECT_EQ(client->txtSearch->text(), "abn");
  EXPECT_EQ(patientNames(), (std::vector<std::string>{"Danby"})) << "the term is \"anb\"";
}

TEST_F(ClientVCTest, ClosingTheSearchKeepsTheFoundRows) {
  // Dismissing the keyboard closes the search view but keeps its text and the filtered rows.
  openWith({patientRow({{"patient_name", "Ana Lopez"}}), patientRow({{"patient_name", "Ben Ode"}})});
  app.tap(*client->btnSearch);
  app.type(*client->txtSearch, "ana");
  app.dismissKeyboard();  // the field is asked whether it may end editing
  EXPECT_EQ(client->btnSearch->tag(), ClientVC::kSearchClosedTag);
  EXPECT_EQ(client->vwSearch->alpha(), 0);
  EXPECT_EQ(client->txtSearch->text(), "ana");
  EXPECT_EQ(patientNames(), (std::vector<std::string>{"Ana Lopez"}));
}

// The filter button confirms nothing typed: it leaves the search as it is, open and still being
// typed into, under the sort panel; the search closes when its editing ends.
TEST_F(ClientVCTest, TheFilterButtonLeavesAnOpenSearchOpenAndEditing) {
  // The rooms 9, 2 and 4 give the room sort something to order, and "an" matches the first and
  // third rows.
  openWith({patientRow({{"patient_name", "Ana Lopez"}, {"room", "9"}}),
            patientRow({{"patient_name", "Ben Ode"}, {"room", "2"}}),
            patientRow({{"patient_name", "Anton Ruiz"}, {"room", "4"}})});
  app.tap(*client->btnSearch);
  app.type(*client->txtSearch, "an");
  app.tap(*client->btnFilter);
  EXPECT_FALSE(client->vwFilter->isHidden());
  EXPECT_EQ(client->btnSearch->tag(), ClientVC::kSearchOpenTag);
  EXPECT_EQ(client->vwSearch->alpha(), 1);
  EXPECT_TRUE(client->txtSearch->isFirstResponder()) << "the keyboard stays up";

  // A sort orders the found rows and leaves the search open too; typing goes on.
  app.tap(*client->btnAscRoom);
  // The room sort orders only the two found rows, putting "4" before "9".
  EXPECT_EQ(patientNames(), (std::vector<std::string>{"Anton Ruiz", "Ana Lopez"}));
  EXPECT_EQ(client->btnSearch->tag(), ClientVC::kSearchOpenTag);
  // The term becomes "ana", so the third row ("Anton Ruiz") drops out.
  app.type(*client->txtSearch, "a");
  EXPECT_EQ(patientNames(), (std::vector<std::string>{"Ana Lopez"}));

  app.dismissKeyboard();
  EXPECT_EQ(client->btnSearch->tag(), ClientVC::kSearchClosedTag);
  EXPECT_EQ(client->vwSearch->alpha(), 0);
  EXPECT_FALSE(client->lblStaticPatient->isHidden());
}

// ---- Sort

TEST_F(ClientVCTest, SortPanelTogglesAndClosesWhenASortIsChosen) {
  // The panel starts hidden, and its four buttons carry these titles.
  openWith({patientRow()});
  EXPECT_TRUE(client->vwFilter->isHidden());
  EXPECT_EQ(client->btnNameAtoZ->currentTitle(), "Name A-Z");
  EXPECT_EQ(client->btnNameZtoA->currentTitle(), "Name Z-A");
  EXPECT_EQ(client->btnAscRoom->currentTitle(), "Asc Room");
  EXPECT_EQ(client->btnDscRoom->currentTitle(), "Dsc Room");
  app.tap(*client->btnFilter);
  EXPECT_FALSE(client->vwFilter->isHidden());
  // The filter button's tag records whether the panel is shown.
  EXPECT_EQ(client->btnFilter->tag(), ClientVC::kFilterShownTag);
  app.tap(*client->btnFilter);
  EXPECT_TRUE(client->vwFilter->isHidden());
  app.tap(*client->btnFilter);
  app.tap(*client->btnNameZtoA);
  EXPECT_TRUE(client->vwFilter->isHidden());
  EXPECT_EQ(client->btnFilter->tag(), ClientVC::kFilterHiddenTag);
}

// The order is byte-wise text order, so "Cal" comes before "bea" (capitals sort first) and rooms
// run "10", "2", "9".
TEST_F(ClientVCTest, SortsOrderTheDisplayedRowsAsText) {
  openWith({patientRow({{"patient_name", "bea"}, {"room", "9"}}), patientRow({{"patient_name", "Cal"}, {"room", "10"}}),
            patientRow({{"patient_name", "Abe"}, {"room", "2"}})});
  struct Case {
    // A pointer to member lets each case name the ClientVC button it taps.
    std::shared_ptr<kit::Button> ClientVC::*button;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {&ClientVC::btnNameAtoZ, {"Abe", "Cal", "bea"}},
      {&ClientVC::btnNameZtoA, {"bea", "Cal", "Abe"}},
      {&ClientVC::btnAscRoom, {"Cal", "Abe", "bea"}},  // "10", "2", "9"
      {&ClientVC::btnDscRoom, {"bea", "Abe", "Cal"}},
  };
  for (const auto& c : cases) {
    // Choosing a sort closes the panel, so each case opens it again first.
    app.tap(*client->btnFilter);
    app.tap(*((*client).*c.button));
    EXPECT_EQ(patientNames(), c.names);
    EXPECT_EQ(cellAt(0)->lblPatientName->text(), c.names[0]);
  }
}

TEST_F(ClientVCTest, SortingASearchOrdersOnlyTheFoundRowsAndANewSearchStartsFromTheFullList) {
  // "an" finds "Anna", "Hannah" and "Dan", ignoring case, and Z-A orders them. Deleting then
  // brings back all four in the server's order, so the sort does not carry over.
  openWith({patientRow({{"patient_name", "Anna"}}), patientRow({{"patient_name", "Bob"}}),
            patientRow({{"patient_name", "Hannah"}}), patientRow({{"patient_name", "Dan"}})});
  app.tap(*client->btnSearch);
  app.type(*client->txtSearch, "an");
  app.tap(*client->btnFilter);
  app.tap(*client->btnNameZtoA);
  EXPECT_EQ(patientNames(), (std::vector<std::string>{"Hannah", "Dan", "Anna"}));
  client->txtSearch->deleteBackward();
  app.settle();
  EXPECT_EQ(patientNames(), (std::vector<std::string>{"Anna", "Bob", "Hannah", "Dan"})) << "server order";
}

TEST_F(ClientVCTest, ANewListEndsASearchAndASort) {
  openWith({patientRow({{"patient_name", "Ben"}}), patientRow({{"patient_name", "Ana"}})});
  app.tap(*client->btnFilter);
  app.tap(*client->btnNameAtoZ);
  ASSERT_EQ(patientNames(), (std::vector<std::string>{"Ana", "Ben"}));
  // A new list drops the earlier A-Z sort and shows the rows in the server's order.
  client->PatientListReCall();
  app.nextRequest("patientslist")
      .reply(patientsReply({patientRow({{"patient_name", "Ben"}}), patientRow({{"patient_name", "Ana"}})}));
  EXPECT_EQ(patientNames(), (std::vector<std::string>{"Ben", "Ana"}));
}

// ---- Leaving the screen

TEST_F(ClientVCTest, TappingARowOpensThePatientsOrders) {
  openWith({patientRow(), patientRow({{"client_id", "32"}, {"patient_id", "P-10"}})});
  // Selecting row 1 pushes the order screen.
  app.selectRow(*client->tblClientList, 1);
  EXPECT_EQ(app.stackNames().back(), "OrderVC");
  // What the order list asks the server is its own business.
  app.allowUnansweredRequests();
}

TEST_F(ClientVCTest, BackPopsTheScreen) {
  openWith({patientRow()});
  // The back button pops the client screen, leaving the opener on top.
  app.tap(*client->btnBack);
  EXPECT_EQ(app.topController(), opener);
}

// The dashboard opens the screen for a tapped client stop, with the stop's values.
TEST(ClientVCFromDashboard, OpensWithTheStopsValuesAndLoadsItsPatients) {
  // A separate harness launches signed in as "7", and the dashboard's request is answered with a
  // single client stop.
  AppHarness app;
  app.launchSignedIn("7");
  app.nextRequest("dashboardorders")
      .reply({{"status", "OK"},
              {"message", "Orders"},
              {"Client_Details",
               {{{"client_id", "31"},
                 {"client_name", "Sunrise Care"},
                 {"client_phone", "555-0142"},
                 {"visit_client_id", 88},
                 {"order_ids", "501,502"},
                 {"status", "4"}}}}});
  auto& home = app.top<HomeVC>();
  app.selectRow(*home.tblListOrders, 0);

  auto& client = app.top<ClientVC>();
  // The stop's client id, phone, visit id and order ids become the client screen's fields before
  // its list loads.
  EXPECT_EQ(client.selected_patient, "31");
  EXPECT_EQ(client.contactsPerson, "555-0142");
  EXPECT_EQ(client.vistorIDs, 88);
  EXPECT_EQ(client.orderiDss, "501,502");
  EXPECT_EQ(app.nextRequest("patientslist").body(), "tech_id=7&client_id=31");
  app.reply(patientsReply({patientRow()}));
  EXPECT_EQ(client.tblClientList->numberOfRowsInSection(0), 1);
  // After the list reply, orderiDss holds only the first row's first order.
  EXPECT_EQ(client.orderiDss, "501");
}

}  // namespace
}  // namespace clienttest
