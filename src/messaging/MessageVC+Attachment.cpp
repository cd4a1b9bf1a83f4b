// The compose pop-up's one attachment: a photo from the camera or the library, or a document.

#include "kit/foundation/Console.h"
#include "kit/foundation/FileManager.h"
#include "kit/net/JPEG.h"
#include "kit/ui/AlertController.h"
#include "messaging/MessageVC.h"
#include "net/Utility.h"

namespace {

constexpr double kPhotoQuality = 0.4;

}  // namespace

void MessageVC::selectFileButtonAction() {
  auto sheet = kit::AlertController::make("Choose", "", kit::AlertControllerStyle::actionSheet);
  auto weak = std::weak_ptr<MessageVC>(sharedAs<MessageVC>());
  auto choice = [weak](void (MessageVC::*action)()) {
    return [weak, action](kit::AlertAction&) {
      if (auto self = weak.lock()) ((*self).*action)();
    };
  };
  sheet->addAction(
      kit::AlertAction::make("Camera", kit::AlertActionStyle::defaultStyle, choice(&MessageVC::openCamera)));
  sheet->addAction(
      kit::AlertAction::make("Galary", kit::AlertActionStyle::defaultStyle, choice(&MessageVC::openGallery)));
  sheet->addAction(
      kit::AlertAction::make("Document", kit::AlertActionStyle::defaultStyle, choice(&MessageVC::openDocumentPicker)));
  sheet->addAction(kit::AlertAction::make("Cancel", kit::AlertActionStyle::cancel));
  presentViewController(sheet, true);
}

void MessageVC::openCamera() { showImagePicker(kit::ImagePickerSourceType::camera); }

void MessageVC::openGallery() { showImagePicker(kit::ImagePickerSourceType::photoLibrary); }

void MessageVC::showImagePicker(kit::ImagePickerSourceType source) {
  if (!kit::ImagePickerController::isSourceTypeAvailable(source)) {
    Utility::shared().showAlert("Warning",
                                source == kit::ImagePickerSourceType::camera
                                    ? "You don't have camera"
                                    : "You don't have permission to access gallery.",
                                *this);
    return;
  }
  auto picker = kit::ViewController::make<kit::ImagePickerController>();
  picker->setSourceType(source);
  picker->setAllowsEditing(true);
  picker->setDelegate(sharedAs<kit::ImagePickerControllerDelegate>());
  presentViewController(picker, true);
}

void MessageVC::imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                                      const kit::ImagePickerInfo& info) {
  attachPickedImage(picker, info);
}

void MessageVC::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void MessageVC::attachPickedImage(kit::ImagePickerController& picker, const kit::ImagePickerInfo& info) {
  picker.dismissViewController(true);
  // A pick that yields no photo that can be compressed keeps what was held before.
  std::optional<kit::Data> jpeg;
  if (info.editedImage) jpeg = kit::encodeJPEG(*info.editedImage, kPhotoQuality);
  if (!jpeg) {
    kit::console("no photo to attach");
    return;
  }
  MessageAttachment photo = photoAttachment(std::move(*jpeg));
  selectedFileURL = std::move(photo.bytes);
  selectedFileName = photo.fileName;
  attachmentFileName_ = photo.fileName;
  attachmentMimeType_ = photo.mimeType;
  documentPicked = true;
  showChip();
}

void MessageVC::openDocumentPicker() {
  auto picker = kit::ViewController::make<kit::DocumentPickerViewController>(
      std::vector<std::string>{kit::kUTTypePDF, kit::kUTTypeText, kit::kUTTypePNG, kit::kUTTypeJPEG, kit::kUTTypeRTF,
                               kit::kUTTypeSpreadsheet},
      kit::DocumentPickerMode::importCopy);
  picker->setAllowsMultipleSelection(false);
  picker->setModalPresentationStyle(kit::ModalPresentationStyle::formSheet);
  picker->setDelegate(sharedAs<kit::DocumentPickerDelegate>());
  presentViewController(picker, true);
}

void MessageVC::documentPickerDidPickDocumentAt(kit::DocumentPickerViewController&, const kit::URL& url) {
  attachPickedDocument(url);
}

void MessageVC::documentPickerWasCancelled(kit::DocumentPickerViewController& picker) {
  picker.dismissViewController(true);
}

void MessageVC::attachPickedDocument(const kit::URL& url) {
  kit::console(url.string());
  kit::console(url.lastPathComponent());
  kit::console(url.pathExtension());
  auto contents = kit::FileManager::defaultManager().readData(url.path());
  if (!contents.ok()) {
    // A document that cannot be read keeps what was held before.
    kit::console("the document could not be read: " + contents.error());
    return;
  }
  MessageAttachment document = documentAttachment(std::move(*contents), url.lastPathComponent());
  selectedFileName = url.pathExtension();
  selectedFileURL = std::move(document.bytes);
  attachmentFileName_ = document.fileName;
  attachmentMimeType_ = document.mimeType;
  documentPicked = true;
  showChip();
}

void MessageVC::showChip() {
  filenameButton->setAlpha(1);
  filenameButton->setTitle(selectedFileName, kit::ControlState::normal);
}

void MessageVC::filenameButtonAction() { clearAttachment(); }

void MessageVC::clearAttachment() {
  filenameButton->setAlpha(0);
  selectedFileName = "";
  selectedFileURL.clear();
  attachmentFileName_.clear();
  attachmentMimeType_.clear();
  documentPicked = false;
  filenameButton->setTitle("", kit::ControlState::normal);
}
