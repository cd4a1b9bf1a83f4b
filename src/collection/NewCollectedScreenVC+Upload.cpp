// Sending the collection: every row in one multipart upload, the photos compressed first.

#include <atomic>
#include <utility>

#include "collection/NewCollectedScreenVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/net/JPEG.h"
#include "kit/ui/NavigationController.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/Reachability.h"
#include "net/Utility.h"
#include "ui/FormSend.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

constexpr const char* kCollectionEndpoint = "collectnewpatientsdata";
constexpr const char* kPhotoPartName = "attachment[]";
constexpr const char* kPhotoType = "image/jpg";

// The photos of one upload, compressed side by side on the background queue; the last one done
// hands them all back on the main queue, in row order.
struct PhotoBatch {
  std::vector<FormPhoto> photos;
  std::vector<std::optional<kit::Data>> jpegs;
  std::atomic<size_t> left{0};
  std::function<void(std::vector<UploadFilePart>)> done;
};

void compressPhotos(std::vector<FormPhoto> photos, std::function<void(std::vector<UploadFilePart>)> done) {
  auto batch = std::make_shared<PhotoBatch>();
  batch->photos = std::move(photos);
  batch->jpegs.resize(batch->photos.size());
  batch->left = batch->photos.size();
  batch->done = std::move(done);
  auto finish = [batch] {
    std::vector<UploadFilePart> parts;
    for (size_t i = 0; i < batch->photos.size(); ++i) {
      const FormPhoto& photo = batch->photos[i];
      if (!batch->jpegs[i]) {
        kit::console("The photo " + photo.fileName + " could not be compressed; it is not sent");
        continue;
      }
      parts.push_back({std::move(*batch->jpegs[i]), photo.partName, photo.fileName, photo.mimeType});
    }
    batch->done(std::move(parts));
  };
  if (batch->photos.empty()) {
    finish();
    return;
  }
  for (size_t i = 0; i < batch->photos.size(); ++i) {
    kit::DispatchQueue::global().async([batch, i, finish] {
      batch->jpegs[i] = kit::encodeJPEG(*batch->photos[i].image, NewCollectedScreenVC::kPhotoQuality);
      batch->photos[i].image.reset();  // the row keeps its own reference
      if (--batch->left == 0) kit::MainQueue::main().async(finish);
    });
  }
}

std::string describePhoto(const FormPhoto& photo) {
  return "photo " + photo.fileName + " " + std::to_string(photo.image->width) + "x" +
         std::to_string(photo.image->height);
}

}  // namespace

FormSubmission NewCollectedScreenVC::collectionSubmission(const std::string& latitude,
                                                          const std::string& longitude) const {
  FormSubmission submission{kCollectionEndpoint,
                            collectionTextFields(ten_patient_Array, {clientID, orderIDs_Value, latitude, longitude,
                                                                     storedTechId(), drawDateField("draw_date")})};
  for (const auto& photo : collectionPhotos(ten_patient_Array)) {
    submission.photos.push_back({kPhotoPartName, photo.fileName, kPhotoType, photo.image});
  }
  return submission;
}

RequestContent NewCollectedScreenVC::heldCollection(const NewCollectedScreenVC& screen) {
  return screen.collectionSubmission(appDelegate().Lat, appDelegate().Long).content();
}

void NewCollectedScreenVC::uploadCollection(const std::string& latitude, const std::string& longitude) {
  if (!isConnectedToNetwork()) {
    Utility::shared().showAlert("Alert", "Internet Connection not Available!", *this);
    return;
  }
  // The rows are read once, here: what changes while the upload runs does not reach it.
  const FormSubmission submission = collectionSubmission(latitude, longitude);
  MultipartUpload upload;
  upload.endpoint = submission.endpoint;
  upload.filesPlace = FilePartsPlace::beforeParameters;
  upload.parameters = submission.fields;
  upload.showProgress = true;
  upload.toastEncodingFailure = true;
  auto self = sharedAs<NewCollectedScreenVC>();
  // The upload is asked for at this tap: the same collection again (a second Update while the
  // photos are being compressed or the upload runs) joins it; another of the same visit waits
  // its turn, and its photos are compressed when it goes.
  uploadPreparedForm(
      SendingForm<NewCollectedScreenVC>{self, &NewCollectedScreenVC::heldCollection}, std::move(upload),
      [photos = submission.photos](MultipartUpload prepared, std::function<void(MultipartUpload)> ready) mutable {
        for (const auto& photo : photos) kit::console(describePhoto(photo));
        for (const auto& field : prepared.parameters) kit::console(field.key + ": " + field.value);
        for (const auto& photo : photos) kit::console(photo.fileName);
        // Twelve-megapixel photos take a moment each to compress: the overlay shows meanwhile.
        progressOverlay::start();
        compressPhotos(std::move(photos), [prepared = std::move(prepared),
                                           ready = std::move(ready)](std::vector<UploadFilePart> parts) mutable {
          prepared.files = std::move(parts);
          ready(std::move(prepared));
        });
      },
      [self](const UploadReply& reply, const FormAnswer& form) { self->handleUploadReply(reply, form); });
}

void NewCollectedScreenVC::handleUploadReply(const UploadReply& reply, const FormAnswer& form) {
  // Only "OK" comes here: the upload road shows the failures itself and the screen stays. The
  // client screen hears of it whatever became of this screen. The alert's "OK" leaves the screen
  // only while it still holds what was sent: a photo or a patient chosen since stays on the
  // screen, to be sent; once the screen was left, the alert stands where the person is.
  form.succeeded(
      {.serverNowHolds = [] { kit::NotificationCenter::defaultCenter().post(NotificationName::patientListReCall); }});
  auto sayOn = form.sayOn(true);
  if (!sayOn) return;
  showUploadResultAlert(*sayOn, reply.message, [weak = weakSelf(*this), form] {
    auto self = weak.lock();
    if (!self) return;
    form.succeeded({.onTheForm = [&] {
      auto navigation = self->navigationController();
      if (navigation && navigation->topViewController() == self) navigation->popViewController(true);
    }});
  });
}
