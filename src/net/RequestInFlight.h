#pragma once

// One request at a time, as a single flight: while a request that changes the server's state is
// on its way, the same request is not sent again, from whichever screen; whoever asks for it
// meanwhile joins the one on its way and hears how it ended as if it had sent it. A double click
// on Login, an impatient finger on Submit, the same pop-up cancelled, opened again and submitted
// again, a thread left and opened again to send the same reply: each change reaches the server
// once, and each that asked for it gets its outcome.
//
// "The same request" is the same endpoint (the text before any "?") with the same content: the
// text after the "?", the fields in their order, and for an upload each file (its part name,
// file name, type and bytes). Left out of the content are the fields a form marks as filled in
// by itself and untouched by the person (FormField.h): two taps of one intent may differ in them
// without asking for anything else. A different request is always sent, also to the same
// endpoint from the same screen (a second, different message; another client's transfer; a
// corrected time).
//
// The two roads (sendFormRequest, uploadMultipart) take the flight themselves: the first to ask
// departs it and sends; a later one joins it (the road says so through its onJoined, and sends
// nothing); a screen that already waits for the flight is not added twice, so it hears the
// outcome once. However the request ends (a reply of any kind, an unreadable reply, a transport
// failure or time-out, an upload that could not be encoded or found the phone offline) the
// flight lands: the same request may go again from then on, and everyone who asked hears the
// outcome through their own handlers, in the order they asked. Reads (lists, records, label
// files) and the position report a timer repeats are never joined: a screen may ask for its list
// again while the first answer is still coming.
//
// What an outcome does to the form that asked is the form's business, above the road
// (ui/FormSend.h). A send that must first prepare its parts off the main queue (photos
// compressed before the upload) takes the flight at the tap, with the content it is about to
// send, so that a tap while it prepares joins too, and hands the flight to the road:
//
//   if (auto onItsWay = RequestFlight::onItsWay(content)) return joinUpload(*this, *onItsWay, upload, onSuccess);
//   auto flight = RequestFlight::depart(content);
//   ...                             // later, on the main queue
//   upload.flight = flight;
//   uploadMultipart(*this, std::move(upload), onSuccess);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/FormField.h"
#include "net/ServerReply.h"

namespace kit {
class ViewController;
}

// What makes a request the request it is, as described above.
class RequestContent {
 public:
  // `endpoint` as the road sends it, with any "?" and the text after it.
  explicit RequestContent(std::string_view endpoint);

  // The fields in their order, less the ones the form filled in by itself.
  RequestContent& withFields(const FormFields& fields);
  // One file part. Only a digest of the bytes is kept.
  RequestContent& withFile(std::string_view name, std::string_view fileName, std::string_view mimeType,
                           std::string_view bytes);

  // The endpoint without "?" and what follows it.
  const std::string& endpoint() const { return endpoint_; }
  // Equal for the same request, different for a different one.
  const std::string& key() const { return key_; }

 private:
  std::string endpoint_;
  std::string key_;
};

// How a request ended, as each that asked for it hears it.
struct RequestOutcome {
  enum class Ending {
    reply,            // a JSON object came back: `reply`
    unreadableReply,  // something else came back (empty, not JSON, not an object): `error` says what
    noReply,          // a transport failure, a time-out, a reply past its bound, or never sent (offline)
    notEncoded,       // an upload whose body could not be built: nothing was sent; `error` says why
  };
  Ending ending = Ending::noReply;
  std::optional<ServerReply> reply = std::nullopt;
  std::string error = {};
  // No reply because the reply went past its bound, refused as it came (the session said so).
  bool pastItsBound = false;
};

class RequestFlight {
 public:
  using Hear = std::function<void(const RequestOutcome&)>;

  // Whether `endpoint` changes what the server holds (so one at a time).
  static bool changesServerState(std::string_view endpoint);

  // The flight of the same request as `content` while it is on its way; nothing otherwise (and
  // always nothing for a request that changes nothing).
  static std::shared_ptr<RequestFlight> onItsWay(const RequestContent& content);
  // A new flight of `content`, on its way from now until it lands. A request that changes
  // nothing gets a flight nobody can join.
  static std::shared_ptr<RequestFlight> depart(const RequestContent& content);

  RequestFlight(const RequestFlight&) = delete;
  RequestFlight& operator=(const RequestFlight&) = delete;
  // A flight dropped before it landed (a completion dropped by a session as it shuts down)
  // lets the request go again; nobody hears anything.
  ~RequestFlight();

  // `hear` runs with the outcome once the flight lands. False, and nothing added, when `screen`
  // already waits for it. On the main queue only, as landing is.
  bool wait(const kit::ViewController& screen, Hear hear);
  // The request has ended: the same request may go again from now, then every one that asked
  // hears `outcome`, in the order they asked. Landing again does nothing.
  void land(const RequestOutcome& outcome);

 private:
  explicit RequestFlight(uint64_t id) : id_(id) {}
  // Lets the request go again (under the registry's lock; off the main queue too).
  void release();

  uint64_t id_ = 0;  // 0: joined by nobody (a read), or already landed
  bool landed_ = false;
  std::vector<std::pair<const kit::ViewController*, Hear>> askers_;
};
