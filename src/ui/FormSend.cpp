/*
 * Holds the non-template part of the form send path. fateOf decides what became of a form when its
 * request is heard. sayOn picks where an outcome is shown, succeeded runs a success's two parts in
 * order, and wheelTurnedAway detects a wheel moved off its value. FormSubmission builds both the
 * held content and the compressed upload. FormAnswer::of feeds fateOf with what it reads from the
 * form at the moment of asking, and both sayOn and succeeded rest on that fate.
 */
#include "ui/FormSend.h"

#include <algorithm>

#include "kit/foundation/Console.h"
#include "kit/net/JPEG.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/InputWheel.h"
#include "kit/ui/Responder.h"
#include "net/ReplyShapes.h"
#include "net/Utility.h"

std::function<void()> tellingForm(std::weak_ptr<kit::ViewController> screen, const char* text) {
  // Only a weak reference is captured, so a pending message does not keep the screen alive. If the
  // screen has gone, nothing is shown.
  return [screen = std::move(screen), text] {
    if (auto shown = screen.lock()) showReplyToast(*shown, text, {});
  };
}

FormFate fateOf(bool alive, bool open, bool answersItsRequest, bool holdsWhatItSent, bool wheelTurned, bool followed) {
  // Order matters: a later Submit outranks everything, even a closed form, and a gone form is
  // never taken as holding or changed.
  if (followed) return FormFate::followed;
  if (!alive || !open) return FormFate::gone;
  // All three must hold. A form open on its own request but with a wheel turned away is changed,
  // not holds.
  if (answersItsRequest && holdsWhatItSent && !wheelTurned) return FormFate::holds;
  return FormFate::changed;
}

std::shared_ptr<kit::ViewController> FormAnswer::sayOn(bool success) const {
  switch (fate()) {
    case FormFate::holds: return form_.lock();
    // A success over a changed form is not shown, leaving the person's unsent change alone; a
    // failure is shown over it.
    case FormFate::changed: return success ? nullptr : form_.lock();
    case FormFate::followed: return nullptr;
    // A success on a gone form is shown where the person now is; a failure is not shown at all.
    case FormFate::gone: return success ? screenBeforeThePerson() : nullptr;
  }
  return nullptr;
}

void FormAnswer::succeeded(const FormSuccess& success) const {
  // onTheForm runs first, so serverNowHolds finds the form as it ended.
  if (success.onTheForm && stillHeld()) success.onTheForm();
  if (success.serverNowHolds) success.serverNowHolds();
}

namespace {

// A wheel in `view`'s tree turned away from what it showed.
bool holdsWheelTurnedAway(const kit::View& view) {
  if (auto* wheel = dynamic_cast<const kit::InputWheel*>(&view); wheel && wheel->turnedAway()) return true;
  return std::ranges::any_of(view.subviews(), [](const auto& subview) { return holdsWheelTurnedAway(*subview); });
}

}  // namespace

bool wheelTurnedAway(const kit::ViewController& form) {
  // A wheel as the keyboard of a field of the form being edited.
  auto editing = kit::Responder::current();
  auto view = form.viewIfLoaded();
  // Only a responder inside this form's own view counts; editing elsewhere is ignored.
  if (editing && view && (editing == view || editing->isDescendantOf(*view))) {
    auto* inputs = dynamic_cast<kit::KeyboardInputs*>(editing.get());
    auto* wheel = inputs ? dynamic_cast<kit::InputWheel*>(inputs->inputView().get()) : nullptr;
    if (wheel && wheel->turnedAway()) return true;
  }
  // A choice wheel in an alert over it.
  auto presented = form.presentedViewController();
  auto alert = std::dynamic_pointer_cast<kit::AlertController>(presented);
  auto content = alert ? alert->contentViewController() : nullptr;
  // The alert's content view tree is searched recursively for any turned wheel.
  return content && content->viewIfLoaded() && holdsWheelTurnedAway(*content->viewIfLoaded());
}

void sayNoAnswer(const FormAnswer& answer, const RequestOutcome& outcome) {
  // Any other ending (a reply) gives no text here, since onReply handles it.
  const char* text = outcome.ending == RequestOutcome::Ending::noReply           ? kNoAnswerText
                     : outcome.ending == RequestOutcome::Ending::unreadableReply ? kUnreadableAnswerText
                                                                                 : nullptr;
  if (!text) return;
  if (auto on = answer.sayOn(false)) showReplyToast(*on, text, {});
}

RequestContent FormSubmission::content() const {
  RequestContent content(endpoint);
  content.withFields(fields);
  for (const auto& photo : photos) {
    const auto& pixels = photo.image->rgba;
    // The raw RGBA bytes go into the content, so the held key compares pixels rather than JPEG
    // output.
    content.withFile(photo.partName, photo.fileName, photo.mimeType,
                     std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()));
  }
  return content;
}

MultipartUpload FormSubmission::upload(MultipartUpload look, double quality) const {
  look.endpoint = endpoint;
  look.parameters = fields;
  // Files already in `look` are dropped first, so only this submission's photos are sent.
  look.files.clear();
  for (const auto& photo : photos) {
    if (auto jpeg = kit::encodeJPEG(*photo.image, quality)) {
      look.files.push_back({std::move(*jpeg), photo.partName, photo.fileName, photo.mimeType});
    } else {
      // A photo that fails to encode is left out while the other photos still go.
      kit::console("The photo " + photo.fileName + " could not be compressed; it is not sent");
    }
  }
  return look;
}
