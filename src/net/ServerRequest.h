#pragma once

// The one road of every form request to the laboratory server:
//
//   sendFormRequest(*this, "checklogin",
//                   {{"email", email}, {"password", password}, {"player_id", playerId}},
//                   [self = sharedAs<LoginVC>()](const ServerReply& reply) { self->handleLoginReply(reply); });
//
// In order: the connectivity check (offline: the no-connection alert on the screen, nothing
// sent, no handler); the progress overlay on; a POST to apiBaseURL() followed by the endpoint
// text, with the one header "Content-Type: application/x-www-form-urlencoded", a 60-second
// time-out, a reply of at most its bound (kMaxServerReplyBytes unless the options name another)
// and the fields form-encoded in the order given; on completion the bytes are parsed on the
// session's queue and the handler runs on the main queue:
//  - transport error or no data: the overlay stops, nothing else;
//  - a reply past its bound: once the session has said on the console which request it was and
//    how long, the overlay stops and onReplyTooLong runs if given (a screen whose list may
//    outgrow its bound says so there);
//  - empty, not JSON, or not a JSON object: the parse error is printed, the overlay stops,
//    onUnreadableReply runs if given;
//  - otherwise onReply runs with the ServerReply (the reply shapes in ReplyShapes.h stop the
//    overlay; a decode-only handler leaves it).
// onFinished, if given, runs once on the main queue however the request ended: after onReply,
// after onUnreadableReply or onReplyTooLong, after a transport error (the overlay already
// stopped), or at once, before sendFormRequest returns, when the connectivity check refused to
// send. A screen ends its pull-to-refresh spinner or disarms a pending upload there, so no
// ending leaves either stuck.
// The request is never cancelled or retried, and a pending request keeps its screen alive
// until its handlers have run, also after the screen has left the navigation stack.
// A request that changes the server's state goes only when the same request (the same endpoint
// and content, from whichever screen) is not on its way already (RequestInFlight.h); otherwise
// it joins the one on its way: nothing is sent, onJoined runs at once, and the handlers run with
// the first one's outcome, as if it had been sent (onReply with its reply, onUnreadableReply,
// onFinished), unless the screen already waits for it: then it hears it once. The same request
// may go again as soon as the first has ended, before its handlers run. A different request of
// the same record (RequestInFlight.h's lanes) waits its turn: onWaitsItsTurn runs at once, and
// the steps above (the connectivity check included) run when the one on its way has landed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/FormField.h"
#include "net/RequestInFlight.h"
#include "net/ServerReply.h"

namespace kit {
class ViewController;
}

// How long a request to the laboratory server may take, from its first byte to its reply's last.
inline constexpr double kServerRequestTimeout = 60.0;
// The longest reply the laboratory server's requests and uploads take. A day of 10,000 stops
// makes a dashboard reply of about 4.8 MB (the same day's route map about as much, the office's
// 500 conversations about 4 MB): this is three times the largest, and past it a reply is no
// day's work but a broken or hostile server, refused while it streams, before it is held.
inline constexpr int64_t kMaxServerReplyBytes = 16 * 1024 * 1024;

// The server's base address, ending in "/api/tavu/"; empty until the application sets it from
// its settings at start.
std::string apiBaseURL();
void setApiBaseURL(std::string url);

// The directions service's address, up to ".../maps/api/directions/json" (the route map adds
// its query); empty until the application sets it from its settings at start.
std::string directionsURL();
void setDirectionsURL(std::string url);

// The body as sent: each field as key=value, form-encoded, joined by "&"; "" for no fields.
std::string formRequestBody(const FormFields& fields);

// How one form request goes beyond its reply handler; callers name what they change:
//   sendFormRequest(*this, "servicehub", {}, onReply, {.checkConnectivity = false, .showOverlay = false});
struct FormRequestOptions {
  std::function<void()> onUnreadableReply = {};
  bool checkConnectivity = true;
  bool showOverlay = true;
  std::function<void()> onFinished = {};
  // The longest reply taken: a list that grows with the years has a bound of its own.
  int64_t maximumReplyBytes = kMaxServerReplyBytes;
  std::function<void()> onReplyTooLong = {};
  // The same request was on its way: this one joined it instead of going again.
  std::function<void()> onJoined = {};
  // Another request of the same record was on its way: this one goes when that one lands.
  std::function<void()> onWaitsItsTurn = {};
};

void sendFormRequest(kit::ViewController& screen, const std::string& endpoint, FormFields fields,
                     std::function<void(const ServerReply&)> onReply, FormRequestOptions options = {});

// The same road for a caller that hears the outcome as it is (RequestInFlight.h), every ending
// alike, on the main queue; the options' handlers other than onJoined and onWaitsItsTurn are not
// used.
void sendFormRequestHearing(kit::ViewController& screen, const std::string& endpoint, FormFields fields,
                            RequestFlight::Hear hear, FormRequestOptions options = {});
