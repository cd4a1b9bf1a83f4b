#pragma once

// The load of a family's conversations ("fetchmessages", "fetchorderconversation"), as both
// message screens send it and handle its reply. The server answers with every message of every
// year, so the reply grows with the technician's years of work: it has a bound of its own, well
// above the other replies' (kMaxServerReplyBytes), and a long one is kept off the main thread
// but for what the screen shows: its console text is made on a background queue, which also
// lets go of what the screen does not keep.

#include <cstdint>
#include <functional>
#include <string>

#include "messaging/MessageRecords.h"
#include "messaging/SendConfirmation.h"
#include "net/ServerReply.h"

namespace kit {
class ViewController;
}

// The longest load taken. A technician who sends and receives 20 messages a working day has
// about 5,000 a year, under 2 MB as the server writes them (300-350 bytes a message); 60,000
// messages make an 18-20 MB reply. 180,000 (58 MB) still load, but the parsed list holds about
// five times its bytes (297 MB resident for those 58 MB, bench/message_history_bench), so the
// bound stays near there rather than far above it.
inline constexpr int64_t kMaxConversationsReplyBytes = 64 * 1024 * 1024;

// What a load refused past kMaxConversationsReplyBytes says on its screen, where a failed load
// shows its message.
inline constexpr const char* kConversationsPastTheirBound = "The message history is too long to load";

// Sends the load for `screen` through the request road, `onReply` with its reply. A reply past
// the bound changes nothing on the screen but the toast (0.8 s) kConversationsPastTheirBound,
// which waits until the last send's `confirmation` (the screen's own) has been read.
void loadConversations(kit::ViewController& screen, SendConfirmation& confirmation, MessageFamily family,
                       FormFields fields, std::function<void(const ServerReply&)> onReply);

// The load's reply in the message-first shape: its toasts (0.8 s) wait until the last send's
// `confirmation` has been read; `onSuccess` runs for "OK".
void handleConversationsReply(kit::ViewController& screen, SendConfirmation& confirmation, const ServerReply& reply,
                              const std::function<void()>& onSuccess);
