// A reply in the thread: a text, with or without one attachment, to the thread's other party.

#include <utility>

#include "kit/foundation/MainQueue.h"
#include "messaging/AttachmentPicking.h"
#include "messaging/MessageListVC.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

constexpr double kEmptyTextToastDuration = 0.7;
constexpr double kFormToastDuration = 0.8;
// After a successful upload the input clears and the thread reloads this much later.
constexpr double kAfterUploadDelay = 1.0;

// The thread's first record, which a reply is addressed from; nullptr when there is none.
const nlohmann::json* firstRecord(const nlohmann::json& thread) {
  if (!thread.is_array() || thread.empty() || !thread[0].is_object()) return nullptr;
  return &thread[0];
}

ThreadReply replyOf(const MessageListVC& screen) {
  static const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json* first = firstRecord(screen.messageDataArray);
  return threadReply(JsonValue(first ? first : &empty), screen.family(),
                     userDefaults().stringForKey(SessionKey::techUserId), screen.messageTextField->text(),
                     screen.orderID);
}

}  // namespace

bool MessageListVC::hasThreadToAnswer() const { return firstRecord(messageDataArray) != nullptr; }

void MessageListVC::sendMessageButtonAction() {
  // With no record there is nobody to address and no thread to name: a reply would start a
  // stray thread. What was typed and attached stays.
  if (!hasThreadToAnswer()) {
    showToast(*this, "There is no message to reply to");
    return;
  }
  if (messageTextField->text().empty()) {
    showToast(*this, "Enter message", kEmptyTextToastDuration);
    return;
  }
  messageTextField->textView()->resignFirstResponder();
  if (documentPicked && selectedFileURL) {
    storeMessageMultipart(*selectedFileURL);
  } else {
    storeMessageForm();
  }
}

// ---- The attachment

void MessageListVC::SelectFileButtonAction() {
  presentAttachmentSources(*this, targetAction(*this, &MessageListVC::openCamera),
                           targetAction(*this, &MessageListVC::openGallery),
                           targetAction(*this, &MessageListVC::openDocumentPicker));
}

void MessageListVC::openCamera() { showImagePicker(kit::ImagePickerSourceType::camera); }

void MessageListVC::openGallery() { showImagePicker(kit::ImagePickerSourceType::photoLibrary); }

void MessageListVC::openDocumentPicker() { presentDocumentPicker(*this, sharedAs<kit::DocumentPickerDelegate>()); }

void MessageListVC::showImagePicker(kit::ImagePickerSourceType source) {
  presentImagePicker(*this, source, sharedAs<kit::ImagePickerControllerDelegate>());
}

void MessageListVC::imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                                          const kit::ImagePickerInfo& info) {
  picker.dismissViewController(true);
  // A pick that yields no photo keeps what was pending before.
  if (auto photo = pickedPhoto(info)) holdAttachment(std::move(*photo), photo->fileName);
}

void MessageListVC::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void MessageListVC::documentPickerDidPickDocumentAt(kit::DocumentPickerViewController&, const kit::URL& url) {
  // A document that cannot be read keeps what was pending before. The chip shows the extension.
  if (auto document = pickedDocument(url)) holdAttachment(std::move(*document), url.pathExtension());
}

void MessageListVC::documentPickerWasCancelled(kit::DocumentPickerViewController& picker) {
  picker.dismissViewController(true);
}

void MessageListVC::holdAttachment(MessageAttachment attachment, std::string chipTitle) {
  selectedFileName = std::move(chipTitle);
  attachmentFileName_ = std::move(attachment.fileName);
  attachmentMimeType_ = std::move(attachment.mimeType);
  selectedFileURL = std::move(attachment.bytes);
  documentPicked = true;
  filenameButton->setAlpha(1);
  filenameButton->setTitle(selectedFileName, kit::ControlState::normal);
}

void MessageListVC::filenameButtonAction() {
  selectedFileName = "";
  selectedFileURL.reset();
  attachmentFileName_.clear();
  attachmentMimeType_.clear();
  documentPicked = false;
  filenameButton->setAlpha(0);
  filenameButton->setTitle("", kit::ControlState::normal);
}

// ---- Without an attachment: a form request

RequestContent MessageListVC::heldReply(const MessageListVC& screen) {
  // What the person put in: the text and the attachment. Whom it goes to comes from the thread,
  // which a reload may bring anew meanwhile.
  RequestContent content(storeEndpoint(screen.family()));
  content.withFields({{"message", screen.messageTextField->text()}});
  if (screen.documentPicked && screen.selectedFileURL) {
    content.withFile("attachment", screen.attachmentFileName_, screen.attachmentMimeType_, *screen.selectedFileURL);
  }
  return content;
}

void MessageListVC::storeMessageForm() {
  auto self = sharedAs<MessageListVC>();
  sendForm(SendingForm<MessageListVC>{self, &MessageListVC::heldReply}, storeEndpoint(family()),
           threadReplyFormFields(family(), replyOf(*this)),
           [self](const ServerReply& reply, const FormAnswer& form) { self->handleStoreMessageReply(reply, form); });
}

void MessageListVC::handleStoreMessageReply(const ServerReply& reply, const FormAnswer& form) {
  // The refresh that follows a success leaves this on screen until it has been read.
  auto sayOn = form.sayOn(reply.isOK());
  if (auto message = reply.message(); message && sayOn) confirmation_.show(*sayOn, *message, kFormToastDuration);
  progressOverlay::stop();
  // Anything but "OK" keeps what was typed, to send again.
  if (!reply.isOK()) return;
  form.succeeded({.onTheForm =
                      [this] {
                        clearInput();
                        layoutInputBarAtBottom();
                      },
                  .serverNowHolds = [this] { fetchConversation(); }});
}

void MessageListVC::clearInput() {
  auto& textView = *messageTextField->textView();
  textView.setText("");
  // A long text may have been scrolled; the placeholder sits at the top of the emptied view.
  textView.setContentOffset({0, 0});
  // The bar measures itself anew for the empty text.
  messageTextField->textViewDidChange(textView);
}

// ---- With an attachment: a multipart upload

void MessageListVC::storeMessageMultipart(const kit::Data& bytes) {
  MultipartUpload upload = messageUpload(family(), threadReplyUploadFields(family(), replyOf(*this)),
                                         MessageAttachment{bytes, attachmentFileName_, attachmentMimeType_});
  auto self = sharedAs<MessageListVC>();
  uploadForm(SendingForm<MessageListVC>{self, &MessageListVC::heldReply}, std::move(upload),
             [self](const UploadReply& reply, const FormAnswer& form) { self->handleReplyUploadReply(reply, form); });
}

void MessageListVC::handleReplyUploadReply(const UploadReply& reply, const FormAnswer& form) {
  // Only an "OK" comes here; the road has shown any other status's message and kept the input.
  if (auto sayOn = form.sayOn(true)) confirmation_.show(*sayOn, reply.reply.message().value_or("Something wrong"));
  auto self = sharedAs<MessageListVC>();
  // What the input holds now was written after this was sent: it stays, as it is laid out, and
  // the thread is asked for again all the same. Not cancelled when the screen is left: the delay
  // keeps the screen until it has run.
  const bool held = form.stillHeld();
  form.succeeded({.onTheForm =
                      [this] {
                        // What was sent leaves the input at once: a tap before the reset below sends
                        // nothing again.
                        clearInput();
                        filenameButtonAction();
                      },
                  .serverNowHolds =
                      [self, held] {
                        kit::MainQueue::main().asyncAfter(kAfterUploadDelay, [self, held] {
                          held ? self->resetAfterReply() : self->fetchConversation();
                        });
                      }});
}

void MessageListVC::resetAfterReply() {
  layoutInputBarAtBottom();
  fetchConversation();
}
