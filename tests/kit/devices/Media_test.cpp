/*
 * Exercises the media controllers through a Screen that is the window's root and the delegate of
 * both pickers. Each test presents a controller from the screen and drives it with pick, cancel or
 * complete. It then checks what the screen still presents and which events and images the delegate
 * recorded. The fixture makes the window key. On teardown it resets the static state touched here
 * (the key window, source-type availability and the record of shared items), so no test sees
 * another's settings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "kit/media/ActivityViewController.h"
#include "kit/media/DocumentPickerViewController.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/Window.h"

namespace kit::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A screen that opens the pickers as the application's screens do: it closes the photo
// picker itself and keeps the image once the dismissal has completed.
class Screen : public ViewController, public ImagePickerControllerDelegate, public DocumentPickerDelegate {
 public:
  // Records the event at once but keeps the images only in the dismissal completion. The tests
  // read them right after pick, so they also check that this completion has run by the time pick
  // returns.
  void imagePickerControllerDidFinishPicking(ImagePickerController& picker, const ImagePickerInfo& info) override {
    events.push_back("picked");
    picker.dismissViewController(true, [this, info] {
      original = info.originalImage;
      edited = info.editedImage;
    });
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override {
    events.push_back("cancelled");
    picker.dismissViewController(true);
  }
  // The suffix is added only while the picker still has a presenting controller, so its absence in
  // the expected event shows the picker had closed before the file arrived. lastPathComponent
  // keeps the extension, giving "report 2.pdf .pdf".
  void documentPickerDidPickDocumentAt(DocumentPickerViewController& picker, const URL& url) override {
    events.push_back("document " + url.lastPathComponent() + " ." + url.pathExtension() +
                     (picker.presentingViewController() ? " (picker still shown)" : ""));
  }
  void documentPickerWasCancelled(DocumentPickerViewController&) override { events.push_back("document cancelled"); }

  // All four callbacks append here in call order, and the tests compare the whole sequence.
  std::vector<std::string> events;
  std::shared_ptr<Image> original;
  std::shared_ptr<Image> edited;
};

class MediaTest : public DeviceTest {
 protected:
  // window and screen are member initialisers, so both exist before this body runs.
  MediaTest() {
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
  }
  ~MediaTest() override {
    Window::resetKeyWindow();
    ImagePickerController::resetSourceTypeAvailability();
    ActivityViewController::clearSharedItems();
  }

  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<Screen> screen = std::make_shared<Screen>();
};

TEST_F(MediaTest, PickedImageReachesTheDelegateWhichClosesThePicker) {
  // allowsEditing configures the picker, giveEdited decides whether pick gets a crop, and the last
  // two fields say what editedImage should hold.
  struct Case {
    const char* name;
    bool allowsEditing;
    bool giveEdited;
    bool expectEdited;
    bool expectEditedIsCrop;
  };
  // In the first case a crop is given but editing is off, so no edited image arrives. In the
  // third, editing is on but pick gets nullptr, so the edited image is the photo itself.
  const Case cases[] = {
      {"no editing: original only", false, true, false, false},
      {"editing, cropped by the person", true, true, true, true},
      {"editing, no crop offered: the original stands in", true, false, true, false},
  };
  for (const auto& c : cases) {
    auto picker = std::make_shared<ImagePickerController>();
    picker->setSourceType(ImagePickerSourceType::photoLibrary);
    picker->setAllowsEditing(c.allowsEditing);
    picker->setDelegate(screen->sharedAs<ImagePickerControllerDelegate>());
    screen->presentViewController(picker, true);
    ASSERT_EQ(screen->presentedViewController(), picker) << c.name;

    auto photo = Image::pixels(2, 1, {1, 2, 3, 255, 4, 5, 6, 255});
    auto crop = Image::pixels(1, 1, {1, 2, 3, 255});
    picker->pick(photo, c.giveEdited ? crop : nullptr);
    // Being nullptr right after pick means the delegate's animated dismissal completed before pick
    // returned.
    EXPECT_EQ(screen->presentedViewController(), nullptr) << c.name;
    EXPECT_EQ(screen->original, photo) << c.name;
    EXPECT_EQ(screen->edited != nullptr, c.expectEdited) << c.name;
    if (c.expectEdited) {
      EXPECT_EQ(screen->edited, c.expectEditedIsCrop ? crop : photo) << c.name;
    }
  }

  // No source type is set on this picker; cancelling only needs the delegate.
  auto picker = std::make_shared<ImagePickerController>();
  picker->setDelegate(screen->sharedAs<ImagePickerControllerDelegate>());
  screen->presentViewController(picker, true);
  picker->cancel();
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  // One "picked" per case, in order, then the final cancel.
  EXPECT_THAT(screen->events, ElementsAre("picked", "picked", "picked", "cancelled"));
}

TEST_F(MediaTest, SourceAvailabilityIsSettableAndAPickerWithoutDelegateCloses) {
  // By default the photo library is available and the camera is not, until set otherwise.
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::photoLibrary));
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::camera));
  ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::camera, true);
  ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::photoLibrary, false);
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::camera));
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::photoLibrary));

  auto picker = std::make_shared<ImagePickerController>();
  std::weak_ptr<ImagePickerController> weak = picker;
  screen->presentViewController(picker, true);
  // After the reset only the presentation holds the picker, which is why it is reached through
  // weak.lock().
  picker.reset();
  // There is no delegate, so the picker has to close itself. Once closed nothing owns it, and weak
  // expires.
  weak.lock()->pick(Image::named("photo"));
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_TRUE(weak.expired()) << "nothing keeps a closed picker alive";
}

TEST_F(MediaTest, DocumentPickerClosesItselfThenDeliversTheFile) {
  auto picker = std::make_shared<DocumentPickerViewController>(
      std::vector<std::string>{kUTTypePDF, kUTTypeJPEG, kUTTypeSpreadsheet}, DocumentPickerMode::importCopy);
  picker->setDelegate(screen->sharedAs<DocumentPickerDelegate>());
  picker->setModalPresentationStyle(ModalPresentationStyle::formSheet);
  // Each type identifier expands to its file extensions, in the order the types were given; the
  // spreadsheet type alone gives five.
  EXPECT_THAT(picker->allowedExtensions(), ElementsAre("pdf", "jpg", "jpeg", "xls", "xlsx", "ods", "csv", "numbers"));
  screen->presentViewController(picker, true);
  // Of the two files only the first is delivered.
  picker->pick({"/home/tech/Documents/report 2.pdf", "/home/tech/Documents/other.pdf"});
  EXPECT_EQ(screen->presentedViewController(), nullptr);

  // The same picker object is presented again; a cancel and an empty pick each report a
  // cancellation.
  screen->presentViewController(picker, true);
  picker->cancel();
  screen->presentViewController(picker, true);
  picker->pick({});
  EXPECT_THAT(screen->events, ElementsAre("document report 2.pdf .pdf", "document cancelled", "document cancelled"));
}

TEST_F(MediaTest, ShareSheetRecordsWhatItSharesAndReportsTheOutcome) {
  auto file = URL::fileURLWithPath("/home/tech/Documents/label.pdf");
  auto sheet = std::make_shared<ActivityViewController>(std::vector<URL>{file});
  std::vector<std::string> outcomes;
  // An absent activity type is recorded as "none".
  sheet->setCompletionWithItemsHandler([&](const std::optional<std::string>& type, bool completed) {
    outcomes.push_back(type.value_or("none") + (completed ? " done" : " closed"));
  });
  // sharedItems holds one item list per presentation, so it stays empty until the sheet is shown.
  EXPECT_THAT(ActivityViewController::sharedItems(), IsEmpty());
  screen->presentViewController(sheet, true);
  EXPECT_THAT(ActivityViewController::sharedItems(), ElementsAre(ElementsAre(file)));
  // Completing closes the sheet and calls the handler once with the activity type and the
  // completed flag.
  sheet->complete("save-to-files", true);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_THAT(outcomes, ElementsAre("save-to-files done"));
}

}  // namespace
}  // namespace kit::testing
