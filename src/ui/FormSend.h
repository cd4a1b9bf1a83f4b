#pragma once

// The send path of every form that changes what the server holds: a pop-up's Submit (through
// PopUpScreen), and a screen's own send (sign-in, the thread's reply, the compose card, the
// transfer picker, the collection screens). It gives the request road (RequestInFlight.h) what a
// form needs of it:
//
//  - A form that sends what is already on its way is told so ("Your previous request is still
//    being sent") and joins it: its handler runs with the first one's outcome as its own. A form
//    that sends something else for the same record while a request of that record is on its way
//    is told it waits its turn, and goes when that one lands: the form's requests reach the
//    server in the order the person made them, and the form ends on the reply to its last
//    Submit.
//  - A success always reaches what mirrors the server; only what acts on the form waits for the
//    form to hold what it sent. A form declares its success as the two, apart (FormSuccess):
//    what the screens beneath are told (they reload what the change touched, a created record
//    joins the list it is chosen from) runs on every success, whatever became of the form; what
//    it does to itself (closing, filling its row, leaving its screen, opening directions) runs
//    only while the form is still open and still holds what this reply answers, with none of
//    its wheels turned away from what it shows and no later Submit of it on its way.
//  - Each outcome is said once, and only where it happened (FormAnswer::sayOn): a success over
//    the form that takes it, or where the person now is when the form is gone; nothing over a
//    form changed since (the person's change stays, to be sent) or followed by a later Submit
//    (whose reply is the last word); a failure over the form while it is open. A request that
//    gets no answer, or one that cannot be read, says so the same way.
//
// A form says what it holds as the content of the request it would send now, made by the same
// code that makes what it sends (so the fields it fills in by itself and the person has not
// touched are left out the same way), or of the part of it the person put in when the rest comes
// from elsewhere (a thread's addressing); and, when its screen is not the form, whether the form
// is still open:
//
//   sendForm(SendingForm<MessageListVC>{self, &MessageListVC::heldReply}, endpoint, fields,
//            [self](const ServerReply& reply, const FormAnswer& form) {
//              if (auto on = form.sayOn(reply.isOK()); on && reply.message()) showToast(*on, *reply.message());
//              if (!reply.isOK()) return;
//              form.succeeded({.onTheForm = [&] { self->clearInput(); },
//                              .serverNowHolds = [&] { self->fetchConversation(); }});
//            });

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Image.h"
#include "kit/ui/ViewController.h"
#include "net/MultipartUpload.h"
#include "net/RequestInFlight.h"
#include "net/ServerReply.h"
#include "net/ServerRequest.h"
#include "ui/PopUpAppearance.h"

// What a form that joins the request on its way is told.
inline constexpr const char* kStillBeingSentText = "Your previous request is still being sent";
// What a form is told whose request waits for another of the same record to land.
inline constexpr const char* kWaitsItsTurnText =
    "Your previous request is still being sent: this one goes as soon as it is answered";
// What a form's request that got no answer (a time-out, the connection lost) says.
inline constexpr const char* kNoAnswerText = "No answer from the server. Please try again.";
// What a form's request whose answer could not be read says.
inline constexpr const char* kUnreadableAnswerText = "The server's answer could not be read. Please try again.";

// A photo a form sends: held as its pixels (as the person chose it), sent compressed to JPEG.
struct FormPhoto {
  std::string partName;
  std::string fileName;
  std::string mimeType;
  std::shared_ptr<kit::Image> image;
};

// What a form's Submit sends, said once: what the form holds is made from it (each photo as its
// pixels), and so is what it sends (each photo compressed), so the two cannot drift apart.
struct FormSubmission {
  std::string endpoint;
  FormFields fields;
  std::vector<FormPhoto> photos = {};

  // The content of the request, as the form holds it.
  RequestContent content() const;
  // The upload it makes, dressed as `look` is (its endpoint, text parts and files are replaced):
  // its photos compressed at `quality`, a photo that cannot be compressed left out, said on the
  // console.
  MultipartUpload upload(MultipartUpload look, double quality) const;
};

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

// A success of a form's request, declared as its two parts, apart (see above). The form's part
// runs first, so that what the screens beneath are told finds the form as it ended.
struct FormSuccess {
  // What acts on the form itself: closing it, filling its row, leaving its screen, opening
  // directions. Only while the form still holds what the reply answers.
  std::function<void()> onTheForm = {};
  // What mirrors the server: the screens beneath reload what the change touched, a created
  // record joins the list it is chosen from. On every success.
  std::function<void()> serverNowHolds = {};
};

// What became of the form by the time its request's outcome is heard.
enum class FormFate {
  holds,     // still open, holding what the reply answers: the reply acts on it
  changed,   // still open, but changed since (or a wheel of it is turned away): it stays as it is
  followed,  // a later Submit of it went as this one landed: that one's reply is the last word
  gone,      // closed, or its screen left: the person is elsewhere
};

// What a reply may do to the form whose request it answers, and where it is said (see above).
class FormAnswer {
 public:
  // The answer `outcome` is to a form that asked for the request whose content is `asked`,
  // holding `sent` then.
  template <typename Form>
  static FormAnswer of(const SendingForm<Form>& sending, std::string asked, std::string sent,
                       const RequestOutcome& outcome);

  // What became of the form, asked now (an alert's action may keep the answer and ask later).
  FormFate fate() const { return fate_ ? fate_() : FormFate::gone; }
  // The form is still open and holds what the request was sent with.
  bool stillHeld() const { return fate() == FormFate::holds; }
  // Where an outcome of this reply is said: a success over the form while it holds what it sent,
  // over the screen the person has before them once the form is gone; a failure over the form
  // while it is open. None: it is not said.
  std::shared_ptr<kit::ViewController> sayOn(bool success) const;
  // Runs `success.onTheForm` while stillHeld(), then `success.serverNowHolds`.
  void succeeded(const FormSuccess& success) const;

 private:
  std::function<FormFate()> fate_;
  std::weak_ptr<kit::ViewController> form_;
};

// Whether a wheel (InputWheel) of `form` is open and turned away from what it showed when it
// opened: the keyboard of a field being edited, or a choice wheel in an alert over the form. The
// form is being changed.
bool wheelTurnedAway(const kit::ViewController& form);

// The fate of a form described by these, as FormAnswer asks it.
FormFate fateOf(bool alive, bool open, bool answersItsRequest, bool holdsWhatItSent, bool wheelTurned, bool followed);

template <typename Form>
FormAnswer FormAnswer::of(const SendingForm<Form>& sending, std::string asked, std::string sent,
                          const RequestOutcome& outcome) {
  FormAnswer answer;
  answer.form_ = sending.form;
  answer.fate_ = [weak = std::weak_ptr<Form>(sending.form), holds = sending.holds, open = sending.open,
                  answersItsRequest = outcome.answers == asked, sent = std::move(sent), followed = outcome.followed] {
    auto form = weak.lock();
    if (!form) return fateOf(false, false, false, false, false, followed);
    const bool isOpen = open ? open(*form) : isStillShown(*form);
    return fateOf(true, isOpen, answersItsRequest, isOpen && holds(*form).key() == sent,
                  isOpen && wheelTurnedAway(*form), followed);
  };
  return answer;
}

// What a form is told when its request joins the one on its way or waits its turn: `text` over
// `screen`, while it lives.
std::function<void()> tellingForm(std::weak_ptr<kit::ViewController> screen, const char* text);

// Says over the answer's failure place that the request got no answer, or an unreadable one.
void sayNoAnswer(const FormAnswer& answer, const RequestOutcome& outcome);

// A form request of `sending`'s, by the one road (sendFormRequest). `onReply` runs for a reply;
// a request that got no answer or an unreadable one says so (sayNoAnswer); `options.onFinished`
// runs however it ended. The form is kept until its outcome has been heard.
template <typename Form>
void sendForm(const SendingForm<Form>& sending, const std::string& endpoint, FormFields fields,
              std::function<void(const ServerReply& reply, const FormAnswer& form)> onReply,
              FormRequestOptions options = {}) {
  options.onJoined = tellingForm(sending.form, kStillBeingSentText);
  options.onWaitsItsTurn = tellingForm(sending.form, kWaitsItsTurnText);
  const std::string asked = RequestContent(endpoint).withFields(fields).key();
  auto hear = [sending, asked, sent = sending.holds(*sending.form).key(), onReply = std::move(onReply),
               onUnreadable = options.onUnreadableReply,
               onFinished = options.onFinished](const RequestOutcome& outcome) {
    const FormAnswer answer = FormAnswer::of(sending, asked, sent, outcome);
    if (outcome.ending == RequestOutcome::Ending::reply && outcome.reply) {
      if (onReply) onReply(*outcome.reply, answer);
    } else {
      if (outcome.ending == RequestOutcome::Ending::unreadableReply && onUnreadable) onUnreadable();
      sayNoAnswer(answer, outcome);
    }
    if (onFinished) onFinished();
  };
  sendFormRequestHearing(*sending.form, endpoint, std::move(fields), std::move(hear), std::move(options));
}

// How a form's upload is heard: the road's failure toasts said where the answer says failures
// are; a success reaches `onSuccess`.
template <typename Form>
RequestFlight::Hear hearingFormUpload(const SendingForm<Form>& sending, std::string asked, const UploadSaying& saying,
                                      std::function<void(const UploadReply& reply, const FormAnswer& form)> onSuccess) {
  return [sending, asked = std::move(asked), sent = sending.holds(*sending.form).key(), saying,
          onSuccess = std::move(onSuccess)](const RequestOutcome& outcome) {
    const FormAnswer answer = FormAnswer::of(sending, asked, sent, outcome);
    if (outcome.ending == RequestOutcome::Ending::noReply ||
        outcome.ending == RequestOutcome::Ending::unreadableReply) {
      sayNoAnswer(answer, outcome);
    }
    hearUpload(outcome, saying, answer.sayOn(false).get(), [&](const UploadReply& reply) {
      if (onSuccess) onSuccess(reply, answer);
    });
  };
}

// An upload of `sending`'s, by the one road (uploadMultipart). Only a success reaches
// `onSuccess`; the road shows the failures, where FormAnswer says.
template <typename Form>
void uploadForm(const SendingForm<Form>& sending, MultipartUpload upload,
                std::function<void(const UploadReply& reply, const FormAnswer& form)> onSuccess) {
  upload.onJoined = tellingForm(sending.form, kStillBeingSentText);
  upload.onWaitsItsTurn = tellingForm(sending.form, kWaitsItsTurnText);
  auto hear = hearingFormUpload(sending, uploadContent(upload).key(), sayingOf(upload), std::move(onSuccess));
  uploadMultipartHearing(*sending.form, std::move(upload), std::move(hear));
}

// An upload whose parts are prepared off the main queue first (photos compressed): it is asked
// for at the tap, as what the form holds then, so that a tap while it prepares joins it too, and
// it prepares only when it is its turn. `prepare` gets the upload and hands it back with its
// parts through `ready`, on the main queue.
template <typename Form>
void uploadPreparedForm(
    const SendingForm<Form>& sending, MultipartUpload upload,
    const std::function<void(MultipartUpload upload, std::function<void(MultipartUpload)> ready)>& prepare,
    std::function<void(const UploadReply& reply, const FormAnswer& form)> onSuccess) {
  upload.onJoined = tellingForm(sending.form, kStillBeingSentText);
  upload.onWaitsItsTurn = tellingForm(sending.form, kWaitsItsTurnText);
  const RequestContent content = sending.holds(*sending.form);
  const UploadSaying saying = sayingOf(upload);
  askForUpload(
      *sending.form, content,
      [screen = std::weak_ptr<kit::ViewController>(sending.form), upload = std::move(upload),
       prepare](const std::shared_ptr<RequestFlight>& flight) mutable {
        prepare(std::move(upload),
                [flight, screen](MultipartUpload ready) { sendUploadAs(flight, screen, std::move(ready)); });
      },
      hearingFormUpload(sending, content.key(), saying, std::move(onSuccess)), saying);
}
