/*
 * Builds the attachment source sheet and the pickers, then turns what a picker returns into a
 * MessageAttachment: either the edited image as JPEG, or a document's whole bytes under its file
 * name. Each failure prints to the console and yields nothing, so the caller keeps whatever it
 * already held.
 */
#include "messaging/AttachmentPicking.h"

#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Console.h"
#include "kit/foundation/FileManager.h"
#include "kit/net/JPEG.h"
#include "kit/ui/AlertController.h"
#include "net/Utility.h"

namespace {

// The compression quality handed to encodeJPEG for every picked photo.
constexpr double kPhotoQuality = 0.4;

}  // namespace

void presentAttachmentSources(kit::ViewController& screen, std::function<void()> camera, std::function<void()> gallery,
                              std::function<void()> document) {
  auto sheet = kit::AlertController::make("Choose", "", kit::AlertControllerStyle::actionSheet);
  // Wraps each plain callback in the action-handler signature and moves it in, so each action owns
  // its callback. Cancel gets no handler and only dismisses.
  auto run = [](std::function<void()> action) { return [action = std::move(action)](kit::AlertAction&) { action(); }; };
  sheet->addAction(kit::AlertAction::make("Camera", kit::AlertActionStyle::defaultStyle, run(std::move(camera))));
  sheet->addAction(kit::AlertAction::make("Galary", kit::AlertActionStyle::defaultStyle, run(std::move(gallery))));
  sheet->addAction(kit::AlertAction::make("Document", kit::AlertActionStyle::defaultStyle, run(std::move(document))));
  sheet->addAction(kit::AlertAction::make("Cancel", kit::AlertActionStyle::cancel));
  screen.presentViewController(sheet, true);
}

void presentImagePicker(kit::ViewController& screen, kit::ImagePickerSourceType source,
                        std::weak_ptr<kit::ImagePickerControllerDelegate> delegate) {
  // On an unavailable source, the camera gets its own text and every other source reads as a
  // gallery permission problem. No picker is shown in either case.
  if (!kit::ImagePickerController::isSourceTypeAvailable(source)) {
    Utility::shared().showAlert("Warning",
                                source == kit::ImagePickerSourceType::camera
                                    ? "You don't have camera"
                                    : "You don't have permission to access gallery.",
                                screen);
    return;
  }
  auto picker = kit::ViewController::make<kit::ImagePickerController>();
  picker->setSourceType(source);
  picker->setAllowsEditing(true);
  // The delegate arrives as a weak_ptr, which does not own the screen that usually is the
  // delegate.
  picker->setDelegate(std::move(delegate));
  screen.presentViewController(picker, true);
}

void presentDocumentPicker(kit::ViewController& screen, std::weak_ptr<kit::DocumentPickerDelegate> delegate) {
  auto picker = kit::ViewController::make<kit::DocumentPickerViewController>(
      std::vector<std::string>{kit::kUTTypePDF, kit::kUTTypeText, kit::kUTTypePNG, kit::kUTTypeJPEG, kit::kUTTypeRTF,
                               kit::kUTTypeSpreadsheet},
      kit::DocumentPickerMode::importCopy);
  picker->setAllowsMultipleSelection(false);
  picker->setModalPresentationStyle(kit::ModalPresentationStyle::formSheet);
  picker->setDelegate(std::move(delegate));
  screen.presentViewController(picker, true);
}

std::optional<MessageAttachment> pickedPhoto(const kit::ImagePickerInfo& info) {
  std::optional<kit::Data> jpeg;
  // Only the edited image is used. An unedited pick and a failed encoding both leave jpeg empty
  // and yield nothing.
  if (info.editedImage) jpeg = kit::encodeJPEG(*info.editedImage, kPhotoQuality);
  if (!jpeg) {
    kit::console("no photo to attach");
    return std::nullopt;
  }
  return photoAttachment(std::move(*jpeg));
}

std::optional<MessageAttachment> pickedDocument(const kit::URL& url) {
  kit::console(url.string());
  kit::console(url.lastPathComponent());
  kit::console(url.pathExtension());
  // The file is read whole by its path. The attachment's name comes from the URL's last component.
  auto contents = kit::FileManager::defaultManager().readData(url.path());
  if (!contents.ok()) {
    kit::console("the document could not be read: " + contents.error());
    return std::nullopt;
  }
  return documentAttachment(std::move(*contents), url.lastPathComponent());
}
