// Strict decoding of the list replies, and the collection row record.

#include <gtest/gtest.h>

#include "kit/foundation/Console.h"
#include "net/ServiceHubModel.h"
#include "net/TechModel.h"
#include "net/patientRecord.h"

namespace {

// Tests the strict decoders of the technician and service-hub list replies, the snake-case key
// conversion, and patient records built from a dictionary or JSON. The reply helper parses raw
// text into a ServerReply and fails the test when the text cannot be parsed. A decoder returns
// either the whole model or nothing; on failure it prints one "Json parser error: " line naming
// the first bad field's path or kind. Patient records never fail and turn missing or wrong-kind
// values into empty text.
ServerReply reply(const char* text) {
  auto parsed = ServerReply::parse(text);
  EXPECT_TRUE(parsed) << text;
  return *parsed;
}

}  // namespace

TEST(DecodeModel, TechnicianListDecodesWithSnakeCaseKeysConverted) {
  // tech_id 9.0 is accepted as the integer 9, and the unknown key extra is skipped.
  auto model = decodeTechModel(reply(R"({"status":"OK","total_records":2,"message":"ignored",
      "technicianlist":[{"tech_id":4,"tech_name":"Ana"},{"tech_id":9.0,"tech_name":"Bo","extra":true}]})"));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->status, "OK");
  EXPECT_EQ(model->totalRecords, 2);
  EXPECT_EQ(model->technicianlist, (std::vector<Technicianlist>{{4, "Ana"}, {9, "Bo"}}));
}

TEST(DecodeModel, KeysAlreadySpeltLikeTheirFieldsAreAcceptedToo) {
  // Keys already in camel case match their fields directly and can be mixed with snake-case keys
  // in one reply. A status of Fail is kept as text, not rejected.
  auto model = decodeServiceHubModel(reply(R"({"status":"Fail","totalRecords":0,
      "servicehublist":[{"servicehubId":1,"servicehub_name":"North"}]})"));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->servicehublist, (std::vector<Servicehublist>{{1, "North"}}));
}

struct Broken {
  const char* name;
  const char* body;
  const char* errorMentions;
};

class DecodeModelFailure : public ::testing::TestWithParam<Broken> {};

TEST_P(DecodeModelFailure, YieldsNothingAndPrintsTheParserError) {
  // ConsoleCapture collects every console line, so the check for exactly one line also rules out
  // any extra logging.
  kit::ConsoleCapture console;
  EXPECT_FALSE(decodeServiceHubModel(reply(GetParam().body)));
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  // rfind starting at position 0 works as a starts-with test.
  EXPECT_EQ(lines[0].rfind("Json parser error: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(GetParam().errorMentions), std::string::npos) << lines[0];
}

// Each case breaks one thing and names what the error must mention: a key, a field path with its
// list index, or a kind word. The last case shows that element 1 is reported after element 0 has
// decoded.
INSTANTIATE_TEST_SUITE_P(
    Replies, DecodeModelFailure,
    ::testing::Values(
        Broken{"totalRecordsMissing", R"({"status":"OK","servicehublist":[]})", "total_records"},
        Broken{"idAsText",
               R"({"status":"OK","total_records":1,"servicehublist":[{"servicehub_id":"3","servicehub_name":"N"}]})",
               "servicehublist[0].servicehubId"},
        Broken{"idNotIntegral",
               R"({"status":"OK","total_records":1,"servicehublist":[{"servicehub_id":3.5,"servicehub_name":"N"}]})",
               "not an integer"},
        Broken{"countAsBoolean", R"({"status":"OK","total_records":true,"servicehublist":[]})", "totalRecords"},
        Broken{"statusNull", R"({"status":null,"total_records":0,"servicehublist":[]})", "status"},
        Broken{"listAsObject", R"({"status":"OK","total_records":0,"servicehublist":{}})", "a list"},
        Broken{"elementNotObject", R"({"status":"OK","total_records":1,"servicehublist":[7]})", "servicehublist[0]"},
        Broken{
            "laterElementBroken",
            R"({"status":"OK","total_records":2,"servicehublist":[{"servicehub_id":1,"servicehub_name":"A"},{"servicehub_id":2}]})",
            "servicehublist[1].servicehubName"}),
    [](const auto& test) { return std::string(test.param.name); });

// A float such as 9.0 passes, but an id sent as text is rejected, and the whole list is lost, not
// just the one element.
TEST(DecodeModel, TechnicianIdsSentAsTextFailTheWholeList) {
  kit::ConsoleCapture console;
  EXPECT_FALSE(decodeTechModel(
      reply(R"({"status":"OK","total_records":1,"technicianlist":[{"tech_id":"4","tech_name":"Ana"}]})")));
  EXPECT_TRUE(console.contains("Json parser error: "));
}

// Each underscore is dropped and the letter after it is upper-cased. Text without underscores,
// camel case included, comes back unchanged.
TEST(DecodeModel, SnakeCaseConversionDropsEachUnderscoreAndRaisesTheNextLetter) {
  EXPECT_EQ(convertFromSnakeCase("total_records"), "totalRecords");
  EXPECT_EQ(convertFromSnakeCase("servicehub_id"), "servicehubId");
  EXPECT_EQ(convertFromSnakeCase("status"), "status");
  EXPECT_EQ(convertFromSnakeCase("techId"), "techId");
  EXPECT_EQ(convertFromSnakeCase("a_b_c"), "aBC");
}

TEST(patientRecord, FromAnEmptyDictionaryEveryTextIsEmptyAndThereIsNoPhoto) {
  auto record = patientRecordFromDictionary(RecordDictionary{});
  for (const auto* field : {&record->patientId, &record->testtubeId, &record->tubeDrawnStr, &record->drawLocalityStr,
                            &record->patientName, &record->patientDob}) {
    EXPECT_EQ(*field, std::optional<std::string>(""));
  }
  EXPECT_EQ(record->patientImg, nullptr);
}

// Only strings and an image are taken. A number for tube_drawn in the dictionary, or for
// patient_id in JSON, counts as missing and gives empty text.
TEST(patientRecord, TakesTextsAndAnImageAndCountsOtherKindsAsMissing) {
  auto photo = kit::Image::pixels(1, 1, {1, 2, 3, 255});
  auto record = patientRecordFromDictionary(RecordDictionary{{"patient_id", std::string("17")},
                                                             {"tube_drawn", 5},
                                                             {"patient_name", std::string("Ana")},
                                                             {"patient_img", photo}});
  EXPECT_EQ(record->patientId, "17");
  EXPECT_EQ(record->tubeDrawnStr, "") << "a number is not text";
  EXPECT_EQ(record->patientName, "Ana");
  EXPECT_EQ(record->patientImg, photo);
  auto fromJson = patientRecordFromJson({{"patient_id", 17}, {"patient_dob", "2001-02-03"}});
  EXPECT_EQ(fromJson->patientId, "");
  EXPECT_EQ(fromJson->patientDob, "2001-02-03");
}
