#pragma once

// The message screen: the conversations of one family with the office, and a pop-up over the
// list in which the technician writes a new message.
//
// The side menu opens it with nothing set: the general threads ("fetchmessages"). The client
// screen, the order list and the order detail open an order's conversations: `screenType`
// "order", the order's id and reference, and from the client screen the client and the patient,
// with `messageOpenedFrom` saying which of them it was. The list is loaded every time the
// screen appears, so coming back from a thread shows it current; a failed load keeps the rows,
// and one refused past its bound says so in a toast (ConversationsLoad.h).
// Selecting a row opens the thread ("MessageListVC") with the conversation's records.
//
// The compose pop-up is built in code over the screen's view when it loads, hidden, and only
// faded in and out afterwards. It asks for a subject, the text ("Message" in grey until
// edited), an admin as receiver (from "adminlist", loaded once), and in the general family an
// optional supply alert for a service hub (from "servicehub", loaded once); it holds at most
// one attachment, a photo (camera or library) or a document. "Add Message" checks the form and
// sends it to the family's store endpoint: as a form request without an attachment, as a
// multipart upload with one. Only a successful send closes and clears the pop-up, and only
// while the pop-up is shown and still holds what it sent (after Cancel, or with another message
// written since, the pop-up stays as it is); every success reloads the list, whose toast waits
// until the send's confirmation has been read. Anything else leaves what was typed and attached
// as it was. The same message sent again while the first is on its way (the pop-up cancelled and
// written again) joins it.
//
// Requests hold the screen strongly (a pending request keeps it alive until handled); views
// hold it weakly.

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kit/foundation/Data.h"
#include "kit/media/DocumentPickerViewController.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"
#include "messaging/MessageRecords.h"
#include "messaging/SendConfirmation.h"
#include "net/MultipartUpload.h"
#include "net/ServerReply.h"
#include "ui/FormSend.h"

class MessageCell;

class MessageVC : public kit::ViewController,
                  public kit::TableViewDataSource,
                  public kit::TableViewDelegate,
                  public kit::TextViewDelegate,
                  public kit::TextFieldDelegate,
                  public kit::ImagePickerControllerDelegate,
                  public kit::DocumentPickerDelegate {
 public:
  const char* className() const override { return "MessageVC"; }

  // ---- Outlets of the scene (built by loadView)
  std::shared_ptr<kit::Label> headingTitleLabel;
  std::shared_ptr<kit::TableView> tblMessageList;
  std::shared_ptr<kit::Button> btnBack;
  std::shared_ptr<kit::Button> btnAddMessage;

  // ---- Set by the opener before the view loads
  std::string screenType;  // "order" for an order's conversations; anything else, the general threads
  std::string orderID;
  std::string orderRef;
  std::string selectedMessagePatientID;
  std::string selectedMessageClientID;

  // ---- The list: the conversations of the last successful load
  ConversationList dataArray;

  // ---- The compose pop-up (MessageVC+Compose.cpp builds it)
  std::shared_ptr<kit::Button> hidePopupButton;  // the dim behind the pop-up
  std::shared_ptr<kit::View> popupView;
  std::shared_ptr<kit::Label> messageHeadingLabel, subjectTitleLabel, messageTitleLabel, selectRecLabel,
      selectFileLabel, orLabel;
  std::shared_ptr<kit::TextField> subjectTextField;
  std::shared_ptr<kit::TextView> messageTextView;
  std::shared_ptr<kit::TextField> selectRecTextField;
  std::shared_ptr<kit::Button> selectRecButton;
  std::shared_ptr<kit::ImageView> downImage;
  // General family only (null for an order's conversations).
  std::shared_ptr<kit::Button> supplyAlertButton;
  std::shared_ptr<kit::ImageView> supplyImage;
  std::shared_ptr<kit::Label> supplyLabel;
  std::shared_ptr<kit::TextField> selectServiceTextField;
  std::shared_ptr<kit::Button> selectServiceButton;
  std::shared_ptr<kit::ImageView> downServiceImage;
  // Both families.
  std::shared_ptr<kit::View> selectFileView;
  std::shared_ptr<kit::ImageView> plusImage;
  std::shared_ptr<kit::Button> selectFileButton;
  std::shared_ptr<kit::Button> cameraPopupButton;
  std::shared_ptr<kit::ImageView> cameraImage;
  std::shared_ptr<kit::Button> filenameButton;  // the attachment's chip; a tap drops it
  std::shared_ptr<kit::Button> cancelPopupButton;
  std::shared_ptr<kit::Button> addMessagePopupButton;
  std::shared_ptr<kit::Button> hideDropDownButton;  // the cover of the pop-up while the pick list shows
  std::shared_ptr<kit::View> adminDropDownView;
  std::shared_ptr<kit::TableView> adminListTableView;  // the pick list of admins or service hubs

  // ---- The compose pop-up's state
  nlohmann::json adminDataArray = nlohmann::json::array();       // "adminlist" rows
  nlohmann::json serviceHubDataArray = nlohmann::json::array();  // "servicehublist" rows
  std::string selectedType = "admin";                            // "admin", or "hub"
  std::string selectedID;                                        // the chosen admin's id
  std::string selectedHubId;                                     // the chosen service hub's id
  std::string supplyChecked = "0";                               // "1" while "Supply Alert" is ticked
  std::string selectedFileName;                                  // what the chip shows
  kit::Data selectedFileURL;                                     // the attachment's bytes
  bool documentPicked = false;                                   // an attachment is held

  // ---- Screen (MessageVC.cpp)
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void btnBackAction();
  void addMessageButtonAction();

  // ---- Loads
  void postFetchMessages(const std::string& techId);
  void handleMessagesReply(const ServerReply& reply);
  void postAdminList();
  void postServiceHubList();
  void handlePickerListReply(const ServerReply& reply, const char* listKey, nlohmann::json& target);

  // ---- Tables: the conversation list and the pick list
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void handleMessageRowSelect(kit::TableView& table, const kit::IndexPath& indexPath);

  // ---- Compose pop-up (MessageVC+Compose.cpp, MessageVC+Attachment.cpp)
  void buildComposePopup();
  void selectRecButtonAction();
  void selectServiceButtonAction();
  void hideDropDownButtonAction();
  void supplyAlertButtonAction();
  void toggleSupplyAlert();
  void selectFileButtonAction();
  void openCamera();
  void openGallery();
  void openDocumentPicker();
  void showImagePicker(kit::ImagePickerSourceType source);
  void filenameButtonAction();
  void clearAttachment();
  void hidePopupButtonAction();
  void closeComposePopup();
  void resetComposeForm();
  // The text and the attachment just sent: the placeholder and no attachment again.
  void forgetSentMessage();

  void textViewDidBeginEditing(kit::TextView& textView) override;
  void textViewDidEndEditing(kit::TextView& textView) override;
  bool textFieldShouldReturn(kit::TextField& field) override;
  void imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                             const kit::ImagePickerInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;
  void documentPickerDidPickDocumentAt(kit::DocumentPickerViewController& picker, const kit::URL& url) override;
  void documentPickerWasCancelled(kit::DocumentPickerViewController& picker) override;
  void attachPickedImage(kit::ImagePickerController& picker, const kit::ImagePickerInfo& info);
  void attachPickedDocument(const kit::URL& url);

  // ---- Sending (MessageVC+Send.cpp)
  // What "Add Message" would send from the pop-up now, and whether the pop-up is shown.
  static RequestContent heldMessage(const MessageVC& screen);
  static bool composeOpen(const MessageVC& screen);
  // Once a success has emptied the pop-up it takes no further send until it has closed.
  void addMessagePopupButtonAction();
  void validateAndSendMessage();
  void postStoreMessage();
  void uploadMessageWithAttachment(const kit::Data& bytes);
  // A success closes and clears the pop-up only while it still holds what was sent (`form`):
  // after Cancel, or with another message written since, the reply shows its message and
  // reloads the list, and what the pop-up holds stays (to be sent, or answered by its own reply).
  void handleStoreMessageReply(const ServerReply& reply, const FormAnswer& form);
  void handleMessageUploadReply(const UploadReply& reply, const FormAnswer& form);

  MessageFamily family() const { return messageFamily(screenType); }

 private:
  void configure(MessageCell& cell, int row);
  void showPickList(const char* type);
  void fadePickList(double alpha);
  void fadeCompose(double alpha);
  // Places the elements from the file label down, after the supply alert moved the label.
  void restackBelowFileLabel();
  void placeFileLabel();
  void showChip();
  NewMessage newMessage() const;

  // What goes out as the file part (its name and type), beside the bytes the chip stands for.
  std::string attachmentFileName_;
  std::string attachmentMimeType_;
  // From a success that emptied the pop-up until the pop-up closes.
  bool closingAfterSend_ = false;
  // The last send's toast, before the reload's.
  SendConfirmation confirmation_;
};
