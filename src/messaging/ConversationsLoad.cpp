#include "messaging/ConversationsLoad.h"

#include <utility>

#include "kit/foundation/DispatchQueue.h"
#include "kit/ui/ViewController.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"

namespace {

constexpr double kToastDuration = 0.8;

}  // namespace

void loadConversations(kit::ViewController& screen, SendConfirmation& confirmation, MessageFamily family,
                       FormFields fields, std::function<void(const ServerReply&)> onReply) {
  // The confirmation is the screen's: holding the screen, as a pending request does, holds it.
  auto pastItsBound = [held = screen.shared_from_this(), &confirmation] {
    confirmation.showAfter(*held, kConversationsPastTheirBound, kToastDuration);
  };
  sendFormRequest(screen, fetchEndpoint(family), std::move(fields), std::move(onReply),
                  {.maximumReplyBytes = kMaxConversationsReplyBytes, .onReplyTooLong = std::move(pastItsBound)});
}

void handleConversationsReply(kit::ViewController& screen, SendConfirmation& confirmation, const ServerReply& reply,
                              const std::function<void()>& onSuccess) {
  // Printing a long history takes a while, and the reply is immutable and shared: the copy
  // held here is usually the last to go, so the tree is let go there too.
  kit::DispatchQueue::global().async([reply] { printServerReply(reply); });
  ReplyShapeOptions options{ReplyToast{kToastDuration, kit::ToastPosition::centre}};
  options.printReply = false;
  options.showToast = [&screen, &confirmation](const std::string& text, ReplyToast toast) {
    confirmation.showAfter(screen, text, toast.duration);
  };
  handleMessageFirstReply(screen, reply, options, onSuccess);
}
