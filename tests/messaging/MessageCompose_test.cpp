// The compose pop-up: the pick lists, the supply alert, the message placeholder, the attachment
// and closing the form.

#include <gtest/gtest.h>

#include "messaging/MessageFixture.h"

using namespace messagetest;

namespace {

class MessageComposeTest : public MessageScreenTest {};

// The pop-up starts hidden with a light gray "Message" placeholder, a hidden hub field and file
// chip, and a receiver field that takes no touches. The add button shows it over the list, inside
// the screen's view.
TEST_F(MessageComposeTest, ThePopUpIsBuiltHiddenAndFadesInOverTheList) {
  auto& screen = openLoaded(kSideMenu);
  EXPECT_FALSE(composeShown(screen));
  EXPECT_EQ(screen.messageTextView->text(), "Message");
  EXPECT_EQ(screen.messageTextView->textColor(), kit::Color::lightGray());
  EXPECT_EQ(screen.selectServiceTextField->alpha(), 0);
  EXPECT_EQ(screen.filenameButton->alpha(), 0);
  EXPECT_FALSE(screen.selectRecTextField->isUserInteractionEnabled());
  app.tap(*screen.btnAddMessage);
  EXPECT_TRUE(composeShown(screen));
  EXPECT_EQ(screen.popupView->superview(), screen.view());
}

// One drop-down serves both pick lists in the same frame. Choosing a receiver sets its name and
// id, ticking the supply alert shows the hub field and moves the file row under it, and unticking
// hides the hub but keeps the choice.
TEST_F(MessageComposeTest, TheReceiverAndTheServiceHubComeFromTheirPickListsAtTheSamePlace) {
  auto& screen = openLoaded(kSideMenu);
  app.tap(*screen.btnAddMessage);
  app.tap(*screen.selectRecButton);
  EXPECT_EQ(screen.adminDropDownView->alpha(), 1);
  EXPECT_EQ(screen.hideDropDownButton->alpha(), 1);
  ASSERT_EQ(screen.adminListTableView->numberOfRowsInSection(0), 2);
  auto row = screen.adminListTableView->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0));
  EXPECT_EQ(row->textLabel()->text(), "Lab Desk");
  // Row 1 is the second admin of adminsReply, so the id "12" comes from its admin_id.
  app.selectRow(*screen.adminListTableView, 1);
  EXPECT_EQ(screen.selectRecTextField->text(), "Lab Desk");
  EXPECT_EQ(screen.selectedID, "12");
  EXPECT_EQ(screen.adminDropDownView->alpha(), 0);

  // Kept so the hub list can be checked to open in the very frame the receiver list used.
  const kit::Rect listPlace = screen.adminDropDownView->frame();
  app.tap(*screen.supplyAlertButton);
  EXPECT_EQ(screen.supplyChecked, "1");
  EXPECT_EQ(screen.supplyImage->image()->name, "checked.png");
  EXPECT_EQ(screen.selectServiceTextField->alpha(), 1);
  // Each row below the hub field sits 5 under the maxY of the one above it.
  EXPECT_EQ(screen.selectFileLabel->frame().y(), screen.selectServiceTextField->frame().maxY() + 5);
  EXPECT_EQ(screen.selectFileView->frame().y(), screen.selectFileLabel->frame().maxY() + 5);

  app.tap(*screen.selectServiceButton);
  EXPECT_EQ(screen.adminDropDownView->frame(), listPlace);
  EXPECT_EQ(screen.adminListTableView->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0))->textLabel()->text(),
            "North Hub");
  app.selectRow(*screen.adminListTableView, 0);
  EXPECT_EQ(screen.selectServiceTextField->text(), "North Hub");
  EXPECT_EQ(screen.selectedHubId, "21") << "a numeric id is taken in decimal";

  // Unticking hides the hub but keeps it.
  app.tap(*screen.supplyAlertButton);
  EXPECT_EQ(screen.supplyChecked, "0");
  EXPECT_EQ(screen.selectServiceTextField->alpha(), 0);
  // Unticked, the file label moves back to 5 below the hidden hub field's top.
  EXPECT_EQ(screen.selectFileLabel->frame().y(), screen.selectServiceTextField->frame().y() + 5);
  EXPECT_EQ(screen.selectServiceTextField->text(), "North Hub");
  EXPECT_EQ(screen.selectedHubId, "21");

  // The cover closes the list without a choice.
  app.tap(*screen.selectRecButton);
  // The cover button closes the list and leaves the earlier receiver in place.
  app.tap(*screen.hideDropDownButton);
  EXPECT_EQ(screen.adminDropDownView->alpha(), 0);
  EXPECT_EQ(screen.selectRecTextField->text(), "Lab Desk");
}

// Opened for an order, the screen has no supply alert button or hub field at all. The file row
// sits 5 under the receiver field, and the pop-up is at most half the 844-point screen plus 80.
TEST_F(MessageComposeTest, AnOrdersPopUpHasNoSupplyAlertAndTheFileRowFollowsTheReceiver) {
  auto& screen = openLoaded(kFromOrderList);
  EXPECT_EQ(screen.supplyAlertButton, nullptr);
  EXPECT_EQ(screen.selectServiceTextField, nullptr);
  EXPECT_EQ(screen.selectFileLabel->frame().y(), screen.selectRecTextField->frame().maxY() + 5);
  EXPECT_LT(screen.popupView->frame().height(), 844 * 0.5 + 80 + 1);
}

// Focusing always empties the view and turns the text black. On leaving, empty text or text equal
// to the placeholder brings back the gray "Message", while anything else stays in black.
TEST_F(MessageComposeTest, TheMessagePlaceholderComesBackWhenTheTextIsEmptyOrThePlaceholder) {
  auto& screen = openLoaded(kSideMenu);
  app.tap(*screen.btnAddMessage);
  for (const auto& [typed, shown, color] :
       {std::tuple{"", "Message", kit::Color::lightGray()}, std::tuple{"Message", "Message", kit::Color::lightGray()},
        std::tuple{"Need tubes", "Need tubes", kit::Color::black()}}) {
    screen.messageTextView->becomeFirstResponder();
    EXPECT_EQ(screen.messageTextView->text(), "");
    EXPECT_EQ(screen.messageTextView->textColor(), kit::Color::black());
    app.type(*screen.messageTextView, typed);
    app.dismissKeyboard();
    EXPECT_EQ(screen.messageTextView->text(), shown) << typed;
    EXPECT_EQ(screen.messageTextView->textColor(), color) << typed;
    // Emptied so the next round starts from a blank view, not from the last shown text.
    screen.messageTextView->setText("");
  }
}

// The choose sheet offers four actions. A photo sets the file name "image.jpeg" and holds the
// image's bytes, while a document replaces it, titling the chip with its extension and holding the
// file's contents. Tapping the chip drops the attachment and hides the chip.
TEST_F(MessageComposeTest, OneAttachmentAtATimeShownOnTheChipWhichDropsItWhenTapped) {
  auto& screen = openLoaded(kSideMenu);
  app.tap(*screen.btnAddMessage);
  app.tap(*screen.selectFileButton);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Choose", "", {"Camera", "Galary", "Document", "Cancel"}}));
  app.tapAlertAction("Cancel");

  pickPhoto(*screen.selectFileButton);
  EXPECT_EQ(app.presented(), nullptr);
  EXPECT_TRUE(screen.documentPicked);
  EXPECT_EQ(screen.selectedFileName, "image.jpeg");
  EXPECT_EQ(screen.filenameButton->alpha(), 1);
  EXPECT_EQ(screen.filenameButton->currentTitle(), "image.jpeg");
  EXPECT_EQ(screen.selectedFileURL.substr(0, 2), "\xFF\xD8") << "JPEG bytes";

  pickDocument(*screen.selectFileButton, "notes.txt", "bring 4 lavender tops");
  EXPECT_EQ(screen.filenameButton->currentTitle(), "txt");
  EXPECT_EQ(screen.selectedFileURL, "bring 4 lavender tops");

  app.tap(*screen.filenameButton);
  EXPECT_FALSE(screen.documentPicked);
  EXPECT_EQ(screen.selectedFileName, "");
  EXPECT_TRUE(screen.selectedFileURL.empty());
  EXPECT_EQ(screen.filenameButton->alpha(), 0);
  EXPECT_EQ(screen.filenameButton->currentTitle(), "");
}

// Without a camera or photo library, each button gives a warning with a single OK and nothing is
// attached. A document that cannot be read afterwards leaves the earlier photo attached.
TEST_F(MessageComposeTest, WithoutACameraOrLibraryAWarningShowsAndNothingChanges) {
  auto& screen = openLoaded(kSideMenu);
  app.tap(*screen.btnAddMessage);
  app.tap(*screen.cameraPopupButton);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Warning", "You don't have camera", {"OK"}}));
  app.tapAlertAction("OK");
  kit::ImagePickerController::setSourceTypeAvailable(kit::ImagePickerSourceType::photoLibrary, false);
  app.tap(*screen.selectFileButton);
  app.tapAlertAction("Galary");
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Warning", "You don't have permission to access gallery.", {"OK"}}));
  app.tapAlertAction("OK");
  EXPECT_FALSE(screen.documentPicked);

  // A document that cannot be read keeps what was held.
  kit::ImagePickerController::setSourceTypeAvailable(kit::ImagePickerSourceType::camera, true);
  pickPhoto(*screen.cameraPopupButton);
  app.tap(*screen.selectFileButton);
  app.tapAlertAction("Document");
  std::dynamic_pointer_cast<kit::DocumentPickerViewController>(app.presented())
      ->pick({app.documentsPath() + "/gone.pdf"});
  app.settle();
  EXPECT_EQ(screen.selectedFileName, "image.jpeg");
}

// Cancel empties the subject, receiver, hub and attachment, restores the placeholder, unticks the
// supply alert and moves the file row back up. The dim button behind the card closes the form the
// same way.
TEST_F(MessageComposeTest, CancelClearsEverythingTypedChosenAndAttached) {
  auto& screen = openLoaded(kSideMenu);
  fill(screen, "Supplies", "Need tubes");
  app.tap(*screen.supplyAlertButton);
  pickFromList(screen, *screen.selectServiceButton, 1);
  pickPhoto(*screen.selectFileButton);
  app.tap(*screen.cancelPopupButton);

  EXPECT_FALSE(composeShown(screen));
  EXPECT_EQ(screen.subjectTextField->text(), "");
  EXPECT_EQ(screen.messageTextView->text(), "Message");
  EXPECT_EQ(screen.messageTextView->textColor(), kit::Color::lightGray());
  EXPECT_EQ(screen.selectRecTextField->text(), "");
  EXPECT_EQ(screen.selectedID, "");
  EXPECT_FALSE(screen.documentPicked);
  EXPECT_EQ(screen.filenameButton->alpha(), 0);
  EXPECT_EQ(screen.supplyChecked, "0");
  EXPECT_EQ(screen.supplyImage->image()->name, "unchecked.png");
  EXPECT_EQ(screen.selectServiceTextField->alpha(), 0);
  EXPECT_EQ(screen.selectServiceTextField->text(), "");
  EXPECT_EQ(screen.selectedHubId, "");
  EXPECT_EQ(screen.selectFileLabel->frame().y(), screen.selectServiceTextField->frame().y() + 5);

  // The dim behind the pop-up closes it the same way.
  app.tap(*screen.btnAddMessage);
  app.type(*screen.subjectTextField, "Again");
  // A finger on the dim below the card.
  EXPECT_EQ(app.window().hitTest({195, 800}), screen.hidePopupButton);
  screen.hidePopupButton->sendActions(kit::ControlEvent::touchUpInside);
  app.settle();
  EXPECT_FALSE(composeShown(screen));
  EXPECT_EQ(screen.subjectTextField->text(), "");
  app.advance(0.5);
}

}  // namespace
