// Messages with the office: general threads and conversations about one order.

#include <algorithm>
#include <array>
#include <cstdint>

#include "Args.h"
#include "LabState.h"

namespace labserver {
namespace {

// Messages are kept as HTML, as the office writes them; what a technician types is text. What
// one character of it becomes:
std::string_view htmlOf(const char& c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\n': return "<br>";
    case '\r': return {};
    default: return {&c, 1};
  }
}

std::string htmlFromText(const std::string& text) {
  std::string html = "<p>";
  for (const char& c : text) html += htmlOf(c);
  return html + "</p>";
}

// The bytes a text takes inside a JSON string as the server writes its replies: UTF-8 as it is
// (every text the server keeps is UTF-8), quotes, backslashes and control characters escaped.
size_t jsonTextBytes(std::string_view text) {
  size_t bytes = 0;
  for (unsigned char c : text) {
    switch (c) {
      case '"':
      case '\\':
      case '\b':
      case '\f':
      case '\n':
      case '\r':
      case '\t': bytes += 2; break;
      default: bytes += c < 0x20 ? 6 : 1;  // \u0001
    }
  }
  return bytes;
}

// jsonTextBytes(htmlFromText(text)), without making the HTML: a refused message is never held
// in its longer form.
size_t htmlJsonBytes(const std::string& text) {
  static const std::array<uint8_t, 256> kBytes = [] {
    std::array<uint8_t, 256> bytes{};
    for (int i = 0; i < 256; ++i) {
      const char c = static_cast<char>(i);
      bytes[i] = static_cast<uint8_t>(jsonTextBytes(htmlOf(c)));
    }
    return bytes;
  }();
  size_t bytes = jsonTextBytes("<p></p>");
  for (unsigned char c : text) bytes += kBytes[c];
  return bytes;
}

// A message list's own bytes around its threads: {"status":"OK","message":"...","message_details":[]},
// with room to spare.
constexpr size_t kMessageListFrame = 256;
// A thread's brackets and the comma after it.
constexpr size_t kThreadFrame = 3;

std::string megabytes(size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

}  // namespace

const std::vector<LabState::Endpoint>& LabState::messagingEndpoints() {
  static const std::vector<Endpoint> table = {
      {"fetchmessages", &LabState::fetchmessages, kReadsOnly},
      {"fetchorderconversation", &LabState::fetchorderconversation, kReadsOnly},
      {"adminlist", &LabState::adminlist, kReadsOnly},
      {"storemessage", &LabState::storemessage},
      {"storeorderconversation", &LabState::storeorderconversation},
  };
  return table;
}

namespace {

// An id as text, or as a JSON number for a technician whose ids go out as numbers.
Json idJson(const std::string& id, bool numeric) {
  if (numeric) {
    if (auto number = parseInteger(id)) return *number;
  }
  return id;
}

Json recordJson(const Thread& thread, const MessageRecord& record, const std::string& fileLink, bool numericIds) {
  // Room for every key first: growing the object's list of keys would copy the message's text
  // each time it moved.
  Json json = Json::object();
  json.get_ref<Json::object_t&>().reserve(13);
  if (thread.orderId) {
    json["conversation_id"] = idJson(thread.id, numericIds);
    json["conversation_subject"] = thread.subject;
    json["subject"] = thread.subject;
    json["order_id"] = *thread.orderId;
    json["conversation_message"] = record.body;
  } else {
    json["message_id"] = idJson(thread.id, numericIds);
    json["subject"] = thread.subject;
    json["message"] = record.body;
  }
  json["sender_id"] = record.senderId;
  json["sender_name"] = record.senderName;
  json["receiver_id"] = idJson(record.receiverId, numericIds);
  json["receiver_name"] = record.receiverName;
  json["datetime"] = record.datetime;
  json["filelink"] = fileLink;
  json["filename"] = record.fileName;
  return json;
}

}  // namespace

Json LabState::fetchmessages(const Args& args) {
  Json threads = messageList(technician(args).id, std::nullopt);
  return Json{{"status", "OK"},
              {"message", threads.empty() ? "No messages yet" : "Messages found"},
              {"message_details", std::move(threads)}};
}

Json LabState::fetchorderconversation(const Args& args) {
  Technician& tech = technician(args);
  OrderRef ref = orderOnRoute(tech, args.required("order_id"));
  Json threads = messageList(tech.id, ref.order->id);
  return Json{{"status", "OK"},
              {"message", threads.empty() ? "No messages about this order yet" : "Messages found"},
              {"message_details", std::move(threads)}};
}

Json LabState::messageList(const std::string& techId, std::optional<int64_t> orderId) const {
  Json threads = Json::array();
  for (const Thread& thread : data_.threads) {
    if (thread.techId != techId || thread.orderId != orderId) continue;
    Json records = Json::array();
    for (const MessageRecord& record : thread.records) records.push_back(messageJson(thread, record));
    threads.push_back(std::move(records));
  }
  return threads;
}

Json LabState::messageJson(const Thread& thread, const MessageRecord& record) const {
  return recordJson(thread, record, record.fileId.empty() ? "" : link(record.fileId),
                    data_.numericMessageIds.contains(thread.techId));
}

size_t LabState::messageBytes(const Thread& thread, const MessageRecord& record) const {
  // As the server writes its replies, and the comma after it.
  return messageJson(thread, record).dump(-1, ' ', false, Json::error_handler_t::replace).size() + 1;
}

void LabState::countMessageBytes() {
  messageBytes_.clear();
  allMessageBytes_ = 0;
  for (const Thread& thread : data_.threads) {
    size_t bytes = kThreadFrame;
    for (const MessageRecord& record : thread.records) bytes += messageBytes(thread, record);
    messageBytes_[thread.techId] += bytes;
    allMessageBytes_ += bytes;
  }
}

Json LabState::adminlist(const Args&) {
  Json list = Json::array();
  for (const Admin& admin : data_.admins) list.push_back({{"admin_id", admin.id}, {"admin_name", admin.name}});
  return Json{{"status", "OK"}, {"message", "Admins found"}, {"adminlist", std::move(list)}};
}

Json LabState::storemessage(const Args& args) { return storeMessage(args, false); }

Json LabState::storeorderconversation(const Args& args) { return storeMessage(args, true); }

Json LabState::storeMessage(const Args& args, bool perOrder) {
  Technician& tech = technician(args);
  std::optional<int64_t> receiverId = parseInteger(args.optional("receiver_id"));
  auto admin = std::find_if(data_.admins.begin(), data_.admins.end(),
                            [&](const Admin& a) { return receiverId && a.id == *receiverId; });
  if (admin == data_.admins.end()) throw Failure{"Please select admin"};
  std::string text = trimmed(args.optional("message"));
  if (text.empty()) throw Failure{"Please enter a message"};

  std::optional<int64_t> orderId;
  if (perOrder) {
    OrderRef ref = orderOnRoute(tech, args.required("order_id"));
    std::string clientId = trimmed(args.optional("client_id"));
    std::string patientId = trimmed(args.optional("patient_id"));
    if (!clientId.empty() && clientId != ref.stop->id) throw Failure{"Order not found at this client"};
    if (!patientId.empty() && patientId != std::to_string(ref.patient->id))
      throw Failure{"Order not found for this patient"};
    orderId = ref.order->id;
  }

  std::string alertPrefix;
  std::string supplyAlert = trimmed(args.optional("supplyalert"));
  if (!perOrder && supplyAlert == "1") {
    std::optional<int64_t> hubId = parseInteger(args.optional("servicehub"));
    auto hub = std::find_if(data_.serviceHubs.begin(), data_.serviceHubs.end(),
                            [&](const ServiceHub& h) { return hubId && h.id == *hubId; });
    if (hub == data_.serviceHubs.end()) throw Failure{"Please select Service hub"};
    alertPrefix = "<p><b>Supply alert</b> for " + hub->name + "</p>";
  }

  // Replies name their thread; the form sends the id after a blank, the upload without.
  std::string threadId = trimmed(args.optional("message_id"));
  Thread* thread = nullptr;
  std::string subject;
  if (!threadId.empty()) {
    auto found = std::find_if(data_.threads.begin(), data_.threads.end(), [&](const Thread& t) {
      return t.id == threadId && t.techId == tech.id && t.orderId == orderId;
    });
    if (found == data_.threads.end()) throw Failure{"Conversation not found"};
    thread = &*found;
    subject = thread->subject;
  } else {
    subject = trimmed(args.optional("subject"));
    if (subject.empty()) throw Failure{"Please fill subject first"};
  }

  MessageRecord message;
  message.senderId = std::stoll(tech.id);
  message.senderName = tech.name();
  message.receiverId = std::to_string(admin->id);
  message.receiverName = admin->name;
  message.datetime = now();
  const FilePart* attachment = args.file("image");
  if (attachment != nullptr && attachment->size == 0) attachment = nullptr;
  if (attachment != nullptr) {
    std::string name = sanitizeFileName(attachment->fileName);
    message.fileName = name.empty() ? "attachment" : name;
    message.fileId = nextFileId("attachment");
  }

  // What the message adds to its technician's message lists, as the server will write them,
  // counted before anything of it is kept: the subject is written once in a message of a
  // general thread and twice in one about an order.
  Thread header{thread != nullptr ? thread->id : std::to_string(nextThreadId_), tech.id, {}, orderId, {}};
  size_t bytes = messageBytes(header, message) + jsonTextBytes(subject) * (orderId ? 2 : 1) +
                 jsonTextBytes(alertPrefix) + htmlJsonBytes(text) + (thread == nullptr ? kThreadFrame : 0);
  const size_t techBytes = messageBytes_[tech.id];
  if (techBytes + bytes > kMessageBytesPerTechnician - kMessageListFrame) {
    throw Failure{"This message was not stored: it would take your messages past the " +
                  megabytes(kMessageBytesPerTechnician) + " this server keeps for a technician"};
  }
  if (allMessageBytes_ + bytes > kMessageBytesInAll) {
    throw Failure{"This message was not stored: it would take the messages of all technicians past the " +
                  megabytes(kMessageBytesInAll) + " this server keeps"};
  }

  message.body = alertPrefix + htmlFromText(text);
  if (attachment != nullptr) storeUpload("attachment", *attachment, message.fileName);
  if (thread == nullptr) {
    Thread created = std::move(header);
    created.subject = std::move(subject);
    ++nextThreadId_;
    data_.threads.insert(data_.threads.begin(), std::move(created));  // newest thread first
    thread = &data_.threads.front();
  }
  thread->records.push_back(message);
  messageBytes_[tech.id] = techBytes + bytes;
  allMessageBytes_ += bytes;
  record(perOrder ? "order message" : "message", args,
         {{"thread", thread->id}, {"receiver_id", message.receiverId}, {"attachment", message.fileId}});
  return okReply("Message sent successfully");
}

}  // namespace labserver
