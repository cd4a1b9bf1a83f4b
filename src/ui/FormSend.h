#pragma once

// The send path of every form that changes what the server holds: a pop-up's Submit (through
// PopUpScreen), and a screen's own send (sign-in, the thread's reply, the compose card, the
// transfer picker, the collection screens). It gives the request road (RequestInFlight.h) what a
// form needs of it:
//
//  - A form that sends what is already on its way is told so ("Your previous request is still
//    being sent") and joins it: its handler runs with the first one's outcome as its own. A form
//    that already waits for that request hears it once.
//  - A reply acts on what its request was sent for. Its handler gets a FormAnswer, and acts on
//    the form only through it: closing it, emptying it, handing its result to the row or the
//    stop it was sent for, leaving its screen. That runs only while the form is still open and
//    still holds what it sent; otherwise the form stays as the person left it (their change, or
//    the other form they opened), and nothing it was sent for is touched. What the reply says
//    (its toast or alert) and a screen reloading its own list stay outside and happen either
//    way; a pop-up closed before its reply reports nothing to the screen under it.
//
// A form says what it holds as the content of the request it would send now, made by the same
// code that makes what it sends (so the fields it fills in by itself and the person has not
// touched are left out the same way), or of the part of it the person put in when the rest comes
// from elsewhere (a thread's addressing); and, when its screen is not the form, whether the form
// is still open:
//
//   sendForm(SendingForm<MessageListVC>{self, &MessageListVC::heldReply}, endpoint, fields,
//            [self](const ServerReply& reply, const FormAnswer& form) {
//              if (auto message = reply.message()) showToast(*self, *message);
//              if (!reply.isOK()) return;
//              form.act([&] { self->clearInput(); });
//              self->fetchConversation();
//            });

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "kit/ui/ViewController.h"
#include "net/MultipartUpload.h"
#include "net/RequestInFlight.h"
#include "net/ServerReply.h"
#include "net/ServerRequest.h"
#include "ui/PopUpAppearance.h"

// What a form that joins the request on its way is told.
inline constexpr const char* kStillBeingSentText = "Your previous request is still being sent";

// A form as its requests know it. `holds` and `open` are plain functions of the form, so that
// nothing a request keeps holds the form beyond the request.
template <typename Form>
struct SendingForm {
  std::shared_ptr<Form> form;
  // What the form holds now, as the content of the request it would send.
  RequestContent (*holds)(const Form& form);
  // Whether the form is still open; none: while isStillShown(form).
  bool (*open)(const Form& form) = nullptr;
};

// What a reply may do to the form whose request it answers (see above).
class FormAnswer {
 public:
  // Made as the request goes: what the form holds at this moment (`sent`, when already
  // asked) is what it sent.
  template <typename Form>
  static FormAnswer of(const SendingForm<Form>& sending) {
    return of(sending, sending.holds(*sending.form));
  }
  template <typename Form>
  static FormAnswer of(const SendingForm<Form>& sending, const RequestContent& sent);

  // The form is still open and holds what the request was sent with.
  bool stillHeld() const { return stillHeld_ && stillHeld_(); }
  // Runs `action` only while stillHeld(). An alert's action may keep the answer and call it
  // later: it asks then.
  void act(const std::function<void()>& action) const {
    if (stillHeld()) action();
  }

 private:
  std::function<bool()> stillHeld_;
};

template <typename Form>
FormAnswer FormAnswer::of(const SendingForm<Form>& sending, const RequestContent& sent) {
  FormAnswer answer;
  answer.stillHeld_ = [weak = std::weak_ptr<Form>(sending.form), holds = sending.holds, open = sending.open,
                       sent = sent.key()] {
    auto form = weak.lock();
    if (!form) return false;
    const bool isOpen = open ? open(*form) : isStillShown(*form);
    return isOpen && holds(*form).key() == sent;
  };
  return answer;
}

// What a form that joined the request on its way is told, over `screen`, while it lives.
std::function<void()> tellingJoined(std::weak_ptr<kit::ViewController> screen);

// A form request of `sending`'s, by the one road (sendFormRequest).
template <typename Form>
void sendForm(const SendingForm<Form>& sending, const std::string& endpoint, FormFields fields,
              std::function<void(const ServerReply& reply, const FormAnswer& form)> onReply,
              FormRequestOptions options = {}) {
  options.onJoined = tellingJoined(sending.form);
  sendFormRequest(
      *sending.form, endpoint, std::move(fields),
      [onReply = std::move(onReply), answer = FormAnswer::of(sending)](const ServerReply& reply) {
        if (onReply) onReply(reply, answer);
      },
      std::move(options));
}

// An upload of `sending`'s, by the one road (uploadMultipart). Only a success reaches
// `onSuccess`; the road shows the failures.
template <typename Form>
void uploadForm(const SendingForm<Form>& sending, MultipartUpload upload,
                std::function<void(const UploadReply& reply, const FormAnswer& form)> onSuccess) {
  upload.onJoined = tellingJoined(sending.form);
  uploadMultipart(*sending.form, std::move(upload),
                  [onSuccess = std::move(onSuccess), answer = FormAnswer::of(sending)](const UploadReply& reply) {
                    if (onSuccess) onSuccess(reply, answer);
                  });
}

// An upload whose parts are prepared off the main queue first (photos compressed): it is on its
// way from the tap, as what the form holds then, so that a tap while it prepares joins it too.
// `prepare` gets the upload (its flight taken) and hands it back with its parts through `ready`,
// on the main queue.
template <typename Form>
void uploadPreparedForm(
    const SendingForm<Form>& sending, MultipartUpload upload,
    const std::function<void(MultipartUpload upload, std::function<void(MultipartUpload)> ready)>& prepare,
    std::function<void(const UploadReply& reply, const FormAnswer& form)> onSuccess) {
  const RequestContent content = sending.holds(*sending.form);
  std::function<void(const UploadReply&)> handler =
      [onSuccess = std::move(onSuccess), answer = FormAnswer::of(sending, content)](const UploadReply& reply) {
        if (onSuccess) onSuccess(reply, answer);
      };
  if (auto onItsWay = RequestFlight::onItsWay(content)) {
    upload.onJoined = tellingJoined(sending.form);
    joinUpload(*sending.form, *onItsWay, std::move(upload), std::move(handler));
    return;
  }
  upload.flight = RequestFlight::depart(content);
  prepare(std::move(upload), [form = sending.form, handler = std::move(handler)](MultipartUpload ready) {
    uploadMultipart(*form, std::move(ready), handler);
  });
}
