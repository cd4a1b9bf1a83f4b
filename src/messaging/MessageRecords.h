#pragma once

// The office's messages as the server keeps them, read the way the message screens read them.
//
// Two families share every screen: the general threads with the office and the conversations
// about one order. A screen's `screenType` picks the family ("order" the per-order one, any
// other text the general one), and with it the endpoints and the keys of a record:
//
//   family     load                     send                     id key             subject key
//   general    fetchmessages            storemessage             message_id         subject
//   per-order  fetchorderconversation   storeorderconversation   conversation_id    conversation_subject
//
// A load replies with "message_details": a list of conversations, each a list of records whose
// first record heads it. The screens keep that list as it came and read elements where they
// show them; an element that is not a list is an empty conversation.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kit/foundation/Data.h"
#include "model/SharedState.h"
#include "net/JsonValue.h"
#include "net/MultipartUpload.h"
#include "net/ServerReply.h"
#include "net/ServerRequest.h"

// The value of `screenType` that selects the per-order family.
inline constexpr const char* kOrderScreenType = "order";

enum class MessageFamily { general, perOrder };

MessageFamily messageFamily(const std::string& screenType);

const char* fetchEndpoint(MessageFamily family);  // "fetchmessages" / "fetchorderconversation"
const char* storeEndpoint(MessageFamily family);  // "storemessage" / "storeorderconversation"

// The conversations of a load, as received. It shares the reply's tree instead of copying it:
// a day's list of a busy office is large, and the screens only read it.
class ConversationList {
 public:
  ConversationList();
  // "message_details" of `reply`; an empty list when it is missing or not a list.
  static ConversationList of(const ServerReply& reply);

  size_t size() const { return list_->size(); }
  bool empty() const { return list_->empty(); }
  // Element `index` as received (any kind).
  JsonValue operator[](size_t index) const { return JsonValue(&(*list_)[index]); }
  // Element `index` as a list of records: a copy, or an empty list when it is not a list.
  nlohmann::json conversation(size_t index) const;
  const nlohmann::json& json() const { return *list_; }

 private:
  explicit ConversationList(std::shared_ptr<const nlohmann::json> list) : list_(std::move(list)) {}
  std::shared_ptr<const nlohmann::json> list_;
};

// The conversation of `list` that is the thread whose first record is `first`: the first one
// whose first record has the same identifier ("message_id" / "conversation_id", read by
// readId(), so a server that sends them as numbers is matched as one that sends texts; two
// records without an identifier match). Elements that are not lists, and empty conversations,
// are passed over. Nothing when none matches: the caller keeps the thread it shows.
std::optional<size_t> matchingConversation(const ConversationList& list, JsonValue first, MessageFamily family);

// What a list row shows of a conversation, from its first record. Each text is empty when the
// record lacks the value as text.
struct ConversationHeading {
  std::string identifier;  // "message_id" / "conversation_id"
  std::string subject;     // "subject" / "conversation_subject"
  std::string receiverName;
  std::string date;  // "datetime" up to its first blank
  friend bool operator==(const ConversationHeading&, const ConversationHeading&) = default;
};

// Nothing for a conversation that is not a list or has no record.
std::optional<ConversationHeading> conversationHeading(JsonValue conversation, MessageFamily family);

// The date part of a "datetime": the text before its first blank, all of it without a blank.
std::string datePart(const std::string& datetime);

// The body of one record ("message" / "conversation_message") as plain text: the server writes
// bodies as HTML. Nothing when the record has no text body or it cannot be read as HTML.
std::optional<std::string> messageBodyText(JsonValue record, MessageFamily family);

// Whether a record carries an attachment: "filelink" other than "" and "null" (a record without
// the key counts as having one, as the thread shows it).
bool hasAttachment(JsonValue record);

// Whether the record is one of the technician's own: "sender_id" in decimal equals the stored
// technician id `techId`. A "sender_id" that is no number counts as none, and with no stored id
// a record without one counts as the technician's too.
bool isOwnMessage(JsonValue record, const std::optional<std::string>& techId);

// An id as the message screens read it: a text as it is, a number in decimal; nothing otherwise.
std::optional<std::string> readId(JsonValue value);
// readId(), or "" (what a reply sends for an id it lacks).
std::string idText(JsonValue value);

// One row of a pick list: the name shown and the id sent.
struct PickEntry {
  std::string name;
  std::string id;
  friend bool operator==(const PickEntry&, const PickEntry&) = default;
};

// An "adminlist" row: "admin_name", and "admin_id" in decimal ("" when it is no number).
PickEntry adminEntry(JsonValue row);
// A "servicehublist" row: "servicehub_name", and "servicehub_id" as text. The same endpoint
// answers the dashboard with numeric ids, so a number is taken in decimal.
PickEntry serviceHubEntry(JsonValue row);

// ---- Request bodies

// The load of a family's conversations.
FormFields fetchMessagesFields(MessageFamily family, const std::string& techId, const std::string& orderId);

// A new message as the compose pop-up holds it when it is sent.
struct NewMessage {
  std::string techId;
  std::string receiverId;
  std::string supplyAlert;  // "0" / "1"
  std::string serviceHub;
  std::string subject;
  std::string message;
  std::string orderId;
  std::string clientId;
  std::string patientId;
  MessageOrigin origin = MessageOrigin::clientVisit;
  friend bool operator==(const NewMessage&, const NewMessage&) = default;
};

// The form body of a message without attachment, in the order the server reads it; it ends
// with an empty "image". From the client screen an order's message names its client and patient.
FormFields newMessageFormFields(MessageFamily family, const NewMessage& message);
// The text parts of an upload with an attachment: never the client or the patient, no "image".
FormFields newMessageUploadFields(MessageFamily family, const NewMessage& message);

// A reply in a thread, addressed from the thread's first record.
struct ThreadReply {
  std::string techId;
  std::string receiverId;  // the thread's other party
  std::string subject;
  std::string message;
  std::string threadId;  // "message_id" / "conversation_id" of the first record
  std::string orderId;
};

// The reply to the thread whose first record is `first`: to its receiver when the technician
// started the thread, else to its sender. The subject is the record's "subject"; the records of
// an order's conversation may carry it only as "conversation_subject", taken when "subject" is
// missing.
ThreadReply threadReply(JsonValue first, MessageFamily family, const std::optional<std::string>& techId,
                        std::string message, std::string orderId);

// The form body of a reply without attachment; it ends with an empty "image".
FormFields threadReplyFormFields(MessageFamily family, const ThreadReply& reply);
// The text parts of a reply with an attachment.
FormFields threadReplyUploadFields(MessageFamily family, const ThreadReply& reply);

// ---- Attachments

// What is uploaded as the file part "image": a photo as "image.jpeg", "image/jpeg"; a document
// under its own file name with the content type of its extension.
struct MessageAttachment {
  kit::Data bytes;
  std::string fileName;
  std::string mimeType;
  friend bool operator==(const MessageAttachment&, const MessageAttachment&) = default;
};

MessageAttachment photoAttachment(kit::Data jpeg);
MessageAttachment documentAttachment(kit::Data contents, const std::string& fileName);

// The upload of a message with `attachment` as the file part "image", after the text parts.
MultipartUpload messageUpload(MessageFamily family, FormFields parameters, const MessageAttachment& attachment);

// The content type of a file name extension (any case); "application/octet-stream" when unknown.
std::string contentTypeForExtension(const std::string& extension);
