#include "net/ServerRequest.h"

#include <memory>

#include "kit/foundation/Console.h"
#include "kit/foundation/FormEncoding.h"
#include "kit/foundation/MainQueue.h"
#include "kit/net/URLSession.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/ViewController.h"
#include "net/Reachability.h"
#include "net/RequestInFlight.h"
#include "net/Utility.h"

namespace {

// What the completion carries from the session's queue to the main queue. It holds the screen,
// so a pending request keeps it alive until the handler has run.
struct PendingReply {
  std::shared_ptr<kit::ViewController> screen;
  // Let go as the reply comes back (or, should the session drop the completion, with it).
  std::shared_ptr<RequestClaim> claim;
  std::function<void(const ServerReply&)> onReply;
  std::function<void()> onUnreadableReply;
  std::function<void()> onFinished;

  void finished() const {
    if (onFinished) onFinished();
  }
};

std::string& baseURL() {
  static std::string url;
  return url;
}

std::string& directionsAddress() {
  static std::string url;
  return url;
}

}  // namespace

std::string apiBaseURL() { return baseURL(); }

void setApiBaseURL(std::string url) { baseURL() = std::move(url); }

std::string directionsURL() { return directionsAddress(); }

void setDirectionsURL(std::string url) { directionsAddress() = std::move(url); }

std::string formRequestBody(const FormFields& fields) {
  kit::FormFields pairs;
  pairs.reserve(fields.size());
  for (const auto& field : fields) pairs.emplace_back(field.key, field.value);
  return kit::formBody(pairs);
}

void sendFormRequest(kit::ViewController& screen, const std::string& endpoint, FormFields fields,
                     std::function<void(const ServerReply&)> onReply, FormRequestOptions options) {
  // The same request on its way already: the person has been told, nothing more happens.
  auto claim = RequestClaim::take(screen, RequestContent(endpoint).withFields(fields));
  if (claim->refused()) return;
  if (options.checkConnectivity && !isConnectedToNetwork()) {
    claim->release();
    showNoInternetAlert(screen);
    if (options.onFinished) options.onFinished();
    return;
  }
  if (options.showOverlay) kit::ProgressOverlay::shared().start();

  kit::URLRequest request(apiBaseURL() + endpoint);
  request.method = "POST";
  request.setValue("application/x-www-form-urlencoded", "Content-Type");
  request.timeoutInterval = kServerRequestTimeout;
  request.maximumBodyLength = options.maximumReplyBytes;
  request.cachePolicy = kit::CachePolicy::useProtocolCachePolicy;
  request.body = formRequestBody(fields);

  auto pending =
      std::make_shared<PendingReply>(PendingReply{screen.weak_from_this().lock(), std::move(claim), std::move(onReply),
                                                  std::move(options.onUnreadableReply), std::move(options.onFinished)});

  kit::URLSession::shared()->dataTask(
      std::move(request), [pending](kit::Result<kit::DataResponse, kit::URLError> result) mutable {
        // On the session's queue: only the parsing happens here.
        if (!result.ok()) {
          kit::MainQueue::main().async([pending = std::move(pending)] {
            pending->claim->release();
            kit::ProgressOverlay::shared().stop();
            pending->finished();
          });
          return;
        }
        auto reply = ServerReply::parse(result->data);
        kit::MainQueue::main().async([pending = std::move(pending), reply = std::move(reply)] {
          pending->claim->release();
          if (!reply.ok()) {
            kit::console("Json parse error: " + reply.error());
            kit::ProgressOverlay::shared().stop();
            if (pending->onUnreadableReply) pending->onUnreadableReply();
            pending->finished();
            return;
          }
          if (pending->onReply) pending->onReply(*reply);
          pending->finished();
        });
      });
}
