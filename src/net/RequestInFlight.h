#pragma once

// One request at a time: while a request that changes the server's state is on its way from a
// screen, the same request from that screen is not sent again. A double click on Login, an
// impatient finger on Submit, a second Send while the first is uploading: each sends once.
//
// "The same request" is the same endpoint (the text before any "?") from the same screen
// controller. Another screen (a second pop-up, another dashboard) sends its own; the same
// screen may send another endpoint. Reads (lists, records, label files) and the position
// report a timer repeats are never held back: a screen may ask for its list again while the
// first answer is still coming (the dashboard asks for its orders twice as it first appears).
//
// The two roads (sendFormRequest, uploadMultipart) take the claim themselves and let it go
// however the request ends: a reply of any kind, an unreadable reply, a transport failure or
// time-out, or refused offline before anything was sent; a claim whose screen has gone holds
// nothing back. No screen does anything for it. Only a send that must first prepare its parts
// off the main queue (photos compressed before the upload) claims at the tap, so a tap while
// it prepares is refused too, and hands the claim to the road:
//
//   auto claim = RequestClaim::take(*this, "collectnewpatientsdata");
//   if (claim->refused()) return;
//   ...                             // later, on the main queue
//   upload.claim = claim;
//   uploadMultipart(*this, std::move(upload), onSuccess);

#include <cstdint>
#include <memory>
#include <string_view>

namespace kit {
class ViewController;
}

class RequestClaim {
 public:
  // The claim of `endpoint` for `screen`. Refused when the same request from that screen is on
  // its way; empty (never refused, holding nothing) for a request that changes nothing.
  static std::shared_ptr<RequestClaim> take(const kit::ViewController& screen, std::string_view endpoint);

  // Whether the same request from `screen` is on its way now.
  static bool onItsWay(const kit::ViewController& screen, std::string_view endpoint);

  // Whether `endpoint` changes what the server holds (so one at a time from a screen).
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
