/*
 * Turns the server's message records into what the message screens show and send. A screen's type
 * picks a family, and the family picks the endpoint names and the record keys that every reader
 * and builder below uses. A load's "message_details" is kept as a shared, read-only tree, and
 * single conversations and heading fields are read from it on demand. Outgoing messages and thread
 * replies become ordered form fields, and with an attachment they become a multipart upload.
 */
#include "messaging/MessageRecords.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "ui/ViewSetup.h"

namespace {

// Every default-built ConversationList points at this one immutable empty array, so list_ is never
// null and size() and empty() need no check.
const std::shared_ptr<const nlohmann::json>& emptyList() {
  static const auto list = std::make_shared<const nlohmann::json>(nlohmann::json::array());
  return list;
}

// Anything that text() does not give as text, whether missing, a number or null, reads as "".
std::string textOf(JsonValue value) { return value.text().value_or(""); }

std::string lowercased(std::string text) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

MessageFamily messageFamily(const std::string& screenType) {
  // Only the exact text "order" selects the per-order family, so "Order" or "" give general.
  return screenType == kOrderScreenType ? MessageFamily::perOrder : MessageFamily::general;
}

const char* fetchEndpoint(MessageFamily family) {
  return family == MessageFamily::perOrder ? "fetchorderconversation" : "fetchmessages";
}

const char* storeEndpoint(MessageFamily family) {
  return family == MessageFamily::perOrder ? "storeorderconversation" : "storemessage";
}

// ---- The conversation list

ConversationList::ConversationList() : list_(emptyList()) {}

ConversationList ConversationList::of(const ServerReply& reply) {
  const nlohmann::json* list = reply.list("message_details");
  // A missing or non-list "message_details" falls back to the shared empty list rather than
  // failing the load.
  if (!list) return ConversationList();
  return ConversationList(reply.share(*list));
}

nlohmann::json ConversationList::conversation(size_t index) const {
  // An index past the end gives an empty list instead of throwing. A list element is returned as a
  // copy, and anything else becomes an empty list.
  if (index >= list_->size()) return nlohmann::json::array();
  const nlohmann::json& element = (*list_)[index];
  return element.is_array() ? element : nlohmann::json::array();
}

std::optional<size_t> matchingConversation(const ConversationList& list, JsonValue first, MessageFamily family) {
  const char* key = family == MessageFamily::perOrder ? "conversation_id" : "message_id";
  // The wanted id is read once. If `first` has no id, it is nullopt and matches the first
  // conversation whose head also has none. If its id is the number 12, it reads as "12" and
  // matches a head whose id is the text "12".
  const std::optional<std::string> wanted = readId(first[key]);
  for (size_t i = 0; i < list.size(); ++i) {
    JsonValue conversation = list[i];
    // This check guards the at(0) below against non-lists and empty conversations.
    if (!conversation.isList() || conversation.size() == 0) continue;
    if (readId(conversation.at(0)[key]) == wanted) return i;
  }
  return std::nullopt;
}

std::optional<ConversationHeading> conversationHeading(JsonValue conversation, MessageFamily family) {
  if (!conversation.isList() || conversation.size() == 0) return std::nullopt;
  JsonValue first = conversation.at(0);
  const bool perOrder = family == MessageFamily::perOrder;
  // The id and subject keys follow the family, while "receiver_name" and "datetime" are read the
  // same way for both.
  return ConversationHeading{textOf(first[perOrder ? "conversation_id" : "message_id"]),
                             textOf(first[perOrder ? "conversation_subject" : "subject"]),
                             textOf(first["receiver_name"]), datePart(textOf(first["datetime"]))};
}

// find() returns npos when there is no blank, and substr(0, npos) then keeps the whole text. A
// leading blank gives "".
std::string datePart(const std::string& datetime) { return datetime.substr(0, datetime.find(' ')); }

std::optional<std::string> messageBodyText(JsonValue record, MessageFamily family) {
  // An absent or non-text body ends here before any HTML parsing.
  auto body = record[family == MessageFamily::perOrder ? "conversation_message" : "message"].text();
  if (!body) return std::nullopt;
  return htmlAttributedString(*body);
}

bool hasAttachment(JsonValue record) {
  JsonValue link = record["filelink"];
  if (!link.exists()) return true;
  auto text = link.text();
  // A "filelink" that is present but not text, such as a number or an object, also counts as an
  // attachment because text() yields nothing for it.
  return !text || (*text != "" && *text != "null");
}

bool isOwnMessage(JsonValue record, const std::optional<std::string>& techId) {
  return record["sender_id"].numberText() == techId;
}

std::optional<std::string> readId(JsonValue value) {
  // Text is tried first, so the text "007" stays "007" and is not reparsed as a number.
  if (auto text = value.text()) return text;
  return value.numberText();
}

std::string idText(JsonValue value) { return readId(value).value_or(""); }

PickEntry adminEntry(JsonValue row) {
  // "admin_id" is read only as a number, so an id sent as text gives "", while serviceHubEntry
  // accepts either form.
  return PickEntry{textOf(row["admin_name"]), row["admin_id"].numberText().value_or("")};
}

PickEntry serviceHubEntry(JsonValue row) {
  return PickEntry{textOf(row["servicehub_name"]), idText(row["servicehub_id"])};
}

// ---- Request bodies

FormFields fetchMessagesFields(MessageFamily family, const std::string& techId, const std::string& orderId) {
  // The per-order load adds the order after the technician.
  if (family == MessageFamily::perOrder) return {{"tech_id", techId}, {"order_id", orderId}};
  return {{"tech_id", techId}};
}

FormFields newMessageFormFields(MessageFamily family, const NewMessage& m) {
  // The general body carries the supply alert and service hub. The per-order body never does.
  if (family == MessageFamily::general) {
    return {{"tech_id", m.techId},
            {"receiver_id", m.receiverId},
            {"supplyalert", m.supplyAlert},
            {"servicehub", m.serviceHub},
            {"subject", m.subject},
            {"message", m.message},
            {"image", ""}};
  }
  FormFields fields{{"tech_id", m.techId}};
  // Example: from the client screen the order is tech_id, client_id, patient_id, order_id,
  // receiver_id, subject, message, image. With orderOnly the two client fields are left out and
  // order_id follows tech_id directly.
  if (m.origin != MessageOrigin::orderOnly) {
    fields.push_back({"client_id", m.clientId});
    fields.push_back({"patient_id", m.patientId});
  }
  fields.insert(fields.end(), {{"order_id", m.orderId},
                               {"receiver_id", m.receiverId},
                               {"subject", m.subject},
                               {"message", m.message},
                               {"image", ""}});
  return fields;
}

FormFields newMessageUploadFields(MessageFamily family, const NewMessage& m) {
  if (family == MessageFamily::general) {
    return {{"tech_id", m.techId},        {"receiver_id", m.receiverId}, {"supplyalert", m.supplyAlert},
            {"servicehub", m.serviceHub}, {"subject", m.subject},        {"message", m.message}};
  }
  // Here order_id comes last, unlike in the form body, and no "image" field is sent because the
  // file part takes that name.
  return {{"tech_id", m.techId},
          {"receiver_id", m.receiverId},
          {"subject", m.subject},
          {"message", m.message},
          {"order_id", m.orderId}};
}

ThreadReply threadReply(JsonValue first, MessageFamily family, const std::optional<std::string>& techId,
                        std::string message, std::string orderId) {
  // If the technician sent the first record, the reply goes to that record's receiver. Otherwise
  // it goes back to the sender.
  const char* receiverKey = isOwnMessage(first, techId) ? "receiver_id" : "sender_id";
  const char* idKey = family == MessageFamily::perOrder ? "conversation_id" : "message_id";
  JsonValue subject = first["subject"].exists() ? first["subject"] : first["conversation_subject"];
  return ThreadReply{techId.value_or(""), idText(first[receiverKey]), textOf(subject),
                     std::move(message),  idText(first[idKey]),       std::move(orderId)};
}

FormFields threadReplyFormFields(MessageFamily family, const ThreadReply& r) {
  FormFields fields{{"tech_id", r.techId}, {"receiver_id", r.receiverId}};
  // order_id sits right after receiver_id here. The thread id is always sent under "message_id",
  // even for the per-order family.
  if (family == MessageFamily::perOrder) fields.push_back({"order_id", r.orderId});
  fields.insert(fields.end(),
                {{"subject", r.subject}, {"message", r.message}, {"message_id", r.threadId}, {"image", ""}});
  return fields;
}

FormFields threadReplyUploadFields(MessageFamily family, const ThreadReply& r) {
  FormFields fields{{"tech_id", r.techId},
                    {"receiver_id", r.receiverId},
                    {"subject", r.subject},
                    {"message", r.message},
                    {"message_id", r.threadId}};
  // In the upload variant order_id is appended after the thread id instead.
  if (family == MessageFamily::perOrder) fields.push_back({"order_id", r.orderId});
  return fields;
}

// ---- Attachments

MultipartUpload messageUpload(MessageFamily family, FormFields parameters, const MessageAttachment& attachment) {
  MultipartUpload upload;
  upload.endpoint = storeEndpoint(family);
  upload.parameters = std::move(parameters);
  // There is exactly one file part, and its field name is "image" whatever the content type.
  upload.files = {UploadFilePart{attachment.bytes, "image", attachment.fileName, attachment.mimeType}};
  upload.filesPlace = FilePartsPlace::afterParameters;
  upload.missingMessageText = "Something wrong";
  return upload;
}

MessageAttachment photoAttachment(kit::Data jpeg) { return {std::move(jpeg), "image.jpeg", "image/jpeg"}; }

MessageAttachment documentAttachment(kit::Data contents, const std::string& fileName) {
  auto dot = fileName.rfind('.');
  // The extension is taken after the last dot. "report.PDF" gives "PDF" and so application/pdf,
  // "notes.tar.gz" gives "gz", and "README" gives "", all as octet-stream except the first.
  std::string extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
  return {std::move(contents), fileName, contentTypeForExtension(extension)};
}

std::string contentTypeForExtension(const std::string& extension) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"pdf", "application/pdf"},
      {"txt", "text/plain"},
      {"text", "text/plain"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"rtf", "application/rtf"},
      {"csv", "text/csv"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
      {"numbers", "application/vnd.apple.numbers"},
  };
  const std::string lower = lowercased(extension);
  // This is a linear scan of a dozen pairs. The first exact match of the lowercased extension
  // wins.
  for (const auto& [known, type] : kTypes) {
    if (lower == known) return type;
  }
  return "application/octet-stream";
}
