/*
 * Builds each form POST once, when it is asked for, and hands it to the request flight. ask() says
 * whether it goes, joins or waits; wait() adds the caller's hearer; proceed() sends only a flight
 * whose turn it is. The go closure sends the request, parses the reply on the session's queue and
 * lands the flight on the main queue. formRequestAsker maps that outcome onto the caller's
 * handlers.
 */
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

// How one that asked for a form request hears its outcome. It holds the screen, so a pending
// request keeps it alive until its handlers have run.
RequestFlight::Hear formRequestAsker(std::shared_ptr<kit::ViewController> screen,
                                     std::function<void(const ServerReply&)> onReply, FormRequestOptions& options) {
  // Options come by reference: the three handlers used here are moved out, leaving the flags, the
  // bound, onJoined and onWaitsItsTurn for sendFormRequestHearing to read.
  return [screen = std::move(screen), onReply = std::move(onReply),
          onUnreadableReply = std::move(options.onUnreadableReply), onReplyTooLong = std::move(options.onReplyTooLong),
          onFinished = std::move(options.onFinished)](const RequestOutcome& outcome) {
    if (outcome.ending == RequestOutcome::Ending::reply && outcome.reply) {
      if (onReply) onReply(*outcome.reply);
    } else if (outcome.ending == RequestOutcome::Ending::unreadableReply) {
      if (onUnreadableReply) onUnreadableReply();
    } else if (outcome.pastItsBound) {
      if (onReplyTooLong) onReplyTooLong();
    }
    if (onFinished) onFinished();
  };
}

std::string& baseURL() {
  // Built on first use, so no static initialisation order matters, and the accessors return
  // copies.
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
  // A screen not owned by a shared_ptr locks to null, and then nothing keeps it alive.
  auto hear = formRequestAsker(screen.weak_from_this().lock(), std::move(onReply), options);
  sendFormRequestHearing(screen, endpoint, std::move(fields), std::move(hear), std::move(options));
}

void sendFormRequestHearing(kit::ViewController& screen, const std::string& endpoint, FormFields fields,
                            RequestFlight::Hear hear, FormRequestOptions options) {
  const auto content = RequestContent(endpoint).withFields(fields);
  // The request is built now and captured whole, so a request that waits its turn sends the
  // address and body from the moment it was asked for.
  kit::URLRequest request(apiBaseURL() + endpoint);
  request.method = "POST";
  request.setValue("application/x-www-form-urlencoded", "Content-Type");
  request.timeoutInterval = kServerRequestTimeout;
  request.maximumBodyLength = options.maximumReplyBytes;
  request.cachePolicy = kit::CachePolicy::useProtocolCachePolicy;
  request.body = formRequestBody(fields);

  // The hold on the screen here is only weak; the hearer is what keeps the screen alive.
  auto go = [screen = screen.weak_from_this(), request = std::move(request),
             checkConnectivity = options.checkConnectivity,
             showOverlay = options.showOverlay](const std::shared_ptr<RequestFlight>& flight) {
    // The check runs at the flight's turn, so a request that waited can still be refused as
    // offline.
    if (checkConnectivity && !isConnectedToNetwork()) {
      if (auto shown = screen.lock()) showNoInternetAlert(screenBeforeThePerson(*shown));
      // Landing here runs the askers' handlers at once, inside proceed() when the flight went
      // immediately.
      flight->land({.ending = RequestOutcome::Ending::notSent});
      return;
    }
    if (showOverlay) kit::ProgressOverlay::shared().start();
    kit::URLSession::shared()->dataTask(
        request, [flight](kit::Result<kit::DataResponse, kit::URLError> result) mutable {
          // On the session's queue: only the parsing happens here.
          if (!result.ok()) {
            const bool pastItsBound = result.error().kind == kit::URLError::Kind::dataLengthExceedsMaximum;
            kit::MainQueue::main().async([flight = std::move(flight), pastItsBound] {
              kit::ProgressOverlay::shared().stop();
              flight->land({.ending = RequestOutcome::Ending::noReply, .pastItsBound = pastItsBound});
            });
            return;
          }
          // Parsing stays on the session's queue; the main queue receives only the Result.
          auto reply = ServerReply::parse(result->data);
          kit::MainQueue::main().async([flight = std::move(flight), reply = std::move(reply)] {
            if (!reply.ok()) {
              kit::console("Json parse error: " + reply.error());
              kit::ProgressOverlay::shared().stop();
              flight->land({.ending = RequestOutcome::Ending::unreadableReply, .error = reply.error()});
              return;
            }
            // On success the overlay keeps running, for the reply handler to stop.
            flight->land({.ending = RequestOutcome::Ending::reply, .reply = *reply});
          });
        });
  };
  auto flight = RequestFlight::ask(content, std::move(go));
  // wait() must come before proceed(): the offline path lands inside proceed(), and an asker added
  // later would hear nothing. Its false result needs no action.
  flight->wait(screen, std::move(hear));
  // The same request on its way already, or another of its record's: this one is held back.
  if (flight->turn() == RequestFlight::Turn::joins && options.onJoined) options.onJoined();
  if (flight->turn() == RequestFlight::Turn::waitsItsTurn && options.onWaitsItsTurn) options.onWaitsItsTurn();
  // For a flight that joins or waits its turn, this sends nothing.
  flight->proceed();
}
