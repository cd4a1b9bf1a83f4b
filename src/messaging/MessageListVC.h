#pragma once

// The thread of one conversation, shown as a chat: the technician's own messages as cyan
// bubbles on the right, everybody else's as white bubbles on the left, in the thread's order,
// with a growing input bar pinned to the bottom to reply (a text, and optionally one photo or
// document), and a download button beside every message that carries a file.
//
// The message screen opens it with its family (`screenType`), its order and the conversation's
// records (`messageDataArray`). Opening makes no request: the thread shown is the one handed
// over, and it is loaded again from the server only after a reply has been sent, found in the
// family's conversations by the identifier of its first record (a text or a number); when none
// matches, or the load was refused past its bound (which a toast says), the thread stays as it was. A thread without a
// record has nobody to reply to: the send says so and keeps what was typed. The refresh's toast waits until the send's
// confirmation has been read.
//
// The input strip sits at the bottom of the screen and rides on the keyboard while the reply is
// typed; return closes the keyboard instead of breaking the line. A pending attachment shows
// as a chip above the strip; a tap on the chip drops it.
//
// Requests hold the screen strongly (a pending request keeps it alive until handled); views
// hold it weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kit/foundation/ByteCountFormatter.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/URL.h"
#include "kit/media/DocumentPickerViewController.h"
#include "kit/media/ImagePickerController.h"
#include "kit/net/URLSession.h"
#include "kit/ui/Button.h"
#include "kit/ui/InputBar.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "kit/ui/Toast.h"
#include "kit/ui/ViewController.h"
#include "messaging/MessageRecords.h"
#include "messaging/SendConfirmation.h"
#include "net/MultipartUpload.h"
#include "net/ServerReply.h"
#include "ui/FormSend.h"

// What the office attaches is a photo or a document: 50 MB is far beyond either, and bounds what
// a broken or hostile server can put on the phone's disk.
inline constexpr int64_t kMaxAttachmentBytes = 50 * 1024 * 1024;

class MessageListVC : public kit::ViewController,
                      public kit::TableViewDataSource,
                      public kit::TableViewDelegate,
                      public kit::InputBarDelegate,
                      public kit::ImagePickerControllerDelegate,
                      public kit::DocumentPickerDelegate {
 public:
  MessageListVC();
  ~MessageListVC() override;
  const char* className() const override { return "MessageListVC"; }

  // ---- Outlets of the scene (built by loadView)
  std::shared_ptr<kit::View> containerView;  // hosts the message table
  std::shared_ptr<kit::Button> btnBack;

  // ---- The thread and what is built around it
  std::shared_ptr<kit::TableView> messagesTableView;
  nlohmann::json allMessagesArray = nlohmann::json::array();  // the rows shown
  nlohmann::json messageDataArray = nlohmann::json::array();  // the thread handed over, then the reloaded one
  std::shared_ptr<kit::ProgressView> progressView;            // download progress
  std::shared_ptr<kit::View> progessBackView;                 // the dim behind the progress bar
  std::optional<kit::URL> destinationFileUrl;                 // where the running download is saved
  std::shared_ptr<kit::Button> filenameButton;                // the pending attachment's chip
  std::string selectedFileName;                               // what the chip shows
  std::optional<kit::Data> selectedFileURL;                   // the pending attachment's bytes
  bool documentPicked = false;                                // an attachment is pending
  std::shared_ptr<kit::ScrollView> scrollView;                // the bottom strip holding the input bar
  std::shared_ptr<kit::InputBar> messageTextField;
  std::shared_ptr<kit::KeyboardObserverView> keyboardObserver;
  std::string screenType;  // "order" for an order's conversation; anything else, an office thread
  std::string orderID;
  kit::ByteCountFormatter byteFormatter;

  // The observer view rides on the keyboard while this screen is first responder.
  bool canBecomeFirstResponder() const { return true; }
  std::shared_ptr<kit::View> inputAccessoryView() const { return keyboardObserver; }

  // ---- Screen (MessageListVC.cpp)
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void backButtonAction();

  // ---- Table
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // ---- Refresh
  void fetchConversation();
  void handleConversationReply(const ServerReply& reply);

  // ---- Input strip and keyboard (MessageListVC+Input.cpp)
  void layoutInputBarAtBottom();
  void restoreInputBar();
  void inputBarDidEndEditing(kit::InputBar& bar) override;
  bool inputBarShouldChangeText(kit::InputBar& bar, kit::TextRange range, const std::string& replacement) override;
  void keyboardWillShowWithNotification(const kit::Notification& notification);
  void keyboardWillHideWithNotification(const kit::Notification& notification);
  void keyboardFrameChangedWithNotification(const kit::Notification& notification);

  // ---- Replies (MessageListVC+Reply.cpp)
  void sendMessageButtonAction();
  void SelectFileButtonAction();
  void openCamera();
  void openGallery();
  void openDocumentPicker();
  void showImagePicker(kit::ImagePickerSourceType source);
  void filenameButtonAction();
  void imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                             const kit::ImagePickerInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;
  void documentPickerDidPickDocumentAt(kit::DocumentPickerViewController& picker, const kit::URL& url) override;
  void documentPickerWasCancelled(kit::DocumentPickerViewController& picker) override;
  // What the input holds now, as what Send would send of it: the text, and the attachment when
  // one is pending.
  static RequestContent heldReply(const MessageListVC& screen);
  void storeMessageForm();
  // A successful reply empties the input only while it still holds what was sent (`form`): a
  // text edited (or an attachment picked) since stays, to be sent, or is answered by its own
  // reply.
  void handleStoreMessageReply(const ServerReply& reply, const FormAnswer& form);
  void storeMessageMultipart(const kit::Data& bytes);
  void handleReplyUploadReply(const UploadReply& reply, const FormAnswer& form);
  void resetAfterReply();

  // ---- Attachments (MessageListVC+Download.cpp)
  // The download button of row `sender.tag()`: downloads that message's file and shares it.
  void downloadFileButtonActionWithSender(kit::Control& sender);
  void downloadAttachment(const std::string& link, const std::string& name);
  void showDownloadProgress(int64_t written, int64_t expected);
  // `location`: the finished download's temporary file (deleted when this returns).
  void shareDownloadedFile(const std::string& location);
  void showDownloadError(const std::string& error);
  // Ends the running download, if any, without a word, and hides the dim.
  void cancelDownload();

  MessageFamily family() const { return messageFamily(screenType); }

 private:
  // Lays the rows out and makes the table's content `extra` taller than they are.
  void growTableContent(double extra);
  // Nothing to scroll to in an empty thread.
  void scrollToLastRow();
  // The strip directly on a keyboard of that height.
  void placeStripOnKeyboard(double keyboardHeight);
  // The chip above the strip, wherever the strip is.
  void placeChip();
  void holdAttachment(MessageAttachment attachment, std::string chipTitle);
  // Empties the input bar, which then fits its height to no text.
  void clearInput();
  // Whether the thread has a first record to address a reply from.
  bool hasThreadToAnswer() const;

  SendConfirmation confirmation_;                  // the last send's toast, before the refresh's
  std::shared_ptr<kit::URLSessionTask> download_;  // the running download, until it ends
  // What goes out as the file part, beside the bytes the chip stands for.
  std::string attachmentFileName_;
  std::string attachmentMimeType_;
};
