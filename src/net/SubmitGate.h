#pragma once

// One request at a time from a pop-up's submit button. While a submit is on its way a second
// tap (a double click, an impatient finger) sends nothing; however the request ends (refused
// offline, a transport failure, an unreadable reply, an answer of any status) the button can be
// used again, so a failed submit can be retried.
//
//   void RejectOrderPopUp::btnSubmitAction() {
//     if (submit_.inFlight()) return;
//     ...
//     sendFormRequest(*this, "orderrejected", fields, onReply, submit_.track());
//   }
//
// An upload hands the gate's end to MultipartUpload::onFinished (`upload.onFinished =
// submit_.begin()`); a submit that sends on a later turn of the main queue calls begin() at the
// tap, so the tap between the two is already refused.

#include <functional>
#include <memory>

#include "net/ServerRequest.h"

class SubmitGate {
 public:
  // A submit is on its way; a tap now sends nothing.
  bool inFlight() const { return *inFlight_; }

  // Marks a submit on its way; the function returned ends it (calling it again changes nothing
  // once a newer submit began).
  std::function<void()> begin();

  // Marks a submit on its way until the request sent with these options has finished, however
  // it ended; the caller's own onFinished still runs, after the gate has opened again.
  FormRequestOptions track(FormRequestOptions options = {});

 private:
  // Shared with the ends handed out, which may run after the screen is gone.
  std::shared_ptr<bool> inFlight_ = std::make_shared<bool>(false);
  std::shared_ptr<unsigned> generation_ = std::make_shared<unsigned>(0);
};
