// A message's attachment: downloaded into the documents folder, then offered to share.
//
// The download's callbacks arrive on the session's own queue; the move into the documents
// folder and the listing happen there too, and everything the technician sees is set on the main
// queue. The file name comes from the server and is made safe first (AttachmentFileName.h); a
// new download of a name already saved replaces the old file, so the file shared is always the
// one just fetched. A download that cannot be made or fails (a reply that is not 2xx, an empty
// body, a body cut off before its declared length, one beyond kMaxAttachmentBytes, a transfer
// that stalls) hides the dim again and says so in a toast; nothing is saved or shared and what
// was typed in the input bar stays. Back, which stays above the dim, ends a running download.

#include "messaging/MessageListVC.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Console.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/MainQueue.h"
#include "kit/media/ActivityViewController.h"
#include "kit/net/URLSession.h"
#include "messaging/AttachmentFileName.h"
#include "net/JsonValue.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

constexpr double kOverlayFade = 0.4;
// A download that moves less than a kilobyte a second on average over any stretch this long has
// stalled and fails, however its bytes come in bursts.
constexpr double kStallSeconds = 30;

// Texts of the road's failures, which the technician reads in a toast.
constexpr const char* kInvalidLink = "This attachment has no valid link";
constexpr const char* kDownloadFailed = "The attachment could not be downloaded";
constexpr const char* kNotSaved = "The attachment could not be saved";
constexpr const char* kNotFound = "The saved attachment could not be found";

}  // namespace

void MessageListVC::downloadFileButtonActionWithSender(kit::Control& sender) {
  progessBackView->setAlpha(0);
  kit::View::animate(kOverlayFade, [this] { progessBackView->setAlpha(1); });
  const int row = sender.tag();
  JsonValue record;
  if (allMessagesArray.is_array() && row >= 0 && static_cast<size_t>(row) < allMessagesArray.size()) {
    record = JsonValue(&allMessagesArray[static_cast<size_t>(row)]);
  }
  downloadAttachment(record["filelink"].text().value_or(""), record["filename"].text().value_or(""));
}

void MessageListVC::downloadAttachment(const std::string& link, const std::string& name) {
  auto& files = kit::FileManager::defaultManager();
  destinationFileUrl = kit::URL::fileURLWithPath(files.documentsDirectory() + "/" + attachmentFileName(name, link));
  auto url = kit::URL::fromString(link);
  if (!url || !url->isHttpOrHttps()) {
    kit::console("Not downloaded, no http(s) link: " + link);
    showDownloadError(kInvalidLink);
    return;
  }
  kit::URLRequest request(url->string());
  request.followsRedirects = true;
  request.maximumBodyLength = kMaxAttachmentBytes;
  request.timeoutInterval = kStallSeconds;
  // Only one of "finished" and "failed" reaches the technician.
  auto failed = std::make_shared<bool>(false);
  auto self = sharedAs<MessageListVC>();
  kit::DownloadDelegate delegate;
  delegate.didWriteData = [self](int64_t, int64_t written, int64_t expected) {
    self->showDownloadProgress(written, expected);
  };
  delegate.didFinishDownloadingTo = [self, failed](const std::string& location, const kit::HTTPURLResponse& response) {
    std::error_code ec;
    const bool empty = std::filesystem::file_size(location, ec) == 0 || ec;
    if (!response.isSuccess() || empty) {
      kit::console(empty ? "Download refused: an empty body from " + response.url
                         : "Download refused: HTTP " + std::to_string(response.statusCode) + " for " + response.url);
      *failed = true;
      kit::MainQueue::main().async([self] { self->showDownloadError(kDownloadFailed); });
      return;
    }
    self->shareDownloadedFile(location);
  };
  delegate.didCompleteWithError = [self, failed](std::optional<kit::URLError> error) {
    kit::MainQueue::main().async([self] { self->download_.reset(); });
    // A cancelled download was ended by the technician leaving: nothing to say.
    if (!error || *failed || error->kind == kit::URLError::Kind::cancelled) return;
    // A body past its bound has been named on the console by the session.
    if (error->kind != kit::URLError::Kind::dataLengthExceedsMaximum)
      kit::console("Download failed: " + error->description);
    kit::MainQueue::main().async([self] { self->showDownloadError(kDownloadFailed); });
  };
  download_ = kit::URLSession::shared()->downloadTask(std::move(request), std::move(delegate));
}

void MessageListVC::cancelDownload() {
  if (auto running = std::exchange(download_, nullptr)) running->cancel();
  progessBackView->setAlpha(0);
}

void MessageListVC::showDownloadProgress(int64_t written, int64_t expected) {
  kit::console("Downloaded " + byteFormatter.stringFromByteCount(written) + " / " +
               byteFormatter.stringFromByteCount(expected));
  const double fraction = static_cast<double>(written) / static_cast<double>(expected);
  auto self = sharedAs<MessageListVC>();
  kit::MainQueue::main().async([self, fraction] { self->progressView->setProgress(fraction); });
}

void MessageListVC::shareDownloadedFile(const std::string& location) {
  auto self = sharedAs<MessageListVC>();
  if (!destinationFileUrl) return;
  const std::string destination = destinationFileUrl->path();
  auto& files = kit::FileManager::defaultManager();
  if (auto saved = files.moveItemReplacing(location, destination); !saved.ok()) {
    kit::console("error: " + saved.error());
    kit::MainQueue::main().async([self] { self->showDownloadError(kNotSaved); });
    return;
  }
  auto listed = files.contentsOfDirectory(files.documentsDirectory());
  if (!listed.ok()) {
    kit::console("error: " + listed.error());
    kit::MainQueue::main().async([self, why = listed.error()] { self->showDownloadError(why); });
    return;
  }
  const std::string wanted = destinationFileUrl->lastPathComponent();
  std::vector<kit::URL> shared;
  for (const std::string& path : *listed) {
    auto file = kit::URL::fileURLWithPath(path);
    if (file.lastPathComponent() == wanted) shared.push_back(std::move(file));
  }
  kit::MainQueue::main().async([self, shared = std::move(shared)] {
    if (shared.empty()) {
      self->showDownloadError(kNotFound);
      return;
    }
    for (const auto& file : shared) {
      self->progessBackView->setAlpha(0);
      self->presentViewController(std::make_shared<kit::ActivityViewController>(std::vector<kit::URL>{file}), true);
    }
  });
}

void MessageListVC::showDownloadError(const std::string& error) {
  showToast(*this, error);
  progessBackView->setAlpha(0);
}
