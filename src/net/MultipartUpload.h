#pragma once

// The one road of the uploads with files (a patient's collected orders with a photo, a
// visit's collection rows with their photos, messages with an attachment): a multipart
// form-data POST through the platform's uploader.
//
// In order: the connectivity check (offline: an alert titled "Alert" with "Internet Connection
// not Available!" and "OK"; nothing sent); the progress overlay on; the form is built with the
// file parts before or after the text parts and handed over with the headers "Content-Type:
// application/x-www-form-urlencoded" (which the multipart type with its boundary replaces) and
// "Accept: application/json", and the in-memory threshold of 10,000,000 bytes; once the body
// is sent its reply has kServerRequestTimeout and at most kMaxServerReplyBytes, as a form
// request's. Then, on the main queue:
//  - encoding failed: "multipart upload encodingError: " and the error are printed, the overlay
//    stops, and for the collection uploads the error shows as a toast; nothing was sent;
//  - progress (when asked for): the overlay shows the fraction sent;
//  - transport failure (a reply past its bound or its time-out too): the error is printed and
//    the overlay stops;
//  - a reply: the overlay stops; a body that is not a JSON object ends it there; otherwise
//    "result:" and the reply are printed, and "status" "OK" runs onSuccess while any other
//    status (a missing one included) shows "message" as a toast (3 seconds, centre).
// The pending upload keeps its screen alive until its reply has been handled. While it is on
// its way the same upload (the same endpoint, text parts and files), from whichever screen,
// joins it instead of going again (RequestInFlight.h): onJoined runs at once, and what follows
// its outcome (onSuccess, the failure's message, onFinished) follows for the one that joined
// too, over its own screen. A different upload of the same record waits its turn
// (onWaitsItsTurn), and the steps above run when the one on its way has landed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Data.h"
#include "net/FormField.h"
#include "net/RequestInFlight.h"
#include "net/ServerReply.h"
#include "net/ServerRequest.h"

namespace kit {
class ViewController;
}

struct UploadFilePart {
  kit::Data data;
  std::string name;      // the part's name ("iosimage", "attachment[]", "image")
  std::string fileName;  // "patientName.jpg"
  std::string mimeType;  // "image/jpg"
};

enum class FilePartsPlace { beforeParameters, afterParameters };

struct MultipartUpload {
  std::string endpoint;
  std::vector<UploadFilePart> files;
  FilePartsPlace filesPlace = FilePartsPlace::beforeParameters;
  // The text parts, in this order: name and the value's text as UTF-8, with no file name and
  // no content type. (The server gives their order no meaning.)
  FormFields parameters;
  bool showProgress = false;
  // The collection uploads show an encoding failure as a toast too.
  bool toastEncodingFailure = false;
  // Used in the failure toast when the reply has no text "message" (empty: no toast).
  std::string missingMessageText;
  // Runs once on the main queue however the upload ended: after onSuccess or the failure's
  // message, after a transport or encoding failure, or at once when the offline check refused.
  std::function<void()> onFinished = {};
  // The same upload was on its way: this one joined it instead of going again.
  std::function<void()> onJoined = {};
  // Another upload of the same record was on its way: this one goes when that one lands.
  std::function<void()> onWaitsItsTurn = {};
};

// What a readable upload reply holds: "status" and "message" as texts (empty when missing or
// of another kind), and the whole reply.
struct UploadReply {
  std::string status;
  std::string message;
  ServerReply reply;
};

void uploadMultipart(kit::ViewController& screen, MultipartUpload upload,
                     std::function<void(const UploadReply&)> onSuccess);

// What makes `upload` the request it is (RequestInFlight.h): its endpoint, text parts and files.
RequestContent uploadContent(const MultipartUpload& upload);

// What the road shows of an upload's outcome, and whom it tells, as the upload's fields say.
struct UploadSaying {
  bool toastEncodingFailure = false;
  std::string missingMessageText;
  std::function<void()> onFinished;
  std::function<void()> onJoined;
  std::function<void()> onWaitsItsTurn;
};
UploadSaying sayingOf(const MultipartUpload& upload);

// How an upload's outcome is heard, as described above, with what it shows said over `sayOn`
// (nothing shown when none): the encoding failure's toast, when asked for; for a reply, "OK"
// runs onSuccess, another status shows its message (or the missing-message text); then
// onFinished, however it ended.
void hearUpload(const RequestOutcome& outcome, const UploadSaying& saying, kit::ViewController* sayOn,
                const std::function<void(const UploadReply&)>& onSuccess);

// The road for a caller that hears the outcome as it is (RequestInFlight.h): asks for the
// upload's flight, tells its onJoined or onWaitsItsTurn, and sends it when it is its turn.
void uploadMultipartHearing(kit::ViewController& screen, MultipartUpload upload, RequestFlight::Hear hear);

// The steps of the road from the flight's turn on, for a caller that asks for the flight itself
// (a send that prepares its parts first, RequestInFlight.h): the connectivity check (offline: the
// alert, where the person is now; the flight lands unsent), then the upload as `flight`.
void sendUploadAs(const std::shared_ptr<RequestFlight>& flight, const std::weak_ptr<kit::ViewController>& screen,
                  MultipartUpload upload);
// Asks for the flight of `content`, with `go` to send it, adds `hear`, tells as `saying` says,
// and lets it go when it is its turn.
void askForUpload(kit::ViewController& screen, const RequestContent& content, RequestFlight::Go go,
                  RequestFlight::Hear hear, const UploadSaying& saying);

// The success alert of the collection uploads: empty title, the reply's message and one "OK"
// whose action the caller gives.
void showUploadResultAlert(kit::ViewController& screen, const std::string& message, std::function<void()> onOK);
