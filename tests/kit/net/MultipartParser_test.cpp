// The independent multipart reader used by the upload tests, checked against busboy's published
// parser cases (the ones that need no parser options). Where busboy's expectation is its own
// policy rather than the MIME rules, the comparison says so and leaves that point out.

#include "support/MultipartParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace {

using testsupport::MultipartParse;
using testsupport::MultipartPart;

const std::filesystem::path kCases = std::filesystem::path(CORVANE_SOURCE_DIR) / ".." / "shared" / "reference-data" /
                                     "multipart" / "busboy-multipart-cases.json";

// Cases left out whole, with why.
const std::map<std::string, std::string> kPolicyCases = {
    // busboy decodes RFC 5987 "filename*="; form-data senders use plain "filename" (RFC 7578
    // section 4.2), which is all the uploader writes and all this reader reads.
    {"Unicode filenames", "filename* decoding is busboy's"},
    // busboy refuses part headers above its own size limit; the reader has no such limit.
    {"Oversized part header", "header size limit is busboy's"},
};

// Cases compared without the file names: busboy keeps only the last path component, while
// the reader reports the file name exactly as it was sent.
const std::set<std::string> kBaseNameCases = {"Files with filenames containing paths"};

nlohmann::json loadCases() {
  std::ifstream in(kCases);
  if (!in) return nullptr;
  return nlohmann::json::parse(in);
}

TEST(MultipartParser, AgreesWithBusboyOnItsCasesWithoutOptions) {
  const auto cases = loadCases();
  if (cases.is_null()) GTEST_SKIP() << "reference data not found at " << kCases;
  int compared = 0;
  for (const auto& c : cases) {
    if (c.contains("options")) continue;  // limits and event filters are busboy's settings
    const std::string what = c["what"];
    if (kPolicyCases.count(what)) continue;
    SCOPED_TRACE(what);
    ++compared;

    const MultipartParse parsed =
        testsupport::parseMultipartWithContentType(c["content_type"].get<std::string>(), c["body"].get<std::string>());

    // busboy drops parts without a form-data Content-Disposition; the reader keeps them
    // (flagged), so they are left out here.
    std::vector<MultipartPart> parts;
    for (const auto& p : parsed.parts) {
      if (p.hasDisposition) parts.push_back(p);
    }
    bool expectsError = false;
    std::vector<nlohmann::json> expectedParts;
    for (const auto& e : c["expected"]) {
      if (e.contains("error")) {
        expectsError = true;  // the error texts are busboy's own; only "an error" is compared
      } else if (e.contains("err")) {
        expectsError = true;  // busboy streamed part of a file before the body broke off: not a complete part
      } else {
        expectedParts.push_back(e);
      }
    }
    EXPECT_EQ(parsed.error.has_value(), expectsError) << parsed.error.value_or("no error");
    ASSERT_EQ(parts.size(), expectedParts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE("part " + std::to_string(i));
      const auto& e = expectedParts[i];
      const auto& p = parts[i];
      EXPECT_EQ(p.name, e["name"].get<std::string>());
      if (e["type"] == "field") {
        EXPECT_FALSE(p.fileName);
        EXPECT_EQ(p.body, e["val"].get<std::string>());
      } else {
        ASSERT_TRUE(p.fileName);
        if (!kBaseNameCases.count(what)) {
          EXPECT_EQ(*p.fileName, e["info"]["filename"].get<std::string>());
        }
        EXPECT_EQ(p.body, e["data"]["text"].get<std::string>());
        EXPECT_EQ(p.body.size(), e["data"]["length"].get<size_t>());
      }
      // busboy reports "text/plain" for a part without a type; compared only when one was sent.
      if (!p.mimeType().empty()) {
        EXPECT_EQ(p.mimeType(), e["info"]["mimeType"].get<std::string>());
      }
    }
  }
  EXPECT_EQ(compared, 15) << "17 cases need no options; two are busboy's policy";
}

TEST(MultipartParser, FileNamesWithPathsAreReportedAsSent) {
  const std::string body =
      "--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"C:\\dir\\x.dat\"\r\n\r\nab\r\n--b--";
  auto parsed = testsupport::parseMultipart("b", body);
  ASSERT_FALSE(parsed.error);
  ASSERT_EQ(parsed.parts.size(), 1u);
  EXPECT_EQ(parsed.parts[0].fileName, "C:\\dir\\x.dat");
}

TEST(MultipartParser, BoundaryComesFromTheContentType) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"multipart/form-data; boundary=abc", "abc"},
      {"Multipart/Form-Data; charset=utf-8; BOUNDARY=\"a b;c\"", "a b;c"},
      {"multipart/form-data", std::nullopt},
      {"text/plain; boundary=abc", std::nullopt},
  };
  for (const auto& [type, boundary] : cases) EXPECT_EQ(testsupport::boundaryFromContentType(type), boundary) << type;
}

TEST(MultipartParser, ADelimiterInsideAPartsBytesMustStartALine) {
  // "--b" inside the bytes is data unless a CRLF comes right before it.
  const std::string body = "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nx--b y\r\n--b--\r\n";
  auto parsed = testsupport::parseMultipart("b", body);
  ASSERT_FALSE(parsed.error);
  ASSERT_EQ(parsed.parts.size(), 1u);
  EXPECT_EQ(parsed.parts[0].body, "x--b y");
}

}  // namespace
