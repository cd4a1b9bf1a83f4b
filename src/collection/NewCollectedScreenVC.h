#pragma once

// The screen on which a technician records specimen collection for up to ten patients of one
// client visit: one row per patient (the patient, the draw locality, the tubes drawn and an
// optional photo) and one draw date and time for the whole visit. The client screen opens it
// for a patient whose orders are collected this way, with the visit's client, order and ids:
//
//   auto screen = storyboard.instantiate<NewCollectedScreenVC>("NewCollectedScreenVC");
//   screen->clientID = "31"; screen->orderID = 501; screen->patient_Name = "Ana Lopez";
//   screen->vistorID_Value = 88; screen->orderIDs_Value = "501,502";
//   navigation->pushViewController(screen, true);
//
// The rows, their actions and the visit's lists are those of PatientRowsScreen. A row here
// shows its photo and can drop it again. Update sends every row in one multipart upload
// ("collectnewpatientsdata"); only the "OK" of its success alert leaves the screen, so after
// any failure every row, photo and choice is still there to send again; and it leaves only
// while the screen still holds what was sent, so a photo or patient chosen after Update stays.
//
// Files: NewCollectedScreenVC.cpp (the rows' own parts, Update), +Upload.cpp (sending).

#include <memory>
#include <string>

#include "collection/PatientRowsScreen.h"
#include "net/MultipartUpload.h"
#include "ui/FormSend.h"

class NewCollectedScreenVC : public PatientRowsScreen {
 public:
  static constexpr double kPhotoQuality = 0.2;

  const char* className() const override { return "NewCollectedScreenVC"; }

  void btnUpdateAction() override;
  void btnDeleteImageActionWithSender(kit::Control& sender);

  // ---- Sending (NewCollectedScreenVC+Upload.cpp)
  void uploadCollection(const std::string& latitude, const std::string& longitude);
  void handleUploadReply(const UploadReply& reply, const FormAnswer& form);
  // What Update sends, from the rows as they stand: the text parts and each row's photo. What
  // the screen holds and what it uploads are both made from it.
  FormSubmission collectionSubmission(const std::string& latitude, const std::string& longitude) const;
  // What the screen holds now, as the upload it would send.
  static RequestContent heldCollection(const NewCollectedScreenVC& screen);

 protected:
  const char* layoutName() const override { return "NewCollectedScreen"; }
  void registerRowCell(kit::TableView& table) override;
  const char* rowCellIdentifier() const override { return NewCollectedTableCell::reuseIdentifier; }
  double rowHeight() const override { return NewCollectedTableCell::height; }
  void configureRowCell(NewCollectedTableCell& cell, int row) override;
  void showRowPhoto(NewCollectedTableCell& cell, const std::shared_ptr<kit::Image>& image) override;
  void rowsAreFull() override;
};
