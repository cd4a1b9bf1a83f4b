// Sending the collection: every row in one multipart upload, the photos compressed first.

#include <atomic>
#include <utility>

#include "collection/NewCollectedScreenVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/net/JPEG.h"
#include "kit/ui/NavigationController.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/Reachability.h"
#include "net/Utility.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

constexpr const char* kCollectionEndpoint = "collectnewpatientsdata";

// The photos of one upload, compressed side by side on the background queue; the last one done
// hands them all back on the main queue, in row order.
struct PhotoBatch {
  std::vector<CollectionPhoto> photos;
  std::vector<std::optional<kit::Data>> jpegs;
  std::atomic<size_t> left{0};
  std::function<void(std::vector<UploadFilePart>)> done;
};

void compressPhotos(std::vector<CollectionPhoto> photos, std::function<void(std::vector<UploadFilePart>)> done) {
  auto batch = std::make_shared<PhotoBatch>();
  batch->photos = std::move(photos);
  batch->jpegs.resize(batch->photos.size());
  batch->left = batch->photos.size();
  batch->done = std::move(done);
  auto finish = [batch] {
    std::vector<UploadFilePart> parts;
    for (size_t i = 0; i < batch->photos.size(); ++i) {
      if (!batch->jpegs[i]) {
        kit::console("The photo " + batch->photos[i].fileName + " could not be compressed; it is not sent");
        continue;
      }
      parts.push_back({std::move(*batch->jpegs[i]), "attachment[]", batch->photos[i].fileName, "image/jpg"});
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

std::string describePhoto(const CollectionPhoto& photo) {
  return "photo " + photo.fileName + " " + std::to_string(photo.image->width) + "x" +
         std::to_string(photo.image->height);
}

}  // namespace

void NewCollectedScreenVC::uploadCollection(const std::string& latitude, const std::string& longitude) {
  if (!isConnectedToNetwork()) {
    Utility::shared().showAlert("Alert", "Internet Connection not Available!", *this);
    return;
  }
  // The upload counts as on its way from this tap: a second Update while the photos are being
  // compressed, or while the upload runs, sends nothing.
  auto claim = RequestClaim::take(*this, kCollectionEndpoint);
  if (claim->refused()) return;

  // The rows are read once, here: what changes while the upload runs does not reach it.
  std::vector<CollectionPhoto> photos = collectionPhotos(ten_patient_Array);
  for (const auto& photo : photos) kit::console(describePhoto(photo));
  MultipartUpload upload;
  upload.endpoint = kCollectionEndpoint;
  upload.claim = std::move(claim);
  upload.filesPlace = FilePartsPlace::beforeParameters;
  upload.parameters =
      collectionTextFields(ten_patient_Array, {clientID, orderIDs_Value, latitude, longitude, storedTechId(),
                                               txtFieldDate->text() + " " + txtFieldTime->text()});
  upload.showProgress = true;
  upload.toastEncodingFailure = true;
  for (const auto& field : upload.parameters) kit::console(field.key + ": " + field.value);
  for (const auto& photo : photos) kit::console(photo.fileName);

  // Twelve-megapixel photos take a moment each to compress: the overlay shows meanwhile.
  progressOverlay::start();
  compressPhotos(std::move(photos), [self = sharedAs<NewCollectedScreenVC>(),
                                     upload = std::move(upload)](std::vector<UploadFilePart> parts) mutable {
    upload.files = std::move(parts);
    uploadMultipart(*self, std::move(upload), [self](const UploadReply& reply) { self->handleUploadReply(reply); });
  });
}

void NewCollectedScreenVC::handleUploadReply(const UploadReply& reply) {
  // Only "OK" comes here: the upload road shows the failures itself and the screen stays.
  showUploadResultAlert(*this, reply.message, [weak = weakSelf(*this)] {
    auto self = weak.lock();
    if (!self) return;
    auto navigation = self->navigationController();
    if (navigation && navigation->topViewController() == self) navigation->popViewController(true);
  });
}
