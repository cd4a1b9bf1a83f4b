/*
 * Sends a file upload as a RequestFlight. uploadMultipart builds how the outcome is heard, and
 * uploadMultipartHearing derives the request's content and gives askForUpload a go step. When the
 * flight's turn comes, sendUploadAs checks connectivity, builds the multipart form and lands the
 * flight with one RequestOutcome for each ending. hearUpload turns that outcome into the success
 * callback, a toast or nothing, and runs onFinished last. The progress overlay starts only after
 * the connectivity check passes and is stopped on each of the four endings sendUploadAs reaches.
 */
#include "net/MultipartUpload.h"

#include <memory>
#include <optional>
#include <variant>

#include "kit/foundation/Console.h"
#include "kit/net/Uploader.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/ViewController.h"
#include "net/Reachability.h"
#include "net/ReplyShapes.h"
#include "net/RequestInFlight.h"
#include "net/ServerRequest.h"
#include "net/Utility.h"

namespace {

// Stops the shared overlay with its 2-second completion time-out; it is called once on each ending
// of an upload.
void stopOverlay() { kit::ProgressOverlay::shared().stop(2.0); }

// Moves each file's bytes and names into the form, leaving the parts emptied; sendUploadAs calls
// it exactly once, before or after the text parts.
void appendFiles(kit::MultipartFormData& form, std::vector<UploadFilePart>& files) {
  for (auto& file : files) {
    form.append(std::move(file.data), std::move(file.name), std::move(file.fileName), std::move(file.mimeType));
  }
}

}  // namespace

UploadSaying sayingOf(const MultipartUpload& upload) {
  return {upload.toastEncodingFailure, upload.missingMessageText, upload.onFinished, upload.onJoined,
          upload.onWaitsItsTurn};
}

// The key takes the endpoint, each field not marked filledIn, and each file's name, file name,
// type and bytes, in order. Two taps that differ only in filled-in fields therefore join one
// flight.
RequestContent uploadContent(const MultipartUpload& upload) {
  RequestContent content(upload.endpoint);
  content.withFields(upload.parameters);
  for (const auto& file : upload.files) content.withFile(file.name, file.fileName, file.mimeType, file.data);
  return content;
}

void hearUpload(const RequestOutcome& outcome, const UploadSaying& saying, kit::ViewController* sayOn,
                const std::function<void(const UploadReply&)>& onSuccess) {
  // However this ends, the caller hears it once the reply's own handling is over.
  struct Finally {
    // Holds a reference to saying.onFinished and calls it from the destructor, so onFinished runs
    // after whichever return below is taken, including after onSuccess or the toast.
    const std::function<void()>& run;
    ~Finally() {
      if (run) run();
    }
  } finally{saying.onFinished};
  // An encoding failure carries an error text but no reply; it is toasted only when the upload
  // asked for that and a screen is given.
  if (outcome.ending == RequestOutcome::Ending::notEncoded) {
    if (saying.toastEncodingFailure && sayOn) showReplyToast(*sayOn, outcome.error, {});
    return;
  }
  // notSent, noReply and unreadableReply show nothing here; onFinished still runs.
  if (outcome.ending != RequestOutcome::Ending::reply || !outcome.reply) return;
  const ServerReply& reply = *outcome.reply;
  // A missing or non-text status or message becomes an empty string, so a missing status falls to
  // the failure branch.
  UploadReply answer{reply.status().value_or(""), reply.message().value_or(""), reply};
  if (answer.status == "OK") {
    if (onSuccess) onSuccess(answer);
    return;
  }
  // A present message is used even when it is empty, and an empty one shows no toast; only an
  // absent or non-text message falls back to missingMessageText.
  std::string text = reply.message() ? answer.message : saying.missingMessageText;
  if (!text.empty() && sayOn) showReplyToast(*sayOn, text, {});
}

void sendUploadAs(const std::shared_ptr<RequestFlight>& flight, const std::weak_ptr<kit::ViewController>& screen,
                  MultipartUpload upload) {
  // This runs at the flight's turn, not at the tap, so connectivity is checked when the request
  // actually goes.
  if (!isConnectedToNetwork()) {
    auto alert =
        kit::AlertController::make("Alert", "Internet Connection not Available!", kit::AlertControllerStyle::alert);
    alert->addAction(kit::AlertAction::make("OK", kit::AlertActionStyle::defaultStyle));
    // The alert goes over the screen the person is on now, and only while the asking screen still
    // exists, since it is held weakly here.
    if (auto shown = screen.lock()) screenBeforeThePerson(*shown).presentViewController(alert, true);
    // A caller may have started the overlay before handing over (the order collection does);
    // nothing will be sent, so nothing would stop it.
    stopOverlay();
    flight->land({.ending = RequestOutcome::Ending::notSent});
    return;
  }
  kit::ProgressOverlay::shared().start();

  kit::UploadRequest request;
  request.url = apiBaseURL() + upload.endpoint;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
  request.memoryThreshold = kit::kUploadMemoryThreshold;
  // Once the body is out, the reply has what a form request's reply has.
  request.timeoutInterval = kServerRequestTimeout;
  request.maximumReplyLength = kMaxServerReplyBytes;
  if (upload.filesPlace == FilePartsPlace::beforeParameters) appendFiles(request.form, upload.files);
  // Text parts are appended as value then key, the uploader's argument order. Parameters and files
  // are moved out, which is why upload is taken by value.
  for (auto& parameter : upload.parameters) request.form.append(std::move(parameter.value), std::move(parameter.key));
  if (upload.filesPlace == FilePartsPlace::afterParameters) appendFiles(request.form, upload.files);

  kit::Uploader::Progress progress;
  if (upload.showProgress) {
    progress = [](double fraction) { kit::ProgressOverlay::shared().setProgress(fraction); };
  }

  // The completion holds the flight, keeping it alive until it lands. Each branch stops the
  // overlay before landing, so the handlers run with it already stopped.
  kit::Uploader::shared()->upload(std::move(request), std::move(progress), [flight](kit::UploadResult result) {
    if (auto* encoding = std::get_if<kit::UploadEncodingError>(&result)) {
      kit::console("multipart upload encodingError: " + encoding->description);
      stopOverlay();
      flight->land({.ending = RequestOutcome::Ending::notEncoded, .error = encoding->description});
      return;
    }
    if (auto* error = std::get_if<kit::URLError>(&result)) {
      kit::console("multipart upload error: " + error->description);
      stopOverlay();
      flight->land({.ending = RequestOutcome::Ending::noReply, .error = error->description});
      return;
    }
    stopOverlay();
    // The remaining alternative of the result is the reply's bytes.
    auto reply = ServerReply::parse(std::get<kit::Data>(result));
    if (!reply) {
      kit::console("Json parse error: " + reply.error());
      flight->land({.ending = RequestOutcome::Ending::unreadableReply, .error = reply.error()});
      return;
    }
    kit::console("result: " + reply->description());
    flight->land({.ending = RequestOutcome::Ending::reply, .reply = *reply});
  });
}

void askForUpload(kit::ViewController& screen, const RequestContent& content, RequestFlight::Go go,
                  RequestFlight::Hear hear, const UploadSaying& saying) {
  // hear is added before proceed, so a flight that lands at once, such as the offline case, still
  // reaches this asker.
  auto flight = RequestFlight::ask(content, std::move(go));
  flight->wait(screen, std::move(hear));
  // A joined flight has already gone, and a waiting one goes when the current one lands; proceed
  // sends only a flight whose turn is goes and that has not gone yet.
  if (flight->turn() == RequestFlight::Turn::joins && saying.onJoined) saying.onJoined();
  if (flight->turn() == RequestFlight::Turn::waitsItsTurn && saying.onWaitsItsTurn) saying.onWaitsItsTurn();
  flight->proceed();
}

void uploadMultipartHearing(kit::ViewController& screen, MultipartUpload upload, RequestFlight::Hear hear) {
  // content and saying are taken before upload is moved into the go step, which sends it later.
  const RequestContent content = uploadContent(upload);
  const UploadSaying saying = sayingOf(upload);
  askForUpload(
      screen, content,
      [screen = screen.weak_from_this(), upload = std::move(upload)](
          const std::shared_ptr<RequestFlight>& flight) mutable { sendUploadAs(flight, screen, std::move(upload)); },
      std::move(hear), saying);
}

void uploadMultipart(kit::ViewController& screen, MultipartUpload upload,
                     std::function<void(const UploadReply&)> onSuccess) {
  // The screen is held: the failure toast needs it, and a pending upload keeps its screen alive
  // until its reply has been handled.
  auto hear = [screen = screen.shared_from_this(), saying = sayingOf(upload), onSuccess = std::move(onSuccess)](
                  const RequestOutcome& outcome) { hearUpload(outcome, saying, screen.get(), onSuccess); };
  uploadMultipartHearing(screen, std::move(upload), std::move(hear));
}

void showUploadResultAlert(kit::ViewController& screen, const std::string& message, std::function<void()> onOK) {
  auto alert = kit::AlertController::make("", message, kit::AlertControllerStyle::alert);
  kit::AlertAction::Handler handler;
  // With an empty onOK, the OK button gets no handler.
  if (onOK) handler = [onOK = std::move(onOK)](kit::AlertAction&) { onOK(); };
  alert->addAction(kit::AlertAction::make("OK", kit::AlertActionStyle::defaultStyle, std::move(handler)));
  presentWhenFree(screen, alert);
}
