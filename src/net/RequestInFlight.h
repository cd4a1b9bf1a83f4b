#pragma once

// One request at a time: while a request that changes the server's state is on its way, the
// same request is not sent again, from whichever screen. A double click on Login, an impatient
// finger on Submit, the same pop-up cancelled, opened again and submitted again, a thread left
// and opened again to send the same reply: each change reaches the server once.
//
// "The same request" is the same endpoint (the text before any "?") with the same content: the
// text after the "?", the fields in their order, and for an upload each file (its part name,
// file name, type and bytes). Left out of the content are the fields the application fills in
// by itself and that change between two taps of one intent without changing what the person
// asked for: where the phone is ("latitude", "longitude"), the push id ("player_id"), and the
// moments a form takes for itself as it opens ("drawdate", "draw_date", "drop_date": a pop-up
// opened again takes the time anew).
//
// A different request is always sent, also to the same endpoint from the same screen (a second,
// different message; another client's transfer; an edited reply): a screen's reply handler
// therefore acts on its form only while the form still holds what that reply answers.
// The same request while the first is on its way is refused, and the person is told so on the
// screen that tried ("Your previous request is still being sent"); nothing else happens, so
// what they typed or chose stays as it is. Once the first has ended, however it ended, it can be
// sent again. Reads (lists, records, label files) and the position report a timer repeats are
// never held back: a screen may ask for its list again while the first answer is still coming
// (the dashboard asks for its orders twice as it first appears).
//
// The two roads (sendFormRequest, uploadMultipart) take the claim themselves and let it go
// however the request ends: a reply of any kind, an unreadable reply, a transport failure or
// time-out, or refused offline before anything was sent. No screen does anything for it. Only
// a send that must first prepare its parts off the main queue (photos compressed before the
// upload) claims at the tap, with the content it is about to send, so a tap while it prepares
// is refused too, and hands the claim to the road:
//
//   auto claim = RequestClaim::take(*this, RequestContent(endpoint).withFields(fields).withFile(...));
//   if (claim->refused()) return;   // the person has been told
//   ...                             // later, on the main queue
//   upload.claim = claim;
//   uploadMultipart(*this, std::move(upload), onSuccess);

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/ServerRequest.h"

namespace kit {
class ViewController;
}

// What makes a request the request it is, as described above.
class RequestContent {
 public:
  // `endpoint` as the road sends it, with any "?" and the text after it.
  explicit RequestContent(std::string_view endpoint);

  // The fields in their order, less the ones the application fills in by itself.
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

// The message a refused request shows.
inline constexpr const char* kStillBeingSentText = "Your previous request is still being sent";

class RequestClaim {
 public:
  // The claim of the request `content`. Refused when the same request is on its way: the
  // person is told so over `screen`. Empty (never refused, holding nothing) for a request that
  // changes nothing.
  static std::shared_ptr<RequestClaim> take(kit::ViewController& screen, const RequestContent& content);

  // Whether the same request as `content` is on its way now.
  static bool onItsWay(const RequestContent& content);

  // Whether `endpoint` changes what the server holds (so one at a time).
  static bool changesServerState(std::string_view endpoint);

  RequestClaim(const RequestClaim&) = delete;
  RequestClaim& operator=(const RequestClaim&) = delete;
  ~RequestClaim() { release(); }

  bool refused() const { return refused_; }
  // The request has ended: the same request may go again. Letting go twice changes nothing.
  void release();

 private:
  RequestClaim(uint64_t id, bool refused) : id_(id), refused_(refused) {}

  uint64_t id_ = 0;  // 0: holds nothing
  bool refused_ = false;
};
