// Messages with attachments, and label files served at the links the label requests return.

#include "LabServerFixture.h"

namespace labserver::testing {
namespace {

class MessagesAndFiles : public LabServerTest {
 protected:
  // GETs a link the server handed out; it must point back at this server.
  httplib::Result fetchLink(const std::string& link) {
    std::string prefix = server_->baseUrl();
    EXPECT_EQ(link.rfind(prefix, 0), 0u) << link;
    return client_->Get(link.substr(prefix.size()).c_str());
  }

  json findThread(const json& reply, const char* idKey, const std::string& id) {
    for (const json& thread : reply["message_details"]) {
      if (!thread.empty() && thread[0][idKey] == id) return thread;
    }
    return json();
  }
};

TEST_F(MessagesAndFiles, ARepliedFormMessageJoinsItsThreadAndANewOneStartsAThread) {
  // The thread screen's form puts a blank before the thread id.
  json reply = post("storemessage", {{"tech_id", "101"},
                                     {"receiver_id", "3"},
                                     {"subject", "Supplies for this week"},
                                     {"message", "Picked it up, <thanks> & bye"},
                                     {"message_id", " 501"},
                                     {"image", ""}});
  ASSERT_EQ(reply["status"], "OK") << reply.dump();
  json fresh = post("storemessage", {{"tech_id", "101"},
                                     {"receiver_id", "1"},
                                     {"supplyalert", "1"},
                                     {"servicehub", "2"},
                                     {"subject", "Gloves"},
                                     {"message", "Out of gloves"},
                                     {"image", ""}});
  ASSERT_EQ(fresh["status"], "OK") << fresh.dump();

  json list = post("fetchmessages", {{"tech_id", "101"}});
  json thread = findThread(list, "message_id", "501");
  ASSERT_EQ(thread.size(), 3u);
  const json& last = thread.back();
  EXPECT_EQ(last["sender_id"], 101);
  EXPECT_EQ(last["receiver_id"], "3");
  EXPECT_EQ(last["receiver_name"], "Supply Desk");
  EXPECT_EQ(last["message"], "<p>Picked it up, &lt;thanks&gt; &amp; bye</p>");
  EXPECT_EQ(last["filelink"], "");
  // The new thread comes first, with a new id and the supply alert in its text.
  const json& newest = list["message_details"][0][0];
  EXPECT_EQ(newest["subject"], "Gloves");
  EXPECT_NE(newest["message_id"], "501");
  EXPECT_NE(newest["message"].get<std::string>().find("North Service Hub"), std::string::npos);

  EXPECT_EQ(post("storemessage", {{"tech_id", "101"},
                                  {"receiver_id", "3"},
                                  {"subject", "x"},
                                  {"message", "x"},
                                  {"message_id", " 503"},
                                  {"image", ""}})["status"],
            "FAIL");  // another technician's thread
  EXPECT_EQ(
      post("storemessage",
           {{"tech_id", "101"}, {"receiver_id", "42"}, {"subject", "x"}, {"message", "x"}, {"image", ""}})["status"],
      "FAIL");  // no such admin
}

TEST_F(MessagesAndFiles, MarcussIdsComeAsNumbersAndHisRepliesJoinTheirThreads) {
  json list = post("fetchmessages", {{"tech_id", "102"}});
  ASSERT_EQ(list["message_details"].size(), 2u) << list.dump();
  for (const json& thread : list["message_details"]) {
    EXPECT_TRUE(thread[0]["message_id"].is_number_integer()) << thread.dump();
    EXPECT_TRUE(thread[0]["receiver_id"].is_number_integer()) << thread.dump();
  }
  const json second = list["message_details"][1][0];
  EXPECT_EQ(second["message_id"], 504);
  EXPECT_EQ(second["subject"], "Cooler for Thursday");

  // The reply names its thread in decimal, as the application sends a number.
  ASSERT_EQ(post("storemessage", {{"tech_id", "102"},
                                  {"receiver_id", "1"},
                                  {"subject", "Cooler for Thursday"},
                                  {"message", "Will do"},
                                  {"message_id", " 504"},
                                  {"image", ""}})["status"],
            "OK");
  list = post("fetchmessages", {{"tech_id", "102"}});
  const json thread = list["message_details"][1];
  ASSERT_EQ(thread.size(), 2u) << list.dump();
  EXPECT_EQ(thread[1]["message_id"], 504);
  EXPECT_EQ(thread[1]["receiver_id"], 1);
  EXPECT_EQ(thread[1]["sender_id"], 102);
}

TEST_F(MessagesAndFiles, AnUploadedAttachmentIsServedBackUnderAGeneratedName) {
  std::string bytes = std::string("%PDF-1.4\n") + std::string(3000, '\x7F') + "\x00\x01 end";
  httplib::MultipartFormDataItems items = {{"tech_id", "101", "", ""},
                                           {"receiver_id", "1", "", ""},
                                           {"subject", "Fasting status", "", ""},
                                           {"message", "Requisition attached", "", ""},
                                           {"message_id", "801", "", ""},
                                           {"order_id", "10004", "", ""},
                                           {"image", bytes, "../../etc/someFile.jpg", "image/jpeg"}};
  json reply = parse(client_->Post("/api/tavu/storeorderconversation", items));
  ASSERT_EQ(reply["status"], "OK") << reply.dump();

  json conversation = post("fetchorderconversation", {{"tech_id", "101"}, {"order_id", "10004"}});
  json thread = findThread(conversation, "conversation_id", "801");
  ASSERT_EQ(thread.size(), 3u);
  const json& sent = thread.back();
  EXPECT_EQ(sent["conversation_message"], "<p>Requisition attached</p>");
  EXPECT_EQ(sent["filename"], "someFile.jpg");
  std::string link = sent["filelink"];
  EXPECT_EQ(link.find(".."), std::string::npos);
  auto download = fetchLink(link);
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 200);
  EXPECT_EQ(download->body, bytes);
  EXPECT_EQ(download->get_header_value("Content-Type"), "image/jpeg");

  // The demo attachments are served the same way.
  json general = post("fetchmessages", {{"tech_id", "101"}});
  json supplies = findThread(general, "message_id", "501");
  auto checklist = fetchLink(supplies[1]["filelink"]);
  ASSERT_TRUE(checklist);
  EXPECT_EQ(checklist->body.rfind("%PDF", 0), 0u);
}

TEST_F(MessagesAndFiles, LabelRequestsLinkToZplFilesOfTheirOrders) {
  json order = post("zplfile", {{"order_id", "10004"}});
  ASSERT_EQ(order["status"], "OK") << order.dump();
  auto label = fetchLink(order["link"]);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->status, 200);
  EXPECT_EQ(label->body.rfind("^XA", 0), 0u);
  EXPECT_NE(label->body.find("ORD-10004"), std::string::npos);
  EXPECT_NE(label->body.find("Margaret Ellison"), std::string::npos);
  EXPECT_NE(label->body.find("^XZ"), std::string::npos);

  json patient = post("patientzplfile", {{"tech_id", "101"}, {"client_id", "2002"}, {"patient_id", "3004"}});
  ASSERT_EQ(patient["status"], "OK") << patient.dump();
  std::string labels = fetchLink(patient["link"])->body;
  // One label per order of the patient.
  size_t count = 0;
  for (size_t at = labels.find("^XA"); at != std::string::npos; at = labels.find("^XA", at + 1)) ++count;
  EXPECT_EQ(count, 2u);

  json single = post("singlezplfile", {{"order_id", "10004"}, {"labid", "3"}});
  ASSERT_EQ(single["status"], "OK");
  EXPECT_NE(fetchLink(single["link"])->body.find("Specimen Processing Center"), std::string::npos);

  EXPECT_EQ(post("zplfile", {{"order_id", "1"}})["status"], "FAIL");
  EXPECT_EQ(post("singlezplfile", {{"order_id", "10004"}, {"labid", "99"}})["status"], "FAIL");
  EXPECT_EQ(post("patientzplfile", {{"tech_id", "102"}, {"client_id", "2002"}, {"patient_id", "3004"}})["status"],
            "FAIL");
}

}  // namespace
}  // namespace labserver::testing
