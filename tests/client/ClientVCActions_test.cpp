// The client screen's action strips: what each patient row offers, what each action and the
// strip's header and footer buttons open with the values they hand over, and "Print".

#include <gtest/gtest.h>

#include "ClientVCFixture.h"
#include "client/ChangeOrderPopUpVC.h"
#include "client/RejectOrderPopUp.h"
#include "collection/BatchPopUpVC.h"
#include "collection/DropOffVC.h"
#include "collection/NewCollectedScreenVC.h"
#include "collection/NewCollectedViewVC.h"
#include "kit/foundation/NotificationCenter.h"
#include "messaging/MessageVC.h"
#include "support/fakes/FakePrinter.h"

namespace clienttest {
namespace {

// The two supplementary kinds that endOf asks a strip for; each strip has one view of each kind,
// at index 0.
const std::string kHeader = kit::CollectionView::elementKindSectionHeader;
const std::string kFooter = kit::CollectionView::elementKindSectionFooter;

// The seven values the collection and missed-draw screens are handed.
struct CollectionValues {
  // The members keep the hand-over names and types that both collection screens expose, so
  // collectionValuesOf can copy them one for one.
  std::string clientID;
  int64_t orderID;
  std::string patient_Name;
  int64_t vistorID_Value;
  std::string orderIDs_Value;
  std::string lat_NewCollected_Value;
  std::string long_NewCollected_Value;
  // The defaulted comparison checks all seven members in declaration order, so one differing value
  // fails the whole EXPECT_EQ.
  friend bool operator==(const CollectionValues&, const CollectionValues&) = default;
};
// Prints the seven values in declaration order so that a failed comparison in gtest shows both
// sides as readable text.
std::ostream& operator<<(std::ostream& os, const CollectionValues& v) {
  return os << "{" << v.clientID << ", " << v.orderID << ", " << v.patient_Name << ", " << v.vistorID_Value << ", "
            << v.orderIDs_Value << ", " << v.lat_NewCollected_Value << ", " << v.long_NewCollected_Value << "}";
}

// Copies the hand-over values from a controller of type Screen. A controller of any other type
// gives nullopt, so the comparison with an expected CollectionValues fails instead of
// dereferencing a null pointer when the wrong screen is on top.
template <typename Screen>
std::optional<CollectionValues> collectionValuesOf(const std::shared_ptr<kit::ViewController>& controller) {
  auto screen = std::dynamic_pointer_cast<Screen>(controller);
  if (!screen) return std::nullopt;
  return CollectionValues{screen->clientID,
                          screen->orderID,
                          screen->patient_Name,
                          screen->vistorID_Value,
                          screen->orderIDs_Value,
                          screen->lat_NewCollected_Value,
                          screen->long_NewCollected_Value};
}

// Every helper reads a row's strip through stripOf from the fixture, which throws when the row's
// cell is not on screen, so rows must be laid out before these are called.
class ClientVCActionsTest : public ClientVCTest {
 protected:
  // Walks section 0 in item order. An item whose cell is not a ClientStatusCell still adds a
  // placeholder title, so the vector keeps one entry per item and its indices stay usable as item
  // numbers in tapAction.
  std::vector<std::string> titlesOf(int row) {
    auto& strip = stripOf(row);
    std::vector<std::string> titles;
    for (int i = 0; i < strip.numberOfItemsInSection(0); ++i) {
      auto cell =
          std::dynamic_pointer_cast<ClientStatusCell>(strip.cellForItemAtIndexPath(kit::IndexPath::forItem(i, 0)));
      titles.push_back(cell ? cell->lbTitle->text() : "(not on screen)");
    }
    return titles;
  }

  // Gives nullptr both when the strip has no view of this kind at index 0 and when that view is no
  // CustomStripEndView. Callers cast the result further to the header or footer type.
  std::shared_ptr<CustomStripEndView> endOf(int row, const std::string& kind) {
    return std::dynamic_pointer_cast<CustomStripEndView>(stripOf(row).supplementaryView(kind, 0));
  }

  // Taps the action of `row` titled `title`.
  void tapAction(int row, const std::string& title) {
    // The first matching title decides the tapped item, so with two equal titles only the first
    // can be reached. The ASSERT_NE returns only from this helper; the test goes on, with the
    // failure recorded.
    auto titles = titlesOf(row);
    auto found = std::find(titles.begin(), titles.end(), title);
    ASSERT_NE(found, titles.end()) << "row " << row << " offers no \"" << title << "\"";
    app.tapItem(stripOf(row), static_cast<int>(found - titles.begin()));
  }

  void tapPrint(int row) { tapAction(row, "Print"); }

  // Pop-ups are added as children of the client screen, and the newest one is last; nullptr when
  // there are none.
  std::shared_ptr<kit::ViewController> lastChild() const {
    return client->children().empty() ? nullptr : client->children().back();
  }
};

// The three rows cover three strip layouts. Status "4" with order_type 2 adds "Batch Collect",
// status "4" with order_type 1 leaves it out, and status "5" offers "Drop Off" and also shows the
// footer button.
TEST_F(ClientVCActionsTest, EachRowsStripShowsItsOwnActionsAndButtons) {
  openWith({patientRow({{"status", "4"}, {"order_type", 2}}), patientRow({{"status", "4"}, {"order_type", 1}}),
            patientRow({{"status", "5"}, {"order_type", 2}})});
  struct Case {
    std::vector<std::string> titles;
    bool header;
    bool footer;
  };
  const Case cases[] = {
      {{"Reject", "Message", "Collect", "Batch Collect", "Print"}, true, false},
      {{"Reject", "Message", "Collect", "Print"}, true, false},
      {{"Message", "Drop Off", "Print"}, true, true},
  };
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const auto& c = cases[row];
    EXPECT_EQ(titlesOf(row), c.titles);
    // The strip's tag equals its row index; the actions read it to find the tapped row.
    EXPECT_EQ(stripOf(row).tag(), row);
    auto header = std::dynamic_pointer_cast<CustomHeaderView>(endOf(row, kHeader));
    ASSERT_NE(header, nullptr);
    // A long strip scrolls sideways; its footer comes into view at the end.
    auto& strip = stripOf(row);
    // The offset is max(0, content width − visible width). For example, content 400 wide in bounds
    // 320 gives 80, while a strip narrower than its bounds stays at 0. layoutIfNeeded then creates
    // the footer, so that endOf can find it.
    strip.setContentOffset({std::max(0.0, strip.contentSize().width - strip.bounds().size.width), 0});
    strip.layoutIfNeeded();
    auto footer = std::dynamic_pointer_cast<CustomFooterView>(endOf(row, kFooter));
    ASSERT_NE(footer, nullptr);
    // The header's button and its profile image are shown or hidden together. The footer button
    // has an empty title in all three layouts.
    EXPECT_EQ(header->btnAction->isHidden(), !c.header);
    EXPECT_EQ(header->imgProfileCustomer->isHidden(), !c.header);
    EXPECT_EQ(footer->btnAction->isHidden(), !c.footer);
    EXPECT_EQ(footer->btnAction->currentTitle(), "");
    // Header and footer keep their 50-point place when their button is hidden (a strip that
    // scrolls sideways gives them its whole height).
    EXPECT_EQ(stripOf(row).frameForSupplementaryView(kHeader, 0).size.width, 50);
    EXPECT_EQ(stripOf(row).frameForSupplementaryView(kFooter, 0).size.width, 50);
  }
}

// Status "7" offers nothing, and the number 4 (rather than the text "4") counts as no status. Row
// 2 (status "5", order_type 1) hides both end buttons, while the same status with order_type 2
// showed them in the test above.
TEST_F(ClientVCActionsTest, StatusesWithoutActionsShowAnEmptyStrip) {
  openWith(
      {patientRow({{"status", "7"}}), patientRow({{"status", 4}}), patientRow({{"status", "5"}, {"order_type", 1}})});
  EXPECT_TRUE(titlesOf(0).empty());
  EXPECT_TRUE(titlesOf(1).empty()) << "a status that is no text is no status";
  EXPECT_TRUE(endOf(2, kHeader)->btnAction->isHidden());
  EXPECT_TRUE(endOf(2, kFooter)->btnAction->isHidden());
}

TEST_F(ClientVCActionsTest, ActionCellsLook) {
  // On a status "4", order_type 2 row, items 0 to 3 are Reject, Message, Collect and Batch
  // Collect, as in the first test. The Print item is not checked here.
  openWith({patientRow({{"status", "4"}, {"order_type", 2}})});
  struct Case {
    int item;
    const char* image;
    kit::Color background;
    kit::Color text;
  };
  // Collect and Batch Collect share the same image; only their backgrounds tell them apart.
  const Case cases[] = {
      {0, "close", kit::Color::red(), kit::Color::white()},
      {1, "messenger", kit::Color::cyan(), kit::Color::black()},
      {2, "gestures", kit::Color::rgb(242, 242, 247), kit::Color::black()},
      {3, "gestures", kit::Color::rgb(255, 128, 0), kit::Color::black()},
  };
  // Only the image, the text colour and the background differ per case. The corner, border and
  // shadow values checked after them are the same for every action cell.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    auto cell = std::dynamic_pointer_cast<ClientStatusCell>(
        stripOf(0).cellForItemAtIndexPath(kit::IndexPath::forItem(c.item, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->imgView->image()->name, c.image);
    EXPECT_EQ(cell->lbTitle->textColor(), c.text);
    const auto& background = *cell->viewForBackground;
    EXPECT_EQ(background.backgroundColor(), c.background);
    EXPECT_EQ(background.layer().cornerRadius, 5);
    EXPECT_EQ(background.layer().borderColor, kit::Color::black());
    EXPECT_EQ(background.layer().borderWidth, 0.5);
    EXPECT_EQ(background.layer().shadowColor, kit::Color::lightGray());
    EXPECT_EQ(background.layer().shadowOpacity, 1);
    EXPECT_EQ(background.layer().shadowOffset, (kit::Size{5, 5}));
    EXPECT_EQ(background.layer().shadowRadius, 4);
  }
}

// Whatever the action, the tapped row's values are kept before it runs.
TEST_F(ClientVCActionsTest, EveryTapKeepsTheRowsValues) {
  // Row 0 is a plain row, row 1 carries values that differ from the defaults, and row 2 has no
  // order_id and a numeric patient_id.
  openWith({patientRow({{"status", "1"}}),
            patientRow({{"status", "1"},
                        {"patient_id", "P-22"},
                        {"order_id", 777},
                        {"patient_name", "Ben Ode"},
                        {"order_code", "ORD-777"},
                        {"client_id", "32"}}),
            patientRow({{"status", "1"}, {"order_id", nullptr}, {"patient_id", 5}})});
  messageOpenedFrom = "";
  tapAction(1, "Message");
  // Tapping copies the row's values into the client screen. The order id is kept both as the text
  // "777" and as the integer 777 in clientRowOrderId.
  EXPECT_EQ(client->selectedPatientID, "P-22");
  EXPECT_EQ(client->selectedOrderID, "777");
  EXPECT_EQ(client->patientName, "Ben Ode");
  EXPECT_EQ(client->OrderTitleLabelRefer, "ORD-777");
  EXPECT_EQ(client->selectedClientID, "32");
  EXPECT_EQ(clientRowOrderId, 777);

  // Going back to the client screen makes it reload, and the reply is given here so that row 2 is
  // on screen for the second tap.
  app.navigation()->popViewController(false);
  app.nextRequest("patientslist")
      .reply(patientsReply({patientRow({{"status", "1"}}), patientRow({{"status", "1"}}),
                            patientRow({{"status", "1"}, {"order_id", nullptr}, {"patient_id", 5}})}));
  tapAction(2, "Message");
  // A numeric patient_id becomes empty text, and a missing order_id becomes the text "0".
  EXPECT_EQ(client->selectedPatientID, "");
  EXPECT_EQ(client->selectedOrderID, "0");
  EXPECT_EQ(clientRowOrderId, std::nullopt) << "an order id that cannot be read does not leave the previous one";
  app.allowUnansweredRequests();  // the message screen's own loads
}

TEST_F(ClientVCActionsTest, CollectForANewCollectionOpensTheCollectionScreen) {
  // Status "4" with order_type 2 makes Collect push the collection screen instead of a pop-up.
  openWith({patientRow({{"status", "4"}, {"order_type", 2}, {"patient_name", "Ana Lopez"}})});
  // Both hand-over values are preset so the test can show that this tap leaves them as they were.
  collectOpenedFrom = "0";
  statusChangeTargetId = 5;
  tapAction(0, "Collect");
  EXPECT_EQ(app.stackNames().back(), "NewCollectedScreenVC");
  // The order ids are the ones the list reply left (its first order), not the opener's.
  EXPECT_EQ(collectionValuesOf<NewCollectedScreenVC>(app.topController()),
            (CollectionValues{"31", 501, "Ana Lopez", 88, "501", "45.0", "-93.25"}));
  EXPECT_EQ(collectOpenedFrom, "0") << "no hand-over value changes";
  EXPECT_EQ(statusChangeTargetId, 5);
  // The collection screen asks for the visit's patients with what it was handed.
  EXPECT_EQ(app.nextRequest("getpatientsdata").field("visit_client_id"), "88");
  app.reply({{"status", "OK"}});
}

// With order_type 1, Collect lays ChangeOrderPopUpVC's view over the client screen with the same
// frame, as a child instead of a pushed screen.
TEST_F(ClientVCActionsTest, CollectForAStatusChangeOpensTheCollectionPopUpWithTheClientAsTarget) {
  openWith({patientRow({{"status", "4"}, {"order_type", 1}})});
  collectOpenedFrom = "0";
  tapAction(0, "Collect");
  auto popup = lastChild();
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->className(), "ChangeOrderPopUpVC");
  EXPECT_EQ(popup->view()->superview(), client->view());
  EXPECT_EQ(popup->view()->frame(), client->view()->frame());
  // Opening the pop-up sets collectOpenedFrom to "1" and the target to the number read from the
  // client id "31".
  EXPECT_EQ(collectOpenedFrom, "1");
  EXPECT_EQ(statusChangeTargetId, 31) << "the client id, not an order id";
  EXPECT_EQ(app.stackNames().back(), "ClientVC");
  auto collect = std::dynamic_pointer_cast<ChangeOrderPopUpVC>(popup);
  ASSERT_NE(collect, nullptr);
  // The pop-up gets the row's whole orderlist, the patient and client ids as text, and the patient
  // name.
  EXPECT_EQ(collect->orderListArray, patientRow()["orderlist"]);
  EXPECT_EQ(collect->patientID, "P-9");
  EXPECT_EQ(collect->SingleRejectClientID, "31");
  EXPECT_EQ(collect->patientName, "Ana Lopez");
  app.allowUnansweredRequests();  // what the pop-up asks for is its own business
}

TEST_F(ClientVCActionsTest, AClientIdThatIsNoNumberLeavesNoTargetBehind) {
  // open("C-31") gives a client id that cannot be read as a number. The answered list lets the row
  // appear, and the preset target 99 is cleared to nullopt while the pop-up still opens.
  open("C-31");
  app.nextRequest("patientslist").reply(patientsReply({patientRow({{"status", "4"}, {"order_type", 1}})}));
  statusChangeTargetId = 99;
  tapAction(0, "Collect");
  EXPECT_EQ(statusChangeTargetId, std::nullopt);
  ASSERT_NE(lastChild(), nullptr);
  app.allowUnansweredRequests();
}

TEST_F(ClientVCActionsTest, CollectForAnotherOrderTypeDoesNothing) {
  // order_type 3 adds no child and pushes nothing, although tapAction shows the row still offers
  // Collect.
  openWith({patientRow({{"status", "4"}, {"order_type", 3}})});
  tapAction(0, "Collect");
  EXPECT_TRUE(client->children().empty());
  EXPECT_EQ(app.stackNames().back(), "ClientVC");
}

TEST_F(ClientVCActionsTest, RejectOpensTheRejectionPopUpForEveryOrderOfThePatient) {
  openWith({patientRow({{"status", "2"}})});
  // The three values are preset to show what the tap changes. rejectOpenedFrom becomes "1", the
  // scope goes from "1" to "0", and the rejected order id is left as it was.
  rejectOpenedFrom = "0";
  rejectScope = "1";
  rejectedOrderId = "4242";
  tapAction(0, "Reject");
  auto popup = lastChild();
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->className(), "RejectOrderPopUp");
  EXPECT_EQ(popup->view()->superview(), client->view());
  EXPECT_EQ(rejectOpenedFrom, "1");
  EXPECT_EQ(rejectScope, "0");
  EXPECT_EQ(rejectedOrderId, "4242") << "untouched";
  auto reject = std::dynamic_pointer_cast<RejectOrderPopUp>(popup);
  ASSERT_NE(reject, nullptr);
  // The rejection pop-up gets the patient id, the client id, the name, the whole orderlist, and
  // the lab test names joined by commas, as the row shows them.
  EXPECT_EQ(reject->patientIDSS, "P-9");
  EXPECT_EQ(reject->rjectedIDS, "31") << "the client id";
  EXPECT_EQ(reject->rejectedPatientName, "Ana Lopez");
  EXPECT_EQ(reject->OrderListArrayyy, patientRow()["orderlist"]);
  EXPECT_EQ(reject->LabTestCode, "CBC,Lipid");
  app.allowUnansweredRequests();
}

TEST_F(ClientVCActionsTest, MessageOpensTheOrdersConversation) {
  // Status "3" offers Message. The pushed MessageVC gets screenType "order", the order id as text,
  // and the row's order code, patient id and client id.
  openWith({patientRow(
      {{"status", "3"}, {"order_id", 808}, {"order_code", "ORD-808"}, {"patient_id", "P-3"}, {"client_id", "31"}})});
  messageOpenedFrom = "0";
  tapAction(0, "Message");
  EXPECT_EQ(app.stackNames().back(), "MessageVC");
  EXPECT_EQ(messageOpenedFrom, "1");
  auto screen = std::dynamic_pointer_cast<MessageVC>(app.topController());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->screenType, "order");
  EXPECT_EQ(screen->orderID, "808");
  EXPECT_EQ(screen->orderRef, "ORD-808");
  EXPECT_EQ(screen->selectedMessagePatientID, "P-3");
  EXPECT_EQ(screen->selectedMessageClientID, "31");
  app.allowUnansweredRequests();
}

TEST_F(ClientVCActionsTest, DropOffAndBatchCollectOpenTheirPopUps) {
  // Row 0 is status "5" with the default order_type 2, and row 1 is status "4", order_type 2, with
  // its own order and client.
  openWith({patientRow({{"status", "5"}}),
            patientRow({{"status", "4"}, {"order_type", 2}, {"order_id", 615}, {"client_id", "33"}})});
  tapAction(0, "Drop Off");
  auto dropOff = std::dynamic_pointer_cast<DropOffVC>(lastChild());
  ASSERT_NE(dropOff, nullptr);
  EXPECT_EQ(dropOff->view()->superview(), client->view());
  // The drop-off pop-up gets the row's orderlist, the opener's coordinates and the source flag
  // "0".
  EXPECT_EQ(dropOff->orderListArray, patientRow()["orderlist"]);
  EXPECT_EQ(dropOff->latt_Drop_Value, "45.0");
  EXPECT_EQ(dropOff->long_Drop_Value, "-93.25");
  EXPECT_EQ(dropOff->isFromClientListORDashBoard, "0");
  EXPECT_EQ(dropOff->clientID, "") << "the client screen leaves the client and visit as they start";
  EXPECT_EQ(dropOff->visitClientID, 0);
  // The drop-off screen is not built yet and has no close button: its pop-up goes as it would.
  dropOff->view()->removeFromSuperview();

  tapAction(1, "Batch Collect");
  auto batch = std::dynamic_pointer_cast<BatchPopUpVC>(lastChild());
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->view()->superview(), client->view());
  // The batch pop-up takes row 1's client id and order id, not row 0's.
  EXPECT_EQ(batch->clientID, "33");
  EXPECT_EQ(batch->orderID, 615);
  EXPECT_EQ(batch->latt_Drop_Value, "45.0");
  EXPECT_EQ(batch->long_Drop_Value, "-93.25");
  app.allowUnansweredRequests();
}

TEST_F(ClientVCActionsTest, HeaderAndFooterButtonsOpenTheMissedDrawAndCollectionScreens) {
  // Row 0 (status "5", order_type 2) shows both end buttons. Row 1 (status "4", order_type 1)
  // hides its footer button.
  openWith({patientRow({{"status", "5"}, {"order_type", 2}, {"patient_name", "Cy Park"}}),
            patientRow({{"status", "4"}, {"order_type", 1}})});
  // The header button pushes the missed-draw screen, after copying the row's patient name into the
  // client screen.
  app.tap(*endOf(0, kHeader)->btnAction);
  EXPECT_EQ(app.stackNames().back(), "NewCollectedViewVC");
  EXPECT_EQ(client->patientName, "Cy Park");
  EXPECT_EQ(collectionValuesOf<NewCollectedViewVC>(app.topController()),
            (CollectionValues{"31", 501, "Cy Park", 88, "501", "45.0", "-93.25"}));
  // Popping makes the screen reload. The reply's first row has no client_id and no order_id, but
  // it keeps the default orderlist, so orderiDss stays "501".
  app.navigation()->popViewController(false);
  // A row without client or order opens with the empty text and 0 for them.
  app.nextRequest("patientslist")
      .reply(patientsReply(
          {patientRow({{"status", "5"}, {"order_type", 2}, {"client_id", nullptr}, {"order_id", nullptr}}),
           patientRow({{"status", "4"}, {"order_type", 1}})}));

  // The footer button of the same row pushes the collection screen instead.
  app.tap(*endOf(0, kFooter)->btnAction);
  EXPECT_EQ(app.stackNames().back(), "NewCollectedScreenVC");
  EXPECT_EQ(collectionValuesOf<NewCollectedScreenVC>(app.topController()),
            (CollectionValues{"", 0, "Ana Lopez", 88, "501", "45.0", "-93.25"}));
  app.navigation()->popViewController(false);
  app.nextRequest("patientslist")
      .reply(patientsReply(
          {patientRow({{"status", "5"}, {"order_type", 2}}), patientRow({{"status", "4"}, {"order_type", 1}})}));

  // tryTap returns false on a hidden button, and nothing is pushed.
  EXPECT_FALSE(app.tryTap(*endOf(1, kFooter)->btnAction)) << "a hidden button cannot be tapped";
  EXPECT_EQ(app.stackNames().back(), "ClientVC");
  app.allowUnansweredRequests();
}

// ---- "Print"

TEST_F(ClientVCActionsTest, PrintWithoutAPrinterShowsTheAlertAndAsksForNothing) {
  // With no accessory attached, Print shows only an alert with a single "Ok" action and sends no
  // label request.
  openWith({patientRow()});
  tapPrint(0);
  EXPECT_EQ(app.alertSeen(),
            (AlertSeen{"Alert! Printer Not Connected",
                       "It seems that your iPhone is not connected to the label printer. Please go to your iPhone's "
                       "settings, then Bluetooth menu , and make sure that the ZebraZQ610 printer is discovered AND "
                       "connected. then you can go back and try printing again from Corvane. Thank you!",
                       {"Ok"}}));
  EXPECT_TRUE(app.requests("patientzplfile").empty());
}

TEST_F(ClientVCActionsTest, PrintSendsThePatientsLabelToThePrinter) {
  // attachPrinter registers an accessory with the shared accessory manager before the screen
  // opens.
  attachPrinter();
  openWith({patientRow({{"client_id", "31"}, {"patient_id", "P-9"}})});
  tapPrint(0);
  auto request = app.nextRequest("patientzplfile");
  // The label request sends the tech id from the defaults and the row's client and patient ids,
  // and nothing else.
  EXPECT_EQ(request.fields(), (kit::FormFields{{"tech_id", "7"}, {"client_id", "31"}, {"patient_id", "P-9"}}));
  request.reply({{"status", "OK"}, {"message", "ok"}, {"link", "https://files.lab.example.test/p/P-9.zpl"}});
  // Twenty bytes with a NUL inside. The explicit length keeps the bytes after it, so comparing
  // with what the printer got shows that nothing is cut at the NUL.
  const kit::Data label("^XA^FDAna Lopez^FS\0^XZ", 20);
  // The link from the reply is fetched, and its raw body becomes the label.
  app.nextRequest("https://files.lab.example.test/p/P-9.zpl").replyRaw(label);
  ASSERT_EQ(app.alertSeen(), (AlertSeen{"File Download", "File download successfully!", {"Print"}}));
  // The label reaches the printer only after the alert's "Print" action is tapped.
  app.tapAlertAction("Print");
  EXPECT_EQ(app.printer().received(), label);
  EXPECT_EQ(client->isConnected, false) << "the screen's copy is never told";
}

TEST_F(ClientVCActionsTest, PrintFetchesOnlyWebLinks) {
  attachPrinter();
  openWith({patientRow()});
  tapPrint(0);
  // A link with the file scheme is not fetched. Only two requests exist, no alert appears, and the
  // loading overlay is stopped.
  app.nextRequest("patientzplfile").reply({{"status", "OK"}, {"link", "file:///etc/passwd"}});
  EXPECT_EQ(app.requests().size(), 2u) << "the list and the label request only";
  EXPECT_FALSE(app.alertSeen().has_value());
  EXPECT_FALSE(app.overlayRunning());
}

TEST_F(ClientVCActionsTest, PrintFailureShowsTheServersMessage) {
  attachPrinter();
  openWith({patientRow()});
  tapPrint(0);
  // Status "NO" shows the reply's message as a toast with 0.8 and the centre position, the same
  // toast as a failed list shows.
  app.nextRequest("patientzplfile").reply({{"status", "NO"}, {"message", "No label yet"}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"No label yet", 0.8, kit::ToastPosition::centre}));
}

}  // namespace
}  // namespace clienttest
