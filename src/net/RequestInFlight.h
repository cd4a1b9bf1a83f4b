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
// without asking for anything else. A different request is never joined.
//
// Requests that set the same record take turns. A form that sets a record names it (FormField.h:
// the client, the order); the endpoint with the named fields is the record's lane. While a
// request of a lane is on its way, a different request of that lane (a corrected time, a note
// added) waits its turn instead of racing it to the server, and goes as soon as the one on its
// way lands, however it ended; so requests of one lane reach the server in the order they were
// asked for, and the last one asked for is what the server keeps. Only one waits: a later,
// different request takes the waiting one's place (never sent, nothing the server holds was asked
// by it), and a request equal to the one on its way joins that one again. Those who asked for a
// request that was replaced hear the outcome of the one that took its place. A form that adds
// something each time (a message, a new patient) names nothing: its requests have no lane and go
// side by side, as different requests do.
//
// The two roads (sendFormRequest, uploadMultipart) ask for the flight themselves: ask() says
// whether the request goes now, joins the one on its way, or waits its turn, and hands over the
// flight; the road adds whoever asked (a screen that already waits for that flight is not added
// twice, so it hears the outcome once) and lets the flight go (proceed) when it is its turn.
// However the request ends (a reply of any kind, an unreadable reply, a transport failure or
// time-out, an upload that could not be encoded or found the phone offline) the flight lands: the
// same request may go again from then on, the lane's waiting request goes, and everyone who asked
// hears the outcome through their own handlers, in the order they asked, told which request it
// answers and whether a later one of its lane follows it. Reads (lists, records, label files) and
// the position report a timer repeats are never joined and have no lane: a screen may ask for its
// list again while the first answer is still coming.
//
// What an outcome does to the form that asked is the form's business, above the road
// (ui/FormSend.h).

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
  // The record the request sets: the endpoint and the fields that name it; empty when no field
  // names one.
  std::string lane() const { return named_ ? lane_ : std::string(); }

 private:
  std::string endpoint_;
  std::string key_;
  std::string lane_;
  bool named_ = false;
};

// How a request ended, as each that asked for it hears it.
struct RequestOutcome {
  enum class Ending {
    reply,            // a JSON object came back: `reply`
    unreadableReply,  // something else came back (empty, not JSON, not an object): `error` says what
    noReply,          // a transport failure, a time-out or a reply past its bound
    notSent,          // the phone was offline when it was its turn: the road said so, nothing was sent
    notEncoded,       // an upload whose body could not be built: nothing was sent; `error` says why
  };
  Ending ending = Ending::noReply;
  std::optional<ServerReply> reply = std::nullopt;
  std::string error = {};
  // The content (RequestContent::key) of the request this answers.
  std::string answers = {};
  // A later request of the same lane went as this one landed: that one's outcome is the last word.
  bool followed = false;
  // No reply because the reply went past its bound, refused as it came (the session said so).
  bool pastItsBound = false;
};

class RequestFlight : public std::enable_shared_from_this<RequestFlight> {
 public:
  using Hear = std::function<void(const RequestOutcome&)>;
  // Sends the request as `flight`, when it is its turn.
  using Go = std::function<void(const std::shared_ptr<RequestFlight>& flight)>;

  // How a request asked for goes.
  enum class Turn {
    goes,          // now: nothing of its lane is on its way
    joins,         // the same request is on its way (or waits its turn): it is not sent again
    waitsItsTurn,  // a different request of its lane is on its way: it goes once that one lands
  };

  // Whether `endpoint` changes what the server holds (so one at a time).
  static bool changesServerState(std::string_view endpoint);

  // Asks for `content`, sent by `go` when it is its turn: the flight it goes as, joins or waits
  // as. A flight that goes now has not gone yet: the caller adds who asked, then proceed().
  // A request that changes nothing always goes, as a flight nobody can join.
  static std::shared_ptr<RequestFlight> ask(const RequestContent& content, Go go);
  // The flight of the same request as `content` while it is on its way or waits its turn;
  // nothing otherwise (and always nothing for a request that changes nothing).
  static std::shared_ptr<RequestFlight> onItsWay(const RequestContent& content);

  RequestFlight(const RequestFlight&) = delete;
  RequestFlight& operator=(const RequestFlight&) = delete;
  // A flight dropped before it landed (a completion dropped by a session as it shuts down)
  // lets the request, and its lane, go again; nobody hears anything, and a request waiting its
  // turn behind it is dropped as well.
  ~RequestFlight();

  // How this flight was asked for, as the last ask() that handed it out said.
  Turn turn() const { return turn_; }
  const std::string& key() const { return key_; }

  // Sends the request, once, if it is its turn (it goes now and has not gone yet).
  void proceed();
  // `hear` runs with the outcome once the flight lands. False when `screen` already waits for it:
  // it still hears it once, by the `hear` it asked with last. On the main queue only, as landing
  // is.
  bool wait(const kit::ViewController& screen, Hear hear);
  // The request has ended: the same request may go again from now, the lane's waiting request
  // goes, then every one that asked hears `outcome`, in the order they asked. Landing again
  // does nothing.
  void land(RequestOutcome outcome);

 private:
  struct Registry;
  friend struct Registry;
  RequestFlight(uint64_t id, std::string key, std::string lane, Go go)
      : id_(id), key_(std::move(key)), lane_(std::move(lane)), go_(std::move(go)) {}
  // Takes over the askers of a flight that will not go, one each, by their later ask.
  void takeAskers(RequestFlight& other);
  bool addAsker(const kit::ViewController* screen, Hear hear);

  uint64_t id_ = 0;  // 0: joined by nobody (a read), or already landed
  std::string key_;
  std::string lane_;
  Go go_;
  Turn turn_ = Turn::goes;
  bool gone_ = false;
  bool landed_ = false;
  std::vector<std::pair<const kit::ViewController*, Hear>> askers_;
};
