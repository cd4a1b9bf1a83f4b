// Uploads are written to files as they arrive, and nothing of them is left behind: not by an
// upload that is refused or cut short, and not by a server that was killed (the next server to
// start removes its folder).

#include <signal.h>
#include <sys/wait.h>

#include "LabServerFixture.h"
#include "UploadFolder.h"
#include "support/TempFolder.h"

namespace labserver::testing {
namespace {

using UploadFiles = LabServerTest;

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string messageBody(const std::string& techId, const std::string& image) {
  return "--b\r\nContent-Disposition: form-data; name=\"tech_id\"\r\n\r\n" + techId +
         "\r\n--b\r\nContent-Disposition: form-data; name=\"receiver_id\"\r\n\r\n1"
         "\r\n--b\r\nContent-Disposition: form-data; name=\"subject\"\r\n\r\ns"
         "\r\n--b\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nm"
         "\r\n--b\r\nContent-Disposition: form-data; name=\"image\"; filename=\"scan.jpg\"\r\n"
         "Content-Type: image/jpeg\r\n\r\n" +
         image;
}

std::string postMessage(const std::string& body, size_t declared) {
  return "POST /api/tavu/storemessage HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
         "boundary=b\r\nContent-Length: " +
         std::to_string(declared) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST_F(UploadFiles, AnUploadRefusedOrCutShortLeavesNoFile) {
  const std::string image(200 * 1024, 'i');
  const struct {
    const char* what;
    std::string request;
    bool hangUp;  // before the body is whole
    int status;
  } cases[] = {
      {"an unknown technician", postMessage(messageBody("999", image) + "\r\n--b--\r\n", 0), false, 200},
      {"a form that never closes", postMessage(messageBody("101", image) + "\r\n", 0), false, 400},
      {"a client that hangs up halfway", postMessage(messageBody("101", image), 0), true, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string request = c.request;
    // The length the body has, or more than was sent for the client that hangs up.
    const size_t head = request.find("\r\n\r\n") + 4;
    const size_t length = request.size() - head + (c.hangUp ? 1000 : 0);
    request.replace(request.find("Content-Length: 0"), 17, "Content-Length: " + std::to_string(length));
    RawReply reply = parseRawReply(exchangeRaw(server_->port(), request, c.hangUp));
    EXPECT_EQ(reply.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(json::parse(reply.body, nullptr, false)["status"], "FAIL") << reply.body;
    }
  }
  const std::filesystem::path folder = server_->state().uploadFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{});

  // An upload that is kept is one file, under the id it is served at.
  RawReply kept = parseRawReply(exchangeRaw(server_->port(), [&] {
    std::string body = messageBody("101", image) + "\r\n--b--\r\n";
    return postMessage(body, body.size());
  }()));
  EXPECT_EQ(json::parse(kept.body, nullptr, false)["status"], "OK") << kept.body;
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"attachment-1"});
  EXPECT_TRUE(rawGet(server_->port(), "/files/attachment-1").body == image);
  json line = logLines().at(logLines().size() - 2);
  EXPECT_EQ(line["files"][0]["size"], image.size()) << line.dump();
}

TEST(AbandonedUploads, TheFoldersOfServersThatEndedAreRemovedAtStart) {
  TempFolder temp("labserver-abandoned");
  ASSERT_FALSE(temp.path().empty());
  // A server killed with its uploads on disk.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    UploadFolder folder(temp.path());
    folder.write("photo-1", "bytes of a photo");
    char done = 1;
    (void)!::write(ready[1], &done, 1);
    ::pause();
    ::_exit(0);
  }
  char done = 0;
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  std::vector<std::string> left = filesIn(temp.path());
  ASSERT_EQ(left.size(), 1u);
  const std::filesystem::path abandoned = std::filesystem::path(temp.path()) / left.front();
  EXPECT_EQ(left.front().rfind("corvane-labserver-" + std::to_string(killed) + "-", 0), 0u) << left.front();

  // A server still running: this process's own folder.
  UploadFolder live(temp.path());
  live.write("photo-1", "bytes");
  // What is not a folder of this kind: an older server's without a process id, a file.
  std::filesystem::create_directory(temp / "corvane-labserver-AbC123");
  TempFolder::write(temp / "corvane-labserver-77-abcdef", "");

  LabServerOptions options;
  options.dataDir = demoDataDir();
  options.tempDir = temp.path();
  std::string error;
  std::unique_ptr<LabServer> server = LabServer::create(options, error);
  ASSERT_NE(server, nullptr) << error;
  ASSERT_EQ(server->removedUploadFolders().size(), 1u);
  EXPECT_EQ(server->removedUploadFolders().front().path, abandoned);
  EXPECT_EQ(server->removedUploadFolders().front().pid, killed);
  EXPECT_FALSE(std::filesystem::exists(abandoned));
  EXPECT_TRUE(std::filesystem::exists(live.path() / "photo-1"));
  EXPECT_TRUE(std::filesystem::exists(temp / "corvane-labserver-AbC123"));
  EXPECT_TRUE(std::filesystem::exists(temp / "corvane-labserver-77-abcdef"));
}

}  // namespace
}  // namespace labserver::testing
