// The libcurl uploader against a loopback server: the body on the wire is read back by an
// independent multipart reader and compared part by part.

#include "kit/net/CurlUploader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "NetTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/MultipartParser.h"

namespace {

using namespace std::string_literals;
using kit::URLError;
using ::testing::Each;
using ::testing::Le;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
using testsupport::CannedResponse;
using testsupport::CapturedRequest;
using testsupport::LoopbackServer;

std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = char(generator() & 0xff);
  return bytes;
}

// Bytes that look like the framing around them: CRLFs, dashes and a fake delimiter line.
const std::string kTrickyBytes = "\xff\xd8\xff\xe0\0\0\r\n--\r\n--boundary\r\n\r\nContent-Type: x\r\n\x01"s;

kit::MultipartFormData collectionForm(const std::string& photo) {
  kit::MultipartFormData form;
  form.append(photo, "attachment[]", "7_img0.jpg", "image/jpg");
  form.append(kTrickyBytes, "attachment[]", "9_img1.jpg", "image/jpg");
  form.append("55", "client_id");
  form.append("a&b=c \xc3\xbc", "notes");  // UTF-8 text, unchanged
  form.append("", "patient_ids");
  return form;
}

struct Expected {
  std::string name;
  std::optional<std::string> fileName;
  std::optional<std::string> contentType;
  std::string body;
};

void expectParts(const CapturedRequest& seen, const std::vector<Expected>& expected) {
  const auto contentType = seen.header("Content-Type").value_or("");
  EXPECT_THAT(contentType, StartsWith("multipart/form-data; boundary="));
  auto parsed = testsupport::parseMultipartWithContentType(contentType, seen.body);
  ASSERT_FALSE(parsed.error) << *parsed.error;
  ASSERT_EQ(parsed.parts.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i) + " " + expected[i].name);
    const auto& part = parsed.parts[i];
    EXPECT_TRUE(part.hasDisposition);
    EXPECT_EQ(part.name, expected[i].name);
    EXPECT_EQ(part.fileName, expected[i].fileName);
    EXPECT_EQ(part.contentType, expected[i].contentType);
    EXPECT_TRUE(part.body == expected[i].body)
        << "bytes differ (" << part.body.size() << " vs " << expected[i].body.size() << ")";
  }
}

class CurlUploaderTest : public nettest::RealThreadsTest {
 protected:
  LoopbackServer server{[](const CapturedRequest&) {
    return CannedResponse{200, {{"Content-Type", "application/json"}}, R"({"status":"OK","message":"Saved"})"};
  }};
};

TEST_F(CurlUploaderTest, SendsThePartsInOrderWithTheirNamesFileNamesTypesAndBytes) {
  kit::CurlUploader uploader;
  const std::string photo = randomBytes(40'000, 1);
  kit::UploadRequest request{server.url("/api/tavu/collectnewpatientsdata"),
                             collectionForm(photo),
                             {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}}};

  auto run = nettest::runUpload(uploader, request);

  ASSERT_TRUE(run.result);
  ASSERT_TRUE(std::holds_alternative<kit::Data>(*run.result));
  EXPECT_EQ(std::get<kit::Data>(*run.result), R"({"status":"OK","message":"Saved"})");
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/api/tavu/collectnewpatientsdata");
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
  // The multipart type takes the place of the caller's Content-Type; nothing else is added.
  EXPECT_THAT(seen[0].headerNames(), UnorderedElementsAre("Host", "Accept", "Content-Type", "Content-Length"));
  expectParts(seen[0], {
                           {"attachment[]", "7_img0.jpg", "image/jpg", photo},
                           {"attachment[]", "9_img1.jpg", "image/jpg", kTrickyBytes},
                           {"client_id", std::nullopt, std::nullopt, "55"},
                           {"notes", std::nullopt, std::nullopt, "a&b=c \xc3\xbc"},
                           {"patient_ids", std::nullopt, std::nullopt, ""},
                       });
}

TEST_F(CurlUploaderTest, ProgressClimbsToOneOnTheMainQueueBeforeTheCompletion) {
  kit::CurlUploader uploader;
  kit::UploadRequest request{server.url("/api/tavu/patientordercollected"),
                             collectionForm(randomBytes(3'000'000, 2)),
                             {{"Accept", "application/json"}}};

  auto run = nettest::runUpload(uploader, request);

  ASSERT_TRUE(run.result);
  ASSERT_TRUE(std::holds_alternative<kit::Data>(*run.result));
  EXPECT_TRUE(run.everythingOnMainThread);
  ASSERT_FALSE(run.progress.empty());
  EXPECT_DOUBLE_EQ(run.progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
  EXPECT_THAT(run.progress, Each(Le(1.0)));
  EXPECT_EQ(run.progressAfterCompletion, 0u);
}

TEST_F(CurlUploaderTest, AFormAboveTheThresholdIsStreamedFromAFileWithTheSameBytes) {
  kit::CurlUploader uploader;
  const std::string photo = randomBytes(2'500'000, 3);
  kit::UploadRequest request{server.url("/api/tavu/storemessage"), {}, {{"Accept", "application/json"}}};
  request.form.append("7", "tech_id");
  request.form.append("Fridge", "subject");
  request.form.append(photo, "image", "someFile.jpg", "image/jpeg");
  request.memoryThreshold = 1000;

  auto run = nettest::runUpload(uploader, request);

  ASSERT_TRUE(run.result);
  ASSERT_TRUE(std::holds_alternative<kit::Data>(*run.result));
  EXPECT_DOUBLE_EQ(run.progress.back(), 1.0);
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  expectParts(seen[0], {
                           {"tech_id", std::nullopt, std::nullopt, "7"},
                           {"subject", std::nullopt, std::nullopt, "Fridge"},
                           {"image", "someFile.jpg", "image/jpeg", photo},
                       });
}

TEST_F(CurlUploaderTest, OnlyTheFileBackedPathNeedsATemporaryFile) {
  // With nowhere to write, a form above the threshold cannot be prepared; one below it goes.
  kit::CurlOptions options;
  options.temporaryDirectory = "/nonexistent/corvane-upload";
  kit::CurlUploader uploader(options);
  kit::MultipartFormData form;
  form.append(std::string(5000, 'p'), "image", "someFile.jpg", "image/jpeg");

  auto above = nettest::runUpload(uploader, kit::UploadRequest{server.url("/a"), form, {}, 4999});
  ASSERT_TRUE(above.result);
  ASSERT_TRUE(std::holds_alternative<kit::UploadEncodingError>(*above.result));
  EXPECT_THAT(std::get<kit::UploadEncodingError>(*above.result).description, ::testing::HasSubstr("temporary"));
  EXPECT_TRUE(above.everythingOnMainThread);
  EXPECT_TRUE(server.requests().empty()) << "nothing is sent when the body cannot be prepared";

  auto below = nettest::runUpload(uploader, kit::UploadRequest{server.url("/b"), form, {}, 5000});
  ASSERT_TRUE(below.result);
  EXPECT_TRUE(std::holds_alternative<kit::Data>(*below.result));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CurlUploaderTest, RefusedAndFailedTransfersEndInAUrlError) {
  kit::CurlOptions options;
  options.resolve = {"lab.example.com:" + std::to_string(server.port()) + ":127.0.0.1"};
  kit::CurlUploader uploader(options);
  kit::MultipartFormData form;
  form.append("7", "tech_id");
  const std::pair<std::string, URLError::Kind> cases[] = {
      {"http://lab.example.com:" + std::to_string(server.port()) + "/api/tavu/storemessage",
       URLError::Kind::secureConnectionFailed},
      {"data:text/plain,x", URLError::Kind::badURL},
      {"http://127.0.0.1:1/", URLError::Kind::cannotConnect},
  };
  for (const auto& [url, kind] : cases) {
    SCOPED_TRACE(url);
    auto run = nettest::runUpload(uploader, kit::UploadRequest{url, form, {}});
    ASSERT_TRUE(run.result);
    ASSERT_TRUE(std::holds_alternative<URLError>(*run.result));
    EXPECT_EQ(std::get<URLError>(*run.result).kind, kind) << std::get<URLError>(*run.result).description;
    EXPECT_TRUE(run.everythingOnMainThread);
  }
  EXPECT_EQ(server.connectionCount(), 0u);
}

}  // namespace
