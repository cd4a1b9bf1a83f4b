// "Add Message": the checks, the form request without an attachment, the upload with one.

#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "messaging/MessageVC.h"
#include "model/SessionKeys.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/ToastAndOverlay.h"

namespace {

constexpr double kFormToastDuration = 0.8;
// After a successful upload the pop-up closes and the list reloads this much later.
constexpr double kAfterUploadDelay = 1.0;
constexpr const char* kMessagePlaceholder = "Message";
constexpr const char* kUploadMissingMessage = "Something wrong";

std::string describe(const FormFields& fields) {
  std::string text;
  for (const auto& field : fields) text += (text.empty() ? "" : ", ") + field.key + ": " + field.value;
  return "[" + text + "]";
}

}  // namespace

void MessageVC::addMessagePopupButtonAction() {
  // The message went; the pop-up, emptied, is about to close under its confirmation. A tap now
  // (the second click of a double click) has nothing to send and nothing to complain about.
  if (closingAfterSend_) return;
  validateAndSendMessage();
}

void MessageVC::validateAndSendMessage() {
  const char* problem = nullptr;
  if (subjectTextField->text().empty()) {
    problem = "Please fill subject first";
  } else if (messageTextView->text().empty() || messageTextView->text() == kMessagePlaceholder) {
    problem = "Please fill message first";
  } else if (selectRecTextField->text().empty()) {
    problem = "Please select admin";
  } else if (family() == MessageFamily::general && supplyChecked == "1" && selectServiceTextField->text().empty()) {
    problem = "Please select Service hub";
  }
  if (problem) {
    showToast(*this, problem);
    return;
  }
  if (documentPicked) {
    uploadMessageWithAttachment(selectedFileURL);
  } else {
    postStoreMessage();
  }
}

NewMessage MessageVC::newMessage() const {
  return NewMessage{storedTechId(),
                    selectedID,
                    supplyChecked,
                    selectedHubId,
                    subjectTextField->text(),
                    messageTextView->text(),
                    orderID,
                    selectedMessageClientID,
                    selectedMessagePatientID,
                    readMessageOrigin(messageOpenedFrom)};
}

RequestContent MessageVC::heldMessage(const MessageVC& screen) {
  if (screen.documentPicked) {
    return uploadContent(messageUpload(
        screen.family(), newMessageUploadFields(screen.family(), screen.newMessage()),
        MessageAttachment{screen.selectedFileURL, screen.attachmentFileName_, screen.attachmentMimeType_}));
  }
  return RequestContent(storeEndpoint(screen.family()))
      .withFields(newMessageFormFields(screen.family(), screen.newMessage()));
}

bool MessageVC::composeOpen(const MessageVC& screen) { return isStillShown(screen) && screen.popupView->alpha() > 0; }

// ---- Without an attachment: a form request

void MessageVC::postStoreMessage() {
  FormFields fields = newMessageFormFields(family(), newMessage());
  if (family() == MessageFamily::perOrder) kit::console("messageOpenedFrom: " + messageOpenedFrom);
  kit::console("store message body: " + formRequestBody(fields));
  auto self = sharedAs<MessageVC>();
  sendForm(SendingForm<MessageVC>{self, &MessageVC::heldMessage, &MessageVC::composeOpen}, storeEndpoint(family()),
           std::move(fields),
           [self](const ServerReply& reply, const FormAnswer& form) { self->handleStoreMessageReply(reply, form); });
}

void MessageVC::handleStoreMessageReply(const ServerReply& reply, const FormAnswer& form) {
  printServerReply(reply);
  auto sayOn = form.sayOn(reply.isOK());
  if (auto message = reply.message(); message && sayOn) confirmation_.show(*sayOn, *message, kFormToastDuration);
  progressOverlay::stop();
  // Anything but "OK" leaves the pop-up open with everything entered, to send again.
  if (!reply.isOK()) return;
  form.succeeded(
      {.onTheForm = [this] { closeComposePopup(); }, .serverNowHolds = [this] { postFetchMessages(storedTechId()); }});
}

// ---- With an attachment: a multipart upload

void MessageVC::uploadMessageWithAttachment(const kit::Data& bytes) {
  MultipartUpload upload = messageUpload(family(), newMessageUploadFields(family(), newMessage()),
                                         MessageAttachment{bytes, attachmentFileName_, attachmentMimeType_});
  kit::console("upload parts: " + describe(upload.parameters));
  auto self = sharedAs<MessageVC>();
  uploadForm(SendingForm<MessageVC>{self, &MessageVC::heldMessage, &MessageVC::composeOpen}, std::move(upload),
             [self](const UploadReply& reply, const FormAnswer& form) { self->handleMessageUploadReply(reply, form); });
}

void MessageVC::handleMessageUploadReply(const UploadReply& reply, const FormAnswer& form) {
  // Only a reply whose status is "OK" comes here; the road's own handling has shown any other
  // status's message (or "Something wrong") and left the pop-up as it was.
  if (auto sayOn = form.sayOn(true)) confirmation_.show(*sayOn, reply.reply.message().value_or(kUploadMissingMessage));
  auto self = sharedAs<MessageVC>();
  form.succeeded({.onTheForm =
                      [this] {
                        // What was sent leaves the pop-up at once, and the pop-up takes no further send
                        // before it closes.
                        forgetSentMessage();
                        closingAfterSend_ = true;
                      },
                  // Not cancelled when the screen is left: the delay keeps the screen until it has
                  // run. A pop-up closed (by Cancel) and opened again meanwhile is another message's,
                  // and stays.
                  .serverNowHolds =
                      [self] {
                        kit::MainQueue::main().asyncAfter(kAfterUploadDelay, [self] {
                          if (self->closingAfterSend_) self->closeComposePopup();
                          self->postFetchMessages(storedTechId());
                        });
                      }});
}
