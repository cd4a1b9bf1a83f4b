// Reading message records: what a row shows of a conversation, bodies as plain text,
// attachments, pick-list rows and the content type of a document.

#include <gtest/gtest.h>

#include "messaging/MessageRecords.h"

namespace {

using nlohmann::json;

// Every field is read from the first element only, so the second record "502" plays no part. For
// the general family the id comes from message_id, the subject from subject and the receiver from
// receiver_name, and the expected date is "2021-03-04": the time of "2021-03-04 10:15:00" is cut
// off.
TEST(MessageRecords, TheHeadingOfAConversationIsItsFirstRecordReadByFamily) {
  const json general = json::array({{{"message_id", "501"},
                                     {"subject", "Supplies"},
                                     {"receiver_name", "Office"},
                                     {"datetime", "2021-03-04 10:15:00"},
                                     {"conversation_id", "x"}},
                                    {{"message_id", "502"}}});
  EXPECT_EQ(conversationHeading(JsonValue(&general), MessageFamily::general),
            (ConversationHeading{"501", "Supplies", "Office", "2021-03-04"}));
  // In the per-order family the heading's id and receiver stay empty even though conversation_id
  // 90 is present. The subject is read from conversation_subject, and a datetime with no time
  // part, "today", is kept as it is.
  const json perOrder =
      json::array({{{"conversation_id", 90}, {"conversation_subject", "Tube"}, {"datetime", "today"}}});
  EXPECT_EQ(conversationHeading(JsonValue(&perOrder), MessageFamily::perOrder),
            (ConversationHeading{"", "Tube", "", "today"}));
  // Four kinds of input give no heading at all: an empty array, a string, an object and null.
  for (const json& notAConversation : {json::array(), json("text"), json::object(), json()}) {
    EXPECT_FALSE(conversationHeading(JsonValue(&notAConversation), MessageFamily::general)) << notAConversation;
  }
  // An array whose first entry is not an object still counts as a conversation. It gives an empty
  // heading rather than none, which is different from the cases just above.
  const json notARecord = json::array({42});
  EXPECT_EQ(conversationHeading(JsonValue(&notARecord), MessageFamily::general), ConversationHeading{});
}

TEST(MessageRecords, ABodyIsThePlainTextOfItsHtml) {
  const json record = {{"message", "<p>Running low on <b>lavender tops</b> &amp; needles.</p><p>Thanks</p>"},
                       {"conversation_message", "<div>Order<br>note</div>"}};
  // Tags are dropped, &amp; becomes "&" and the boundary between the two paragraphs becomes one
  // newline. The last paragraph adds no trailing newline.
  EXPECT_EQ(messageBodyText(JsonValue(&record), MessageFamily::general),
            "Running low on lavender tops & needles.\nThanks");
  // The per-order family reads conversation_message instead, and a <br> also becomes a newline.
  EXPECT_EQ(messageBodyText(JsonValue(&record), MessageFamily::perOrder), "Order\nnote");
  // A body that is not a string gives no text at all, not an empty one.
  const json noBody = {{"message", 5}};
  EXPECT_FALSE(messageBodyText(JsonValue(&noBody), MessageFamily::general));
}

TEST(MessageRecords, AttachmentsAndOwnMessages) {
  struct Case {
    json record;
    bool attachment;
  };
  // Only an empty string and the literal text "null" count as no attachment. A record with no
  // filelink key at all is expected to count as having one.
  const Case cases[] = {{{{"filelink", ""}}, false},
                        {{{"filelink", "null"}}, false},
                        {{{"filelink", "http://lab/files/7"}}, true},
                        {json::object(), true}};
  for (const Case& c : cases) EXPECT_EQ(hasAttachment(JsonValue(&c.record)), c.attachment) << c.record;

  const json own = {{"sender_id", 7}};
  const json asText = {{"sender_id", "7"}};
  // The sender matches only when sender_id is a number whose value equals the given id text. The
  // string "7" does not match "7".
  EXPECT_TRUE(isOwnMessage(JsonValue(&own), "7"));
  EXPECT_FALSE(isOwnMessage(JsonValue(&own), "8"));
  EXPECT_FALSE(isOwnMessage(JsonValue(&asText), "7"));
  // With no stored technician id, a record without a numeric sender counts as the technician's.
  const json none = json::object();
  // With no stored id, the test expects the opposite rule. A missing or string sender counts as
  // own, and a numeric sender does not.
  EXPECT_TRUE(isOwnMessage(JsonValue(&none), std::nullopt));
  EXPECT_TRUE(isOwnMessage(JsonValue(&asText), std::nullopt));
  EXPECT_FALSE(isOwnMessage(JsonValue(&own), std::nullopt));
  // With a stored id, a record that has no sender is not the technician's.
  EXPECT_FALSE(isOwnMessage(JsonValue(&none), "7"));
}

TEST(MessageRecords, AReplyIsAddressedFromTheFirstRecordWithItsSubjectAndIds) {
  struct Case {
    json first;
    MessageFamily family;
    ThreadReply expected;
  };
  // The receiver is the first record's sender unless that sender is the technician "7". In that
  // case it is receiver_id, so case 1 gets "3" from receiver_id and case 2 gets "3" from
  // sender_id. Thread ids accept a number or a string. A per-order subject prefers "subject" over
  // "conversation_subject" (case 4). A null conversation_id leaves both the thread id and the
  // subject empty.
  const Case cases[] = {
      {{{"message_id", "12"}, {"subject", "Supplies"}, {"sender_id", 7}, {"receiver_id", "3"}},
       MessageFamily::general,
       {"7", "3", "Supplies", "Hi", "12", "808"}},
      {{{"message_id", 12}, {"subject", "Supplies"}, {"sender_id", 3}},
       MessageFamily::general,
       {"7", "3", "Supplies", "Hi", "12", "808"}},
      // An order's conversation names its subject only as "conversation_subject".
      {{{"conversation_id", 90}, {"conversation_subject", "Tube"}, {"sender_id", 7}, {"receiver_id", 3}},
       MessageFamily::perOrder,
       {"7", "3", "Tube", "Hi", "90", "808"}},
      {{{"conversation_id", "90"}, {"subject", "Tube"}, {"conversation_subject", "Other"}, {"sender_id", 3}},
       MessageFamily::perOrder,
       {"7", "3", "Tube", "Hi", "90", "808"}},
      {{{"conversation_id", nullptr}, {"sender_id", 3}}, MessageFamily::perOrder, {"7", "3", "", "Hi", "", "808"}},
  };
  // Only receiverId, subject and threadId are compared, so the other expected values in each case
  // are not checked.
  for (const Case& c : cases) {
    const ThreadReply reply = threadReply(JsonValue(&c.first), c.family, "7", "Hi", "808");
    EXPECT_EQ(reply.receiverId, c.expected.receiverId) << c.first;
    EXPECT_EQ(reply.subject, c.expected.subject) << c.first;
    EXPECT_EQ(reply.threadId, c.expected.threadId) << c.first;
  }
}

TEST(MessageRecords, PickListRowsNameAndId) {
  const json admin = {{"admin_id", 12}, {"admin_name", "Lab Desk"}};
  const json oddAdmin = {{"admin_id", "12"}, {"admin_name", 4}};
  // An admin row needs a numeric id and a string name. With a string id and a numeric name, both
  // fields come out empty.
  EXPECT_EQ(adminEntry(JsonValue(&admin)), (PickEntry{"Lab Desk", "12"}));
  EXPECT_EQ(adminEntry(JsonValue(&oddAdmin)), (PickEntry{"", ""}));
  const json textHub = {{"servicehub_id", "S-2"}, {"servicehub_name", "South"}};
  const json numberHub = {{"servicehub_id", 21}, {"servicehub_name", "North"}};
  const json noHub = {{"servicehub_id", json::array()}};
  // A hub id may be text or a number, and the number 21 comes out as "21". An array id empties the
  // whole entry.
  EXPECT_EQ(serviceHubEntry(JsonValue(&textHub)), (PickEntry{"South", "S-2"}));
  EXPECT_EQ(serviceHubEntry(JsonValue(&numberHub)), (PickEntry{"North", "21"}));
  EXPECT_EQ(serviceHubEntry(JsonValue(&noHub)), (PickEntry{"", ""}));
}

TEST(MessageRecords, ADocumentIsSentUnderItsNameWithTheTypeOfItsExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.PDF", "application/pdf"},
      {"notes.txt", "text/plain"},
      {"scan.jpg", "image/jpeg"},
      {"sheet.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"README", "application/octet-stream"}};
  // The file name is kept exactly as given. The type is matched on the extension regardless of
  // case, so "PDF" gives application/pdf, and a name with no extension falls back to
  // application/octet-stream.
  for (const auto& [name, type] : cases) {
    MessageAttachment document = documentAttachment("bytes", name);
    EXPECT_EQ(document.fileName, name);
    EXPECT_EQ(document.mimeType, type) << name;
  }
  // A photo is named "image." followed by the extension passed in.
  MessageAttachment photo = photoAttachment("jpeg");
  EXPECT_EQ(photo.fileName, "image.jpeg");
  EXPECT_EQ(photo.mimeType, "image/jpeg");
}

}  // namespace
