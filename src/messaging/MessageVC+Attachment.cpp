// The compose pop-up's one attachment: a photo from the camera or the library, or a document.

#include <utility>

#include "messaging/AttachmentPicking.h"
#include "messaging/MessageVC.h"
#include "ui/Wiring.h"

// Three sources are offered, each bound to a member action of this controller.
void MessageVC::selectFileButtonAction() {
  presentAttachmentSources(*this, targetAction(*this, &MessageVC::openCamera),
                           targetAction(*this, &MessageVC::openGallery),
                           targetAction(*this, &MessageVC::openDocumentPicker));
}

void MessageVC::openCamera() { showImagePicker(kit::ImagePickerSourceType::camera); }

void MessageVC::openGallery() { showImagePicker(kit::ImagePickerSourceType::photoLibrary); }

void MessageVC::showImagePicker(kit::ImagePickerSourceType source) {
  // The controller registers itself as delegate, so the finish and cancel callbacks below come
  // back to it.
  presentImagePicker(*this, source, sharedAs<kit::ImagePickerControllerDelegate>());
}

void MessageVC::imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                                      const kit::ImagePickerInfo& info) {
  attachPickedImage(picker, info);
}

void MessageVC::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void MessageVC::attachPickedImage(kit::ImagePickerController& picker, const kit::ImagePickerInfo& info) {
  // The picker is closed before the result is read, so it closes even when nothing gets attached.
  picker.dismissViewController(true);
  // A pick that yields no photo keeps what was held before.
  auto photo = pickedPhoto(info);
  if (!photo) return;
  // All five attachment fields are set together here and cleared together in clearAttachment(), so
  // the chip, the uploaded name and type, the bytes and the flag never disagree.
  selectedFileName = photo->fileName;
  attachmentFileName_ = photo->fileName;
  attachmentMimeType_ = photo->mimeType;
  selectedFileURL = std::move(photo->bytes);
  documentPicked = true;
  showChip();
}

void MessageVC::openDocumentPicker() { presentDocumentPicker(*this, sharedAs<kit::DocumentPickerDelegate>()); }

void MessageVC::documentPickerDidPickDocumentAt(kit::DocumentPickerViewController&, const kit::URL& url) {
  attachPickedDocument(url);
}

void MessageVC::documentPickerWasCancelled(kit::DocumentPickerViewController& picker) {
  picker.dismissViewController(true);
}

void MessageVC::attachPickedDocument(const kit::URL& url) {
  // A document that cannot be read keeps what was held before.
  auto document = pickedDocument(url);
  if (!document) return;
  // The chip shows the document's extension, while the upload uses its full file name.
  selectedFileName = url.pathExtension();
  attachmentFileName_ = document->fileName;
  attachmentMimeType_ = document->mimeType;
  selectedFileURL = std::move(document->bytes);
  documentPicked = true;
  showChip();
}

void MessageVC::showChip() {
  filenameButton->setAlpha(1);
  filenameButton->setTitle(selectedFileName, kit::ControlState::normal);
}

void MessageVC::filenameButtonAction() { clearAttachment(); }

void MessageVC::clearAttachment() {
  // Setting alpha to 0 hides the chip. Every field set by an attach is reset here, so nothing from
  // an earlier pick is uploaded later.
  filenameButton->setAlpha(0);
  selectedFileName = "";
  selectedFileURL.clear();
  attachmentFileName_.clear();
  attachmentMimeType_.clear();
  documentPicked = false;
  filenameButton->setTitle("", kit::ControlState::normal);
}
