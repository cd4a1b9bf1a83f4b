/*
 * Runs the label road from the request for a label link through the download to the printer. The
 * send helpers post a form request whose reply handler downloads the link; the download's result
 * is passed back to the main queue, stops the overlay and shows an alert. That alert's "Print"
 * action checks the printer again before handing the bytes to PrintManager. Each step shows its
 * failure as an alert or toast on the screen that started the road.
 */
#include "printing/LabelRoad.h"

#include <memory>
#include <utility>

#include "kit/foundation/MainQueue.h"
#include "kit/net/URLSession.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/ViewController.h"
#include "net/Reachability.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "net/Utility.h"
#include "printing/PrintManager.h"

namespace labelRoad {
namespace {

const ReplyToast kLabelToast{kLabelToastDuration, kit::ToastPosition::centre};

void sendLabelRequest(kit::ViewController& screen, const std::string& endpoint, FormFields fields) {
  // The strong reference held by the reply handlers keeps the screen alive until the reply
  // arrives, even after the person has left it.
  auto self = screen.shared_from_this();
  // A reply that is no JSON object goes to the unreadable handler with the fixed description
  // instead of to the reply handler.
  sendFormRequest(
      screen, endpoint, std::move(fields), [self](const ServerReply& reply) { handleLabelFileReply(*self, reply); },
      {.onUnreadableReply = [self] { handleUnreadableLabelFileReply(*self, kUnreadableReplyDescription); }});
}

}  // namespace

void showPrinterNotConnectedAlert(kit::ViewController& screen) {
  auto alert = kit::AlertController::make(std::string(kPrinterNotConnectedTitle),
                                          std::string(kPrinterNotConnectedMessage), kit::AlertControllerStyle::alert);
  alert->addAction(kit::AlertAction::make("Ok", kit::AlertActionStyle::defaultStyle));
  screen.presentViewController(alert, true);
}

bool printerReadyForLabel(kit::ViewController& screen) {
  if (PrintManager::shared()->isConnected()) return true;
  showPrinterNotConnectedAlert(screen);
  return false;
}

void fetchLabelFile(kit::ViewController& screen, const std::string& orderId, const std::string& labId) {
  // An empty lab id asks for the whole order's label; any other asks for that lab's label alone.
  if (labId.empty()) {
    sendLabelRequest(screen, "zplfile", {{"order_id", orderId}});
  } else {
    sendLabelRequest(screen, "singlezplfile", {{"order_id", orderId}, {"labid", labId}});
  }
}

void fetchPatientLabelFile(kit::ViewController& screen, const std::string& techId, const std::string& clientId,
                           const std::string& patientId) {
  sendLabelRequest(screen, "patientzplfile", {{"tech_id", techId}, {"client_id", clientId}, {"patient_id", patientId}});
}

void handleLabelFileReply(kit::ViewController& screen, const ServerReply& reply) {
  // The closure holds the screen and reply by reference, so it has to run before
  // handleStatusFirstReply returns.
  handleStatusFirstReply(screen, reply, {kLabelToast}, [&screen, &reply] {
    auto link = reply.text("link");
    // A reply without a link, or with a link that labelLinkURL refuses, ends the road here with
    // nothing shown.
    if (!link) return;
    if (auto url = labelLinkURL(*link)) downloadLabelFile(screen, *url);
  });
}

void handleUnreadableLabelFileReply(kit::ViewController& screen, const std::string& description) {
  kit::ProgressOverlay::shared().stop(2.0);
  showReplyToast(screen, description, kLabelToast);
}

std::optional<kit::URL> labelLinkURL(const std::string& link) {
  auto url = kit::URL::fromString(link);
  // A link with any scheme other than http or https, a file link for instance, is refused in the
  // same way as text that is no URL.
  if (!url || !url->isHttpOrHttps()) return std::nullopt;
  return url;
}

void downloadLabelFile(kit::ViewController& screen, const kit::URL& link) {
  // The offline check comes before the overlay starts, so an offline tap never leaves the overlay
  // running.
  if (!isConnectedToNetwork()) {
    showNoInternetAlert(screen);
    return;
  }
  kit::ProgressOverlay::shared().start();
  kit::URLRequest request(link.string());
  request.method = "GET";
  request.timeoutInterval = kDownloadTimeout;
  // The body limit stops a response longer than a label file while it streams, and that ends as a
  // failed download.
  request.maximumBodyLength = kMaxLabelFileBytes;
  request.cachePolicy = kit::CachePolicy::useProtocolCachePolicy;
  // As the phone's loader does; every hop is held to http and https like the link itself.
  request.followsRedirects = true;
  kit::URLSession::shared()->dataTask(
      std::move(request),
      [self = screen.shared_from_this()](kit::Result<kit::DataResponse, kit::URLError> result) mutable {
        // On the session's queue: only the hand-over to the main queue happens here.
        auto download = labelFileOf(std::move(result));
        kit::MainQueue::main().async([self = std::move(self), download = std::move(download)]() mutable {
          handleLabelFileDownload(*self, std::move(download));
        });
      });
}

std::optional<kit::Data> labelFileOf(kit::Result<kit::DataResponse, kit::URLError> result) {
  // A transport failure, including a body past the length limit, gives nothing.
  if (!result.ok()) return std::nullopt;
  // A 404 with an error page, or a 200 with an empty body, both give nothing and therefore the
  // failure alert.
  if (!result->response.isSuccess() || result->data.empty()) return std::nullopt;
  return std::move(result->data);
}

void handleLabelFileDownload(kit::ViewController& screen, std::optional<kit::Data> download) {
  // The overlay stops on both outcomes before any alert shows.
  kit::ProgressOverlay::shared().stop(2.0);
  if (!download) {
    showDownloadFailedAlert(screen);
    return;
  }
  showFileDownloadedAlert(screen, std::move(*download));
}

void showDownloadFailedAlert(kit::ViewController& screen) {
  auto alert = kit::AlertController::make(std::string(kFileDownloadedTitle), std::string(kDownloadFailedMessage),
                                          kit::AlertControllerStyle::alert);
  alert->addAction(kit::AlertAction::make("Ok", kit::AlertActionStyle::defaultStyle));
  screen.presentViewController(alert, true);
}

void showFileDownloadedAlert(kit::ViewController& screen, kit::Data data) {
  auto alert = kit::AlertController::make(std::string(kFileDownloadedTitle), std::string(kFileDownloadedMessage),
                                          kit::AlertControllerStyle::alert);
  // The Print action holds the screen weakly, so the alert does not keep it alive; once the screen
  // is gone Print does nothing.
  std::weak_ptr<kit::ViewController> weakScreen = screen.shared_from_this();
  alert->addAction(kit::AlertAction::make("Print", kit::AlertActionStyle::defaultStyle,
                                          [weakScreen, data = std::move(data)](kit::AlertAction&) {
                                            if (auto self = weakScreen.lock()) printDownloadedLabel(*self, data);
                                          }));
  screen.presentViewController(alert, true);
}

void printDownloadedLabel(kit::ViewController& screen, const kit::Data& data) {
  auto printManager = PrintManager::shared();
  // The connection is checked again at the tap, since the printer may have dropped while the file
  // downloaded.
  if (printManager->isConnected()) {
    printManager->printLabelData(data);
  } else {
    showPrinterNotConnectedAlert(screen);
  }
}

}  // namespace labelRoad
