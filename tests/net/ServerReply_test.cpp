// Reading a reply: only an object is a reply, and a value counts only when it has the kind the
// reader expects.

#include <gtest/gtest.h>

#include "net/ServerReply.h"

namespace {

// One body to parse. `accepted` says whether parsing should succeed, and `errorMentions` is a
// substring the error must contain; it is only read for rejected bodies, since the test returns
// before looking at the error of an accepted one.
struct ParseCase {
  const char* name;
  std::string bytes;
  bool accepted;
  const char* errorMentions;
};

// An object whose "status" holds lists nested so that the deepest one is at `levels`.
std::string nested(int levels) {
  // The object itself is the first level, so `levels - 1` brackets each way reach the requested
  // depth: nested(3) gives {"status":[[]]}, an object holding a list holding a list.
  return "{\"status\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

class ServerReplyParse : public ::testing::TestWithParam<ParseCase> {};

// The test reads `error()` only after `ok()` is false, and it must then be non-empty and name the
// reason.
TEST_P(ServerReplyParse, AcceptsOnlyJsonWhoseTopLevelIsAnObject) {
  auto reply = ServerReply::parse(GetParam().bytes);
  ASSERT_EQ(reply.ok(), GetParam().accepted);
  if (reply.ok()) return;
  EXPECT_FALSE(reply.error().empty());
  EXPECT_NE(reply.error().find(GetParam().errorMentions), std::string::npos) << reply.error();
}

// The depth cases show the limit is checked before the body is complete. The 600 unclosed brackets
// fail with the depth message rather than a parse message, and 50,000 levels are refused the same
// way. Test names come from `name`.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ServerReplyParse,
    ::testing::Values(ParseCase{"object", R"({"status":"OK"})", true, ""},
                      ParseCase{"objectWithBlanks", " \n {\"a\":1} \t", true, ""},
                      ParseCase{"list", "[1,2]", false, "a list"}, ParseCase{"bareText", "\"OK\"", false, "a text"},
                      ParseCase{"bareNumber", "42", false, "a number"}, ParseCase{"null", "null", false, "null"},
                      ParseCase{"empty", "", false, "parse"}, ParseCase{"html", "<html>502</html>", false, "parse"},
                      ParseCase{"truncated", R"({"status":"OK")", false, "parse"},
                      ParseCase{"invalidUtf8", "{\"m\":\"\xff\"}", false, "parse"},
                      ParseCase{"nestedToTheLimit", nested(ServerReply::kMaxDepth), true, ""},
                      ParseCase{"nestedOneLevelTooDeep", nested(ServerReply::kMaxDepth + 1), false, "deeper than 512"},
                      ParseCase{"nestedFiftyThousandDeep", nested(50'000), false, "deeper than 512"},
                      ParseCase{"tooDeepAndCutShort", "{\"a\":" + std::string(600, '['), false, "deeper than 512"}),
    [](const auto& test) { return std::string(test.param.name); });

// One body holding every kind of value, shared by the reader tests. `big` is the largest unsigned
// 64-bit value, so it cannot be read as a signed integer.
const char* kReply = R"({
  "status": "OK", "message": "Done", "count": 3, "ratio": 2.5, "whole": 4.0, "flag": true,
  "text_number": "17", "nothing": null, "list": [1, "two", {"id": "3"}], "object": {"inner": {"id": "9"}},
  "big": 18446744073709551615, "negative": -12
})";

}  // namespace

// Each reader accepts only its own kind. Strings never become integers, integers never become
// text, and 2.5 is no integer, but the whole float 4.0 is. Booleans read as 1 through both
// number() and integer(). A null key exists for has() but gives no text.
TEST(ServerReply, ReadsEachValueOnlyAsItsOwnKind) {
  auto reply = ServerReply::parse(kReply);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->isOK());
  EXPECT_EQ(reply->message(), "Done");

  EXPECT_EQ(reply->text("text_number"), "17");
  EXPECT_EQ(reply->integer("text_number"), std::nullopt);
  EXPECT_EQ(reply->text("count"), std::nullopt);
  EXPECT_EQ(reply->integer("count"), 3);
  EXPECT_EQ(reply->number("ratio"), 2.5);
  EXPECT_EQ(reply->integer("ratio"), std::nullopt);
  EXPECT_EQ(reply->integer("whole"), 4);
  EXPECT_EQ(reply->number("flag"), 1.0) << "booleans read as numbers";
  EXPECT_EQ(reply->integer("flag"), 1);
  EXPECT_EQ(reply->integer("big"), std::nullopt) << "does not fit";
  EXPECT_EQ(reply->integer("negative"), -12);
  EXPECT_TRUE(reply->has("nothing"));
  EXPECT_EQ(reply->text("nothing"), std::nullopt);
  EXPECT_EQ(reply->list("object"), nullptr);
  EXPECT_EQ(reply->object("list"), nullptr);
  EXPECT_EQ(reply->text("absent"), std::nullopt);
}

// Each [] and at() step returns something that can be indexed again even when the key is missing,
// the index is past the end or the value is the wrong kind. The chain then ends with exists()
// false instead of failing part way, and elements() of a non-list is empty.
TEST(ServerReply, NestedReadsChainThroughMissingAndWrongKinds) {
  auto reply = ServerReply::parse(kReply);
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["object"]["inner"]["id"].text(), "9");
  EXPECT_EQ((*reply)["list"].at(2)["id"].text(), "3");
  EXPECT_EQ((*reply)["list"].at(1).text(), "two");
  EXPECT_FALSE((*reply)["list"].at(7).exists());
  EXPECT_FALSE((*reply)["status"]["deeper"]["id"].exists());
  EXPECT_FALSE((*reply)["absent"].at(0)["x"].exists());
  EXPECT_EQ((*reply)["list"].elements().size(), 3u);
  EXPECT_TRUE((*reply)["count"].elements().empty());
}

// Only the string "OK" under the exact key "status" counts. A different case, a trailing blank, a
// boolean, a missing key or a differently cased key all parse but are not OK.
TEST(ServerReply, StatusIsOKOnlyForTheExactText) {
  for (const char* body :
       {R"({"status":"ok"})", R"({"status":"OK "})", R"({"status":true})", R"({})", R"({"Status":"OK"})"}) {
    auto reply = ServerReply::parse(body);
    ASSERT_TRUE(reply) << body;
    EXPECT_FALSE(reply->isOK()) << body;
  }
}

// 12.0 prints as "12", the same as the integer 12. A string holding digits gives no number text.
TEST(ServerReply, NumberTextIsThePlatformsDecimalText) {
  auto reply = ServerReply::parse(R"({"a": 12, "b": 12.0, "c": 12.5, "d": -0.25, "e": "12"})");
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["a"].numberText(), "12");
  EXPECT_EQ((*reply)["b"].numberText(), "12");
  EXPECT_EQ((*reply)["c"].numberText(), "12.5");
  EXPECT_EQ((*reply)["d"].numberText(), "-0.25");
  EXPECT_EQ((*reply)["e"].numberText(), std::nullopt);
}

// A copy points at the same parsed value, so both return one address from json(). description()
// still produces text for a value built directly with an invalid byte, writing it as the UTF-8
// replacement character EF BF BD.
TEST(ServerReply, CopiesShareOneParsedTreeAndDescribeEvenInvalidText) {
  auto reply = ServerReply::parse(R"({"a":[1,2,3]})");
  ASSERT_TRUE(reply);
  ServerReply copy = *reply;
  EXPECT_EQ(&copy.json(), &reply->json());
  auto odd = ServerReply::fromJson({{"m", std::string("\xff")}});
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->description(), "{\"m\":\"\xEF\xBF\xBD\"}");
}

TEST(ServerReply, AValueNestedTooDeepIsNoReplyEitherWay) {
  nlohmann::json deep = nlohmann::json::array();  // 511 levels; under the reply's object, 512
  // Each pass wraps the current list in a new one, and moving `deep` avoids copying the growing
  // tree.
  for (int level = 3; level <= ServerReply::kMaxDepth; ++level) deep = nlohmann::json::array({std::move(deep)});
  EXPECT_TRUE(ServerReply::fromJson({{"status", deep}}));
  // fromJson keeps the same depth limit as parse, so one more wrap turns an accepted value into no
  // reply.
  EXPECT_FALSE(ServerReply::fromJson({{"status", nlohmann::json::array({std::move(deep)})}}));
}
