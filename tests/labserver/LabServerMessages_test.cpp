// Messages with attachments, what the server keeps of them, and label files served at the links
// the label requests return.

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

// The message lists as the server sends them, and what they hold.
struct Lists {
  std::string general;
  std::string order;  // the conversations about order 10004
};

class MessageBounds : public MessagesAndFiles {
 protected:
  static constexpr size_t kPerTechnician = LabState::kMessageBytesPerTechnician;

  std::string rawPost(const std::string& endpoint, const Fields& fields) {
    auto result =
        client_->Post(("/api/tavu/" + endpoint).c_str(), formBody(fields), "application/x-www-form-urlencoded");
    return result ? result->body : std::string();
  }

  Lists lists(const std::string& techId) {
    return {rawPost("fetchmessages", {{"tech_id", techId}}),
            techId == "101" ? rawPost("fetchorderconversation", {{"tech_id", techId}, {"order_id", "10004"}}) : ""};
  }

  size_t journalLength() {
    auto result = client_->Get("/labserver/journal");
    return result ? json::parse(result->body)["journal"].size() : 0;
  }

  // Sends `fields` with "message" set to `text` cut to ever smaller lengths, each as long as it
  // is taken, until a single character is refused: the technician's messages then fill what the
  // server keeps for them to within a message's bytes. Every refusal says why (`refusal`) and
  // records nothing.
  void fillWith(Fields fields, const std::string& text, const std::string& refusal,
                const std::string& endpoint = "storemessage") {
    fields.emplace_back("message", "");
    for (size_t length = text.size(); length > 0; length /= 2) {
      fields.back().second = text.substr(0, length);
      for (int sent = 0; sent < 1000; ++sent) {
        size_t journal = journalLength();
        json reply = post(endpoint, fields);
        if (reply["status"] == "OK") continue;
        ASSERT_EQ(reply["message"], refusal) << reply.dump();
        ASSERT_EQ(journalLength(), journal);
        break;
      }
    }
  }
};

const std::string kTechnicianFull =
    "This message was not stored: it would take your messages past the 16 MB this server keeps for a technician";
const std::string kServerFull =
    "This message was not stored: it would take the messages of all technicians past the 32 MB this server keeps";

// Small compressed forms, each 24 MB of quotes once inflated (six bytes each as HTML): eight of
// them once grew the server by a gigabyte and made Dana's message list too large to send.
TEST_F(MessageBounds, AMessagePastWhatTheServerKeepsIsRefusedAndNothingOfItKept) {
  const Lists before = lists("101");
  const size_t journal = journalLength();
  const std::string form =
      "tech_id=101&receiver_id=1&subject=s&message_id=+501&message=" + std::string(24 * 1024 * 1024, '"');
  const std::string body = gzipped(form);
  ASSERT_LT(body.size(), 32u * 1024);
  for (int i = 0; i < 2; ++i) {
    auto result = client_->Post("/api/tavu/storemessage", {{"Content-Encoding", "gzip"}}, body,
                                "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, R"({"status":"FAIL","message":")" + kTechnicianFull + R"("})");
  }
  // Nor a new thread, nor its attachment.
  httplib::MultipartFormDataItems upload = {{"tech_id", "101", "", ""},
                                            {"receiver_id", "1", "", ""},
                                            {"subject", "Too long", "", ""},
                                            {"message", std::string(3 * 1024 * 1024, '"'), "", ""},
                                            {"image", "attached", "a.jpg", "image/jpeg"}};
  EXPECT_EQ(parse(client_->Post("/api/tavu/storemessage", upload))["message"], kTechnicianFull);
  const std::filesystem::path folder = server_->state().uploadFolder();
  EXPECT_TRUE(folder.empty() || std::filesystem::is_empty(folder));
  const Lists after = lists("101");
  EXPECT_EQ(after.general, before.general);
  EXPECT_EQ(after.order, before.order);
  EXPECT_EQ(journalLength(), journal);
}

// Filled to the brink with text of every kind of character (escaped in JSON or not, HTML
// entities, a dropped CR, non-Latin letters), in general threads and in conversations about an
// order (whose messages carry their subject twice), a technician's lists together stay inside
// the bound, and within a message of it: the server counts the bytes as it writes them. Then
// the bound of all technicians together is reached by the second full technician and the third.
TEST_F(MessageBounds, EachTechniciansListsFillTheirBoundExactlyAndAllTogetherTheirs) {
  std::string mixed;
  while (mixed.size() < 1024 * 1024) mixed += "a\"b\\c\x01\td\n\r<\xC3\xA9>&\xE6\x9D\x8E\xF0\x9F\x8E\x89 \x7F";
  // Some of it in a general thread; then a new thread about the order with a long subject and
  // its messages up to the brink (each carries 200 KB of subject); then general ones again.
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(post("storemessage", {{"tech_id", "101"},
                                    {"receiver_id", "1"},
                                    {"message_id", " 501"},
                                    {"message", mixed.substr(0, 400'000)}})["status"],
              "OK");
  }
  json started = post("storeorderconversation", {{"tech_id", "101"},
                                                 {"receiver_id", "2"},
                                                 {"order_id", "10004"},
                                                 {"subject", mixed.substr(0, 60'000)},
                                                 {"message", "first"}});
  ASSERT_EQ(started["status"], "OK") << started.dump();
  json conversation = post("fetchorderconversation", {{"tech_id", "101"}, {"order_id", "10004"}});
  std::string threadId = conversation["message_details"][0][0]["conversation_id"];
  fillWith({{"tech_id", "101"}, {"receiver_id", "2"}, {"order_id", "10004"}, {"message_id", threadId}},
           mixed.substr(0, 400'000), kTechnicianFull, "storeorderconversation");
  fillWith({{"tech_id", "101"}, {"receiver_id", "1"}, {"message_id", " 501"}}, mixed.substr(0, 100'000),
           kTechnicianFull);
  const Lists dana = lists("101");
  EXPECT_GT(dana.general.size(), 5'000'000u);
  EXPECT_GT(dana.order.size(), 5'000'000u);
  EXPECT_LE(dana.general.size() + dana.order.size(), kPerTechnician);
  EXPECT_GE(dana.general.size() + dana.order.size(), kPerTechnician - 1024);
  ASSERT_TRUE(json::accept(dana.general));
  ASSERT_TRUE(json::accept(dana.order));

  // Marcus's ids go out as numbers; quotes take six bytes each as HTML.
  fillWith({{"tech_id", "102"}, {"receiver_id", "1"}, {"message_id", " 504"}}, std::string(1024 * 1024, '"'),
           kTechnicianFull);
  const std::string marcus = lists("102").general;
  EXPECT_LE(marcus.size(), kPerTechnician);
  EXPECT_GE(marcus.size(), kPerTechnician - 1024);
  EXPECT_NE(marcus.find(R"("message_id":504,)"), std::string::npos);

  // Two full technicians are all the server keeps.
  json priya = post("storemessage",
                    {{"tech_id", "103"}, {"receiver_id", "1"}, {"subject", "s"}, {"message", mixed.substr(0, 1000)}});
  EXPECT_EQ(priya["message"], kServerFull);
  EXPECT_EQ(post("fetchmessages", {{"tech_id", "103"}})["message_details"], json::array());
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
