#include "net/MultipartUpload.h"

#include <memory>
#include <variant>

#include "kit/foundation/Console.h"
#include "kit/net/Uploader.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/ViewController.h"
#include "net/Reachability.h"
#include "net/ReplyShapes.h"
#include "net/RequestInFlight.h"

namespace {

void stopOverlay() { kit::ProgressOverlay::shared().stop(2.0); }

void appendFiles(kit::MultipartFormData& form, std::vector<UploadFilePart>& files) {
  for (auto& file : files) {
    form.append(std::move(file.data), std::move(file.name), std::move(file.fileName), std::move(file.mimeType));
  }
}

RequestContent contentOf(const MultipartUpload& upload) {
  RequestContent content(upload.endpoint);
  content.withFields(upload.parameters);
  for (const auto& file : upload.files) content.withFile(file.name, file.fileName, file.mimeType, file.data);
  return content;
}

}  // namespace

void uploadMultipart(kit::ViewController& screen, MultipartUpload upload,
                     std::function<void(const UploadReply&)> onSuccess) {
  auto claim = upload.claim ? std::move(upload.claim) : RequestClaim::take(screen, contentOf(upload));
  if (claim->refused()) return;
  if (!isConnectedToNetwork()) {
    claim->release();
    auto alert =
        kit::AlertController::make("Alert", "Internet Connection not Available!", kit::AlertControllerStyle::alert);
    alert->addAction(kit::AlertAction::make("OK", kit::AlertActionStyle::defaultStyle));
    screen.presentViewController(alert, true);
    // A caller may have started the overlay before handing over (the order collection does);
    // nothing will be sent, so nothing would stop it.
    stopOverlay();
    if (upload.onFinished) upload.onFinished();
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
  for (auto& parameter : upload.parameters) request.form.append(std::move(parameter.value), std::move(parameter.key));
  if (upload.filesPlace == FilePartsPlace::afterParameters) appendFiles(request.form, upload.files);

  kit::Uploader::Progress progress;
  if (upload.showProgress) {
    progress = [](double fraction) { kit::ProgressOverlay::shared().setProgress(fraction); };
  }

  // Controllers are always shared; the failure toast needs the screen, so the upload keeps it.
  auto keep = screen.weak_from_this().lock();
  kit::Uploader::shared()->upload(
      std::move(request), std::move(progress),
      [keep, claim, onSuccess = std::move(onSuccess), toastEncodingFailure = upload.toastEncodingFailure,
       missingMessageText = std::move(upload.missingMessageText),
       onFinished = std::move(upload.onFinished)](kit::UploadResult result) {
        claim->release();
        // However this ends, the caller hears it once the reply's own handling is over.
        struct Finally {
          const std::function<void()>& run;
          ~Finally() {
            if (run) run();
          }
        } finally{onFinished};
        if (auto* encoding = std::get_if<kit::UploadEncodingError>(&result)) {
          kit::console("multipart upload encodingError: " + encoding->description);
          stopOverlay();
          if (toastEncodingFailure && keep) showReplyToast(*keep, encoding->description, {});
          return;
        }
        if (auto* error = std::get_if<kit::URLError>(&result)) {
          kit::console("multipart upload error: " + error->description);
          stopOverlay();
          return;
        }
        stopOverlay();
        auto reply = ServerReply::parse(std::get<kit::Data>(result));
        if (!reply) {
          kit::console("Json parse error: " + reply.error());
          return;
        }
        kit::console("result: " + reply->description());
        UploadReply answer{reply->status().value_or(""), reply->message().value_or(""), *reply};
        if (answer.status == "OK") {
          if (onSuccess) onSuccess(answer);
          return;
        }
        std::string text = reply->message() ? answer.message : missingMessageText;
        if (!text.empty() && keep) showReplyToast(*keep, text, {});
      });
}

void showUploadResultAlert(kit::ViewController& screen, const std::string& message, std::function<void()> onOK) {
  auto alert = kit::AlertController::make("", message, kit::AlertControllerStyle::alert);
  kit::AlertAction::Handler handler;
  if (onOK) handler = [onOK = std::move(onOK)](kit::AlertAction&) { onOK(); };
  alert->addAction(kit::AlertAction::make("OK", kit::AlertActionStyle::defaultStyle, std::move(handler)));
  screen.presentViewController(alert, true);
}
