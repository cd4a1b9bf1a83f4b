// A Range header, whatever its numbers, gets exactly the bytes it names of what is served and
// nothing from beside them: for a file held in memory, an upload read from its file, a label and
// a JSON reply, and for an empty file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LabServerFixture.h"
#include "support/TempFolder.h"

namespace labserver::testing {
namespace {

// The demo data with one empty file beside its own.
class Ranges : public LabServerTest {
 protected:
  // Copies the demo data into the temporary folder, adds an entry for `files/empty.txt` to the
  // copied `files.json`, and writes that file with no bytes, so the server has a body of size 0 to
  // serve. The copy comes first because `files.json` is read back from the copy, which leaves the
  // demo data itself unchanged.
  std::filesystem::path dataDir() override {
    std::filesystem::copy(demoDataDir(), data_.path(), std::filesystem::copy_options::recursive);
    std::ifstream in(data_ / "files.json");
    json files = json::parse(in);
    files["files"].push_back({{"id", "empty.txt"}, {"path", "files/empty.txt"}, {"content_type", "text/plain"}});
    std::ofstream(data_ / "files.json") << files.dump();
    // The file the new entry names, written empty so that every range case also runs against a
    // size of 0.
    TempFolder::write(data_ / "files/empty.txt", "");
    return data_.path();
  }

  // The path of an upload of `bytes`, served from the file the server keeps it in.
  std::string upload(const std::string& bytes) {
    // A message form with one attachment. Only the `image` item carries a file name and the bytes,
    // so `upload()` can look for its record by the name `scan.bin`.
    httplib::MultipartFormDataItems items = {{"tech_id", "101", "", ""},
                                             {"receiver_id", "1", "", ""},
                                             {"subject", "Ranges", "", ""},
                                             {"message", "m", "", ""},
                                             {"image", bytes, "scan.bin", "application/octet-stream"}};
    // EXPECT rather than ASSERT because this helper returns a value. If the store fails, no record
    // is found below, the empty path comes back, and the test's `ASSERT_FALSE(kind.path.empty())`
    // stops there.
    EXPECT_EQ(parse(client_->Post("/api/tavu/storemessage", items))["status"], "OK");
    json list = post("fetchmessages", {{"tech_id", "101"}});
    // `message_details` is walked as a list of threads, each a list of records. The first record
    // whose filename is `scan.bin` supplies the link.
    for (const json& thread : list["message_details"]) {
      for (const json& record : thread) {
        if (record["filename"] == "scan.bin") return pathOf(record["filelink"]);
      }
    }
    // An empty path means no record matched.
    return {};
  }

  // Drops as many leading characters as the base URL has, so a link made of the base URL followed
  // by `/files/x` gives `/files/x`. It does not check that the link starts with the base URL.
  std::string pathOf(const std::string& link) { return link.substr(server_->baseUrl().size()); }

  // Holds the copied data. `dataDir()` returns a path inside it, so the folder must outlive the
  // server started from that path.
  TempFolder data_{"labserver-ranges"};
};

// What a request should get for a body of some size.
struct Expected {
  // The status chooses which checks `expectReply` makes. `parts` is read only for 206.
  int status = 200;  // 200: the whole body, 206: `parts`, 416: none
  // Inclusive first and last byte offsets, in the order the reply must carry them.
  std::vector<std::pair<uint64_t, uint64_t>> parts;
};

Expected whole() { return {200, {}}; }
Expected none() { return {416, {}}; }
Expected parts(std::vector<std::pair<uint64_t, uint64_t>> list) { return {206, std::move(list)}; }

// For example, `contentRange(1, 9, 10)` gives "bytes 1-9/10".
std::string contentRange(uint64_t first, uint64_t last, uint64_t size) {
  return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
}

// Checks one reply against what it should be, byte for byte, for a body `served` whole as `type`.
void expectReply(const RawReply& reply, const Expected& expected, const std::string& served, const std::string& type) {
  // The size of the whole body; every Content-Range names it, including the 416 form.
  const uint64_t size = served.size();
  // ASSERT so that a wrong status stops before the body is compared against a shape it does not
  // have.
  ASSERT_EQ(reply.status, expected.status);
  // Whatever the status, the declared length must match the bytes actually received.
  EXPECT_EQ(reply.header("content-length"), std::to_string(reply.body.size()));
  if (expected.status == 200) {
    EXPECT_EQ(reply.header("content-range"), "");
    EXPECT_TRUE(reply.body == served) << reply.body.size() << " bytes of " << size;
  } else if (expected.status == 416) {
    EXPECT_EQ(reply.header("content-range"), "bytes */" + std::to_string(size));
    EXPECT_EQ(json::parse(reply.body, nullptr, false)["status"], "ERROR") << reply.body;
  } else if (expected.parts.size() == 1) {
    // A single part is sent with the served content type and holds last − first + 1 bytes; for
    // example, {1, 9} gives 9 bytes starting at offset 1.
    auto [first, last] = expected.parts.front();
    EXPECT_EQ(reply.header("content-range"), contentRange(first, last, size));
    EXPECT_EQ(reply.header("content-type"), type);
    EXPECT_TRUE(reply.body == served.substr(first, last - first + 1)) << reply.body.size() << " bytes";
  } else {
    const std::string kind = "multipart/byteranges; boundary=";
    const std::string contentType = reply.header("content-type");
    // `rfind(kind, 0) == 0` tests that the content type starts with the multipart prefix; the
    // boundary is whatever follows it.
    ASSERT_EQ(contentType.rfind(kind, 0), 0u) << contentType;
    const std::string boundary = contentType.substr(kind.size());
    // Builds the exact expected body. The first delimiter has no leading CRLF, each part gets its
    // Content-Type and Content-Range headers and a blank line, and the closing delimiter ends in
    // "--" and CRLF. The comparison is byte for byte, so header order and spelling count.
    std::string body;
    for (auto [first, last] : expected.parts) {
      body += (body.empty() ? "--" : "\r\n--") + boundary + "\r\nContent-Type: " + type +
              "\r\nContent-Range: " + contentRange(first, last, size) + "\r\n\r\n" +
              served.substr(first, last - first + 1);
    }
    body += "\r\n--" + boundary + "--\r\n";
    EXPECT_TRUE(reply.body == body) << reply.body;
  }
}

TEST_F(Ranges, EveryRangeIsCheckedAgainstTheSizeOfWhatIsServed) {
  // Over 64 KB, so parts are read from the file in more than one piece.
  std::string uploaded(150 * 1000, '\0');
  // A pattern that repeats every 23 bytes, so most bytes taken from a wrong offset differ from the
  // expected ones.
  for (size_t i = 0; i < uploaded.size(); ++i) uploaded[i] = static_cast<char>('a' + i % 23);
  // A label is made first so its link can be served as one of the kinds below.
  json label = post("patientzplfile", {{"tech_id", "101"}, {"client_id", "2002"}, {"patient_id", "3004"}});
  ASSERT_EQ(label["status"], "OK") << label.dump();
  // `upload()` runs here, while the table is being built, so the upload happens before any range
  // request is sent.
  const struct {
    const char* kind;
    std::string path;
  } kinds[] = {
      {"a file held in memory", "/files/tech-101.jpg"},
      {"an upload read from its file", upload(uploaded)},
      {"a label", pathOf(label["link"])},
      {"a JSON reply", "/"},
      {"an empty file", "/files/empty.txt"},
  };

  using Size = uint64_t;
  // Expectations are functions of the body size because each kind serves a different number of
  // bytes. The same header text can be satisfiable for one kind and not for another.
  const struct {
    const char* what;
    std::function<std::string(Size)> range;
    std::function<Expected(Size)> expected;
  } cases[] = {
      {"starting at the end", [](Size n) { return "bytes=" + std::to_string(n) + "-"; }, [](Size) { return none(); }},
      {"starting past the end",
       [](Size n) { return "bytes=" + std::to_string(n + 3000) + "-" + std::to_string(n + 68535); },
       [](Size) { return none(); }},
      {"ending past the end", [](Size n) { return "bytes=1-" + std::to_string(n + 1000); },
       [](Size n) {
         // With n = 10, "bytes=1-1010" is cut to the part {1, 9}. With n of 1 or 0, the start is
         // at or past the end, so the answer is 416.
         return n > 1 ? parts({{1, n - 1}}) : none();
       }},
      {"a suffix longer than the body", [](Size n) { return "bytes=-" + std::to_string(n + 500); },
       [](Size n) {
         // A suffix longer than the body covers all of it: with n = 10, "bytes=-510" gives 206
         // with {0, 9}. The empty body is expected as a plain 200 rather than 416.
         return n > 0 ? parts({{0, n - 1}}) : whole();
       }},
      {"a suffix of nothing", [](Size) { return "bytes=-0"; }, [](Size) { return none(); }},
      {"starting at 5e6", [](Size) { return "bytes=5000000-5065535"; }, [](Size) { return none(); }},
      {"starting at 1e8", [](Size) { return "bytes=100000000-"; }, [](Size) { return none(); }},
      {"starting at 2^63-1", [](Size) { return "bytes=9223372036854775807-"; }, [](Size) { return none(); }},
      {"starting at 2^63", [](Size) { return "bytes=9223372036854775808-9223372036854775809"; },
       [](Size) { return none(); }},
      {"starting past 2^64", [](Size) { return "bytes=99999999999999999999999-"; }, [](Size) { return none(); }},
      {"ending at 2^63-1", [](Size) { return "bytes=2-9223372036854775807"; },
       [](Size n) {
         // A start of 2 lies inside the body only when n > 2; the huge end is cut to n − 1.
         return n > 2 ? parts({{2, n - 1}}) : none();
       }},
      {"ending past 2^64", [](Size) { return "bytes=0-99999999999999999999999"; },
       [](Size n) {
         // An end past 2^64 still reads as covering to the last byte, for any non-empty body.
         return n > 0 ? parts({{0, n - 1}}) : none();
       }},
      {"a suffix of 2^64-1", [](Size) { return "bytes=-18446744073709551615"; },
       [](Size n) {
         // Like the longer suffix above: the whole body as one part, or a plain 200 when the body
         // is empty.
         return n > 0 ? parts({{0, n - 1}}) : whole();
       }},
      {"a negative start (unreadable: ignored)", [](Size) { return "bytes=-5-10"; }, [](Size) { return whole(); }},
      {"an end before the start (unreadable: ignored)", [](Size) { return "bytes=9-3"; }, [](Size) { return whole(); }},
      {"several parts, one past the end",
       [](Size n) { return "bytes=0-0, 2-3," + std::to_string(n + 5) + "-" + std::to_string(n + 9); },
       [](Size n) {
         // With n = 10, the third range starts past the end and is dropped, leaving the two
         // multipart parts {0, 0} and {2, 3}. For the empty file, every range starts at or past
         // the end.
         return n > 3 ? parts({{0, 0}, {2, 3}}) : none();
       }},
      {"several parts, the last ending past the end", [](Size n) { return "bytes=0-1,3-" + std::to_string(n + 100); },
       [](Size n) {
         // With n = 10, the second range is cut to {3, 9}.
         return n > 3 ? parts({{0, 1}, {3, n - 1}}) : none();
       }},
      {"several parts, one left inside",
       [](Size n) { return "bytes=1-2," + std::to_string(n) + "-," + std::to_string(n + 1) + "-"; },
       [](Size n) {
         // Two of the three ranges start at or past the end, so one part remains. It is expected
         // as a single-part 206, not as a multipart body.
         return n > 2 ? parts({{1, 2}}) : none();
       }},
  };

  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.kind);
    ASSERT_FALSE(kind.path.empty());
    // The plain GET defines, for each kind, the bytes and the content type that every range reply
    // is checked against.
    const RawReply plain = rawGet(server_->port(), kind.path);
    ASSERT_EQ(plain.status, 200);
    const std::string& served = plain.body;
    // The checks below tie the served body to its known source, so a broken plain GET cannot make
    // the range checks compare against the wrong bytes.
    if (kind.path == "/files/empty.txt") {
      ASSERT_TRUE(served.empty());
    }
    if (kind.path == "/files/tech-101.jpg") {
      ASSERT_TRUE(served == TempFolder::read((demoDataDir() / "files/tech-101.jpg").string()));
    }
    // The uploaded file is recognised by its path prefix. Its body must be the exact 150,000 bytes
    // sent.
    if (kind.path.rfind("/files/attachment", 0) == 0) {
      ASSERT_TRUE(served == uploaded);
    }
    for (const auto& c : cases) {
      // The header is built from this kind's own size, so the same case tests a different offset
      // for each kind.
      const std::string range = c.range(served.size());
      SCOPED_TRACE(std::string(c.what) + ": " + range);
      // The Range line is passed with its CRLF as an extra raw header of the request.
      expectReply(rawGet(server_->port(), kind.path, "Range: " + range + "\r\n"), c.expected(served.size()), served,
                  plain.header("content-type"));
    }
  }
  // The server is still there.
  EXPECT_EQ(rawGet(server_->port(), "/").status, 200);
}

// Only a successful GET is served in parts; an If-Range, whose validator this server never
// hands out, gets the whole body.
TEST_F(Ranges, PartsAreServedOfASuccessfulGetOnly) {
  // One header line with its CRLF, reused by each request below.
  const std::string range = "Range: bytes=0-9\r\n";
  EXPECT_EQ(rawGet(server_->port(), "/files/tech-101.jpg", range).status, 206);
  // The same range with an If-Range entity tag is answered with the whole body.
  EXPECT_EQ(rawGet(server_->port(), "/files/tech-101.jpg", range + "If-Range: \"v1\"\r\n").status, 200);
  // A missing file is a 404 and must not name a range.
  RawReply missing = rawGet(server_->port(), "/files/none.jpg", range);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.header("content-range"), "");
  const std::string body = "tech_id=101";
  // A POST carrying a Range header is still answered normally, as JSON with status OK.
  // "Connection: close" ends the exchange after one reply.
  RawReply posted = parseRawReply(
      exchangeRaw(server_->port(), "POST /api/tavu/dashboardorders HTTP/1.1\r\nHost: 127.0.0.1\r\n" + range +
                                       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body));
  EXPECT_EQ(posted.status, 200);
  EXPECT_EQ(json::parse(posted.body, nullptr, false)["status"], "OK");

  // Nor is one that cannot be read: the POST is answered as if it had none, its body read whole
  // (here a request, never answered as one).
  const std::string smuggled = "GET /labserver/journal HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  // The body is the text of a GET request, and Content-Length covers it exactly. The Range header
  // "bytes=9-3" has its end before its start.
  std::string received = exchangeRaw(server_->port(),
                                     "POST /api/tavu/dashboardorders HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                     "Range: bytes=9-3\r\nContent-Length: " +
                                         std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
                                     /*hangUp=*/true);
  EXPECT_EQ(parseRawReply(received).status, 200);
  // The endpoint answers this POST with status FAIL.
  EXPECT_EQ(json::parse(parseRawReply(received).body, nullptr, false)["status"], "FAIL");
  // Searching from offset 1 skips the reply's own status line. Finding no second "HTTP/1.1" shows
  // that the body text was never answered as a separate request.
  EXPECT_EQ(received.find("HTTP/1.1", 1), std::string::npos) << received;
}

}  // namespace
}  // namespace labserver::testing
