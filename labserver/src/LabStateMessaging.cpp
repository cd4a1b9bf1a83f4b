// Messages with the office: general threads and conversations about one order.

#include <algorithm>

#include "Args.h"
#include "LabState.h"

namespace labserver {
namespace {

// Messages are kept as HTML, as the office writes them; what a technician types is text.
std::string htmlFromText(const std::string& text) {
  std::string html = "<p>";
  for (char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\n': html += "<br>"; break;
      case '\r': break;
      default: html += c;
    }
  }
  return html + "</p>";
}

}  // namespace

const std::vector<LabState::Endpoint>& LabState::messagingEndpoints() {
  static const std::vector<Endpoint> table = {
      {"fetchmessages", &LabState::fetchmessages},
      {"fetchorderconversation", &LabState::fetchorderconversation},
      {"adminlist", &LabState::adminlist},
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
  Json json = Json::object();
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
  Technician& tech = technician(args);
  const bool numericIds = data_.numericMessageIds.contains(tech.id);
  Json threads = Json::array();
  for (const Thread& thread : data_.threads) {
    if (thread.techId != tech.id || thread.orderId) continue;
    Json records = Json::array();
    for (const MessageRecord& record : thread.records) {
      records.push_back(recordJson(thread, record, record.fileId.empty() ? "" : link(record.fileId), numericIds));
    }
    threads.push_back(std::move(records));
  }
  return Json{{"status", "OK"},
              {"message", threads.empty() ? "No messages yet" : "Messages found"},
              {"message_details", std::move(threads)}};
}

Json LabState::fetchorderconversation(const Args& args) {
  Technician& tech = technician(args);
  OrderRef ref = orderOnRoute(tech, args.required("order_id"));
  const bool numericIds = data_.numericMessageIds.contains(tech.id);
  Json threads = Json::array();
  for (const Thread& thread : data_.threads) {
    if (thread.techId != tech.id || thread.orderId != ref.order->id) continue;
    Json records = Json::array();
    for (const MessageRecord& record : thread.records) {
      records.push_back(recordJson(thread, record, record.fileId.empty() ? "" : link(record.fileId), numericIds));
    }
    threads.push_back(std::move(records));
  }
  return Json{{"status", "OK"},
              {"message", threads.empty() ? "No messages about this order yet" : "Messages found"},
              {"message_details", std::move(threads)}};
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

  std::string body = htmlFromText(text);
  std::string supplyAlert = trimmed(args.optional("supplyalert"));
  if (!perOrder && supplyAlert == "1") {
    std::optional<int64_t> hubId = parseInteger(args.optional("servicehub"));
    auto hub = std::find_if(data_.serviceHubs.begin(), data_.serviceHubs.end(),
                            [&](const ServiceHub& h) { return hubId && h.id == *hubId; });
    if (hub == data_.serviceHubs.end()) throw Failure{"Please select Service hub"};
    body = "<p><b>Supply alert</b> for " + hub->name + "</p>" + body;
  }

  // Replies name their thread; the form sends the id after a blank, the upload without.
  std::string threadId = trimmed(args.optional("message_id"));
  Thread* thread = nullptr;
  if (!threadId.empty()) {
    auto found = std::find_if(data_.threads.begin(), data_.threads.end(), [&](const Thread& t) {
      return t.id == threadId && t.techId == tech.id && t.orderId == orderId;
    });
    if (found == data_.threads.end()) throw Failure{"Conversation not found"};
    thread = &*found;
  } else {
    std::string subject = trimmed(args.optional("subject"));
    if (subject.empty()) throw Failure{"Please fill subject first"};
    Thread created;
    created.id = std::to_string(nextThreadId_++);
    created.techId = tech.id;
    created.subject = subject;
    created.orderId = orderId;
    data_.threads.insert(data_.threads.begin(), std::move(created));  // newest thread first
    thread = &data_.threads.front();
  }

  MessageRecord message;
  message.senderId = std::stoll(tech.id);
  message.senderName = tech.name();
  message.receiverId = std::to_string(admin->id);
  message.receiverName = admin->name;
  message.body = body;
  message.datetime = now();
  if (const FilePart* attachment = args.file("image"); attachment != nullptr && attachment->size > 0) {
    std::string name = sanitizeFileName(attachment->fileName);
    message.fileName = name.empty() ? "attachment" : name;
    message.fileId = storeUpload("attachment", *attachment, message.fileName);
  }
  thread->records.push_back(message);
  record(perOrder ? "order message" : "message", args,
         {{"thread", thread->id}, {"receiver_id", message.receiverId}, {"attachment", message.fileId}});
  return okReply("Message sent successfully");
}

}  // namespace labserver
