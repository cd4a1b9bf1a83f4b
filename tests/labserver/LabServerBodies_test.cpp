// Bodies: whatever the path, the method and the way a body is framed, no request is ever read
// from inside another's body; a refused connection is drained of a bounded number of bytes; a
// large form is held once, decoded, and written to the log cut to a few kilobytes.

#include <poll.h>
#include <sys/socket.h>

#include <future>

#include "LabServerFixture.h"

namespace labserver::testing {
namespace {

using Bodies = LabServerTest;

const std::string kHidden = "GET /labserver/journal HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::string hex(size_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%zx", n);
  return text;
}

// Sends `first`, gives the server a moment to answer before the rest comes (as one that does not
// read the body, or reads only its start, would), then sends `rest` and says it sends no more;
// returns all the server sends until it closes the connection.
std::string exchangeInTwo(int port, const std::string& first, const std::string& rest) {
  const int fd = connectTo(port);
  if (fd < 0) return {};
  std::string received;
  if (::send(fd, first.data(), first.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(first.size())) {
    pollfd ready{fd, POLLIN, 0};
    ::poll(&ready, 1, 300);
    (void)!::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    received = receiveAll(fd, 10);
  }
  ::close(fd);
  return received;
}

// A body kind: its header lines and its bytes, each hiding a whole request where a server that
// lost track of the body's end would read the next one; and the status every request framed so
// is refused with before its body is read, whatever its method and path (0: served as usual).
struct BodyKind {
  const char* name;
  std::string headers;
  std::string body;
  int refused = 0;
};

std::vector<BodyKind> bodyKinds() {
  const std::string form = "tech_id=101&note=" + kHidden;
  const std::string multipart = "--b\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\n" + kHidden +
                                "\r\n--b\r\nContent-Disposition: form-data; name=\"tech_id\"\r\n\r\n101\r\n--b--\r\n";
  const std::string chunks = hex(form.size()) + "\r\n" + form + "\r\n0\r\n\r\n";
  const std::string length = std::to_string(kHidden.size());
  const std::string formType = "Content-Type: application/x-www-form-urlencoded\r\n";
  return {
      {"none", "", ""},
      {"urlencoded", formType + "Content-Length: " + std::to_string(form.size()) + "\r\n", form},
      {"multipart",
       "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " + std::to_string(multipart.size()) + "\r\n",
       multipart},
      {"a request as the body", "Content-Type: text/plain\r\nContent-Length: " + length + "\r\n", kHidden},
      {"blanks around the length", formType + "Content-Length: \t " + std::to_string(form.size()) + " \r\n", form},
      // Chunked bodies are refused before they are read, however their chunks are written.
      {"chunked", formType + "Transfer-Encoding: chunked\r\n", chunks, 411},
      {"chunk data followed by other than CRLF", formType + "Transfer-Encoding: chunked\r\n",
       "5\r\nhelloX\r\n" + kHidden, 411},
      {"a chunk size with a sign", formType + "Transfer-Encoding: chunked\r\n", "+2c\r\n" + kHidden, 411},
      {"a chunk size in C's hex", formType + "Transfer-Encoding: chunked\r\n", "0x2c\r\n" + kHidden, 411},
      {"a chunk size after a blank", formType + "Transfer-Encoding: chunked\r\n", " 2c\r\n" + kHidden, 411},
      {"a negative chunk size", formType + "Transfer-Encoding: chunked\r\n", "-2c\r\n" + kHidden, 411},
      {"chunked in capitals", formType + "Transfer-Encoding: CHUNKED\r\n", chunks, 411},
      // Framings another server on the way, or a lenient one, could read otherwise: each is
      // refused before anything of the body is read.
      {"two lengths", "Content-Length: 0\r\nContent-Length: " + length + "\r\n", kHidden, 400},
      {"two equal lengths", "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n", kHidden, 400},
      {"a list of lengths", "Content-Length: " + length + ", " + length + "\r\n", kHidden, 400},
      {"a length with a sign", "Content-Length: +" + length + "\r\n", kHidden, 400},
      {"a length in hex", "Content-Length: 0x" + hex(kHidden.size()) + "\r\n", kHidden, 400},
      {"a length percent-encoded", "Content-Length: %3" + length.substr(0, 1) + length.substr(1) + "\r\n", kHidden,
       400},
      {"a blank before the colon", "Content-Length : " + length + "\r\n", kHidden, 400},
      {"a tab before the colon", "Content-Length\t: " + length + "\r\n", kHidden, 400},
      {"a length folded onto the next line", "Content-Length:\r\n " + length + "\r\n", kHidden, 400},
      {"a folded line after the length", "Content-Length: " + length + "\r\nX-Note: a\r\n\tb\r\n", kHidden, 400},
      {"a length line ended by a bare LF", "Content-Length: " + length + "\n", kHidden, 400},
      {"a line ended by a bare CR", "Content-Length: " + length + "\rX-Note: a\r\n", kHidden, 400},
      {"a length and chunks",
       "Content-Length: " + std::to_string(5 + kHidden.size()) + "\r\nTransfer-Encoding: chunked\r\n",
       "0\r\n\r\n" + kHidden, 400},
      {"another coding", "Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n" + kHidden, 400},
      {"chunked percent-encoded", "Transfer-Encoding: %63hunked\r\n", "0\r\n\r\n" + kHidden, 400},
      {"chunked twice", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n" + kHidden, 400},
      {"a coding with a blank before the colon", "Transfer-Encoding : chunked\r\n", "0\r\n\r\n" + kHidden, 400},
  };
}

TEST_F(Bodies, NoRequestIsEverReadFromInsideABody) {
  struct Path {
    const char* path;
    int get;        // a GET's status, with or without a body
    int post;       // a POST's, with a form
    int postOther;  // a POST's, with a body of another type
  };
  const Path paths[] = {
      {"/api/tavu/dashboardorders", 405, 200, 415},
      {"/api/tavu/storemessage", 405, 200, 415},
      {"/api/tavu/nosuchendpoint", 405, 404, 415},
      {"/nowhere", 404, 404, 404},
      {"/", 200, 404, 404},
      {"/maps/api/directions/json", 400, 400, 400},
  };
  const char* methods[] = {"GET", "POST", "PUT"};
  const std::vector<BodyKind> kinds = bodyKinds();
  // Every case on a connection of its own, all at once: each waits a moment mid-body.
  std::vector<std::future<std::string>> exchanges;
  for (const Path& path : paths) {
    for (const char* method : methods) {
      for (const BodyKind& kind : kinds) {
        const std::string request = std::string(method) + " " + path.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                    kind.headers + "\r\n" + kind.body;
        const size_t hidden = request.rfind(kHidden);
        const size_t cut = hidden == std::string::npos ? request.size() : hidden;
        exchanges.push_back(std::async(std::launch::async, exchangeInTwo, server_->port(), request.substr(0, cut),
                                       request.substr(cut)));
      }
    }
  }
  auto next = exchanges.begin();
  for (const Path& path : paths) {
    for (const char* method : methods) {
      for (const BodyKind& kind : kinds) {
        SCOPED_TRACE(std::string(method) + " " + path.path + " with " + kind.name);
        const std::string received = (next++)->get();
        int expected = std::string(method) == "GET" ? path.get : path.post;
        if (kind.refused != 0) {
          expected = kind.refused;
        } else if (std::string(method) == "PUT") {
          expected = 405;
        } else if (std::string(method) == "POST" && std::string(kind.name) == "a request as the body") {
          expected = path.postOther;
        }
        const RawReply reply = parseRawReply(received);
        EXPECT_EQ(reply.status, expected) << received;
        EXPECT_TRUE(json::parse(reply.body, nullptr, false).is_object()) << received;
        EXPECT_EQ(repliesIn(received), 1u) << received;
        if (kind.refused != 0) {
          EXPECT_EQ(reply.header("connection"), "close");
        }
      }
    }
  }
  for (const json& line : logLines()) EXPECT_NE(line["path"], "/labserver/journal") << line.dump();
}

// Each bound of a head just under, at and just over it: a head within them all is served, one
// past any is refused (414 for the request line, 431 for the rest) and the connection closes;
// the request the body hides is never answered either way.
TEST_F(Bodies, EveryBoundOfAHeadHoldsAtItsEdge) {
  const HeadLimits limits;
  const std::string length = "Content-Length: " + std::to_string(kHidden.size()) + "\r\n";
  const auto pad = [](size_t bytes) { return "X-Pad: " + std::string(bytes - 7, 'p') + "\r\n"; };
  // A GET / whose request line is `line` bytes long (its CRLF not counted).
  const auto withRequestLine = [&](size_t line) {
    return "GET /?p=" + std::string(line - 17, 'q') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + length + "\r\n";
  };
  // ... with one header line of `line` bytes.
  const auto withHeaderLine = [&](size_t line) {
    return "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + length + pad(line) + "\r\n";
  };
  // ... with `lines` header lines.
  const auto withHeaderLines = [&](size_t lines) {
    std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + length;
    for (size_t i = 2; i < lines; ++i) head += "X-" + std::to_string(i) + ": v\r\n";
    return head + "\r\n";
  };
  // ... whose head is `bytes` long in all, its lines within their own bound.
  const auto withHead = [&](size_t bytes) {
    std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + length;
    while (head.size() + 2 < bytes) {
      const size_t left = bytes - 2 - head.size();
      head += pad(std::min<size_t>(left - 2, left - 2 > 8000 + 100 ? 8000 : left - 2));
    }
    return head + "\r\n";
  };
  struct Case {
    std::string what;
    std::string head;
    int status;
  };
  std::vector<Case> cases;
  for (int edge : {-1, 0, 1}) {
    const std::string at = edge < 0 ? " just under" : edge == 0 ? " at" : " just over";
    cases.push_back({"request line" + at, withRequestLine(limits.requestLine + edge), edge > 0 ? 414 : 200});
    cases.push_back({"header line" + at, withHeaderLine(limits.headerLine + edge), edge > 0 ? 431 : 200});
    cases.push_back({"header lines" + at, withHeaderLines(limits.headerLines + edge), edge > 0 ? 431 : 200});
    cases.push_back({"head" + at, withHead(limits.head + edge), edge > 0 ? 431 : 200});
  }
  std::vector<std::future<std::string>> exchanges;
  for (const Case& c : cases) {
    exchanges.push_back(std::async(std::launch::async, exchangeInTwo, server_->port(), c.head, kHidden));
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string received = exchanges[i].get();
    const RawReply reply = parseRawReply(received);
    EXPECT_EQ(reply.status, cases[i].status) << received.substr(0, 300);
    EXPECT_EQ(repliesIn(received), 1u);
    // A GET with a body leaves it unread: it closes as well.
    EXPECT_EQ(reply.header("connection"), "close");
  }
  for (const json& line : logLines()) EXPECT_NE(line["path"], "/labserver/journal") << line.dump();
}

// However many header lines come after the bound, none of them is held: the refusal comes as
// soon as the bound is passed, while the client still sends.
TEST_F(Bodies, AHeadPastItsBoundIsRefusedAsItArrives) {
  RawClient client(server_->port());
  ASSERT_TRUE(client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "X-Line: v\r\n";
  ASSERT_TRUE(client.send(lines));
  const RawReply reply = parseRawReply(client.receiveUntil("}"));
  EXPECT_EQ(reply.status, 431);
  EXPECT_EQ(reply.header("connection"), "close");
  EXPECT_EQ(logLines().back()["http_status"], 431);
  EXPECT_EQ(logLines().back()["path"], "/");
}

// A refused connection is drained so its client reads the refusal, but not of more than the
// bytes allowed: a client that keeps pushing is cut off long before it has pushed 64 MB.
TEST(Draining, ARefusedConnectionIsDrainedOfABoundedNumberOfBytes) {
  LabServerOptions options;
  options.dataDir = demoDataDir();
  options.connections.drainBytes = 1024 * 1024;
  std::string error;
  std::unique_ptr<LabServer> server = LabServer::create(options, error);
  ASSERT_NE(server, nullptr) << error;
  ASSERT_GT(server->start(0), 0);

  size_t pushed = 0;
  {
    RawClient client(server->port());
    ASSERT_GE(client.fd(), 0);
    timeval wait{10, 0};
    ::setsockopt(client.fd(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    ASSERT_TRUE(client.send("PUT /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000\r\n\r\n"));
    const std::string received = client.receiveUntil("}");
    EXPECT_EQ(parseRawReply(received).status, 405) << received;

    const std::string piece(64 * 1024, 'x');
    while (pushed < 64u * 1024 * 1024) {
      ssize_t n = ::send(client.fd(), piece.data(), piece.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      pushed += static_cast<size_t>(n);
    }
  }
  EXPECT_LT(pushed, 64u * 1024 * 1024);
}

// A form of a megabyte of control bytes, urlencoded or as a multipart text part: it is answered
// as usual, and its log line keeps 2 KB of the field with the field's full length.
TEST_F(Bodies, ALargeFieldIsLoggedCutWithItsLength) {
  const std::string large(1024 * 1024, '\x01');
  const std::string form = "tech_id=101&receiver_id=1&subject=s&message=" + large;
  std::string multipart;
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"tech_id", "101"}, {"receiver_id", "1"}, {"subject", "s"}, {"message", large}}) {
    multipart += "--b\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  }
  multipart += "--b--\r\n";
  const std::pair<std::string, std::string> bodies[] = {{"application/x-www-form-urlencoded", form},
                                                        {"multipart/form-data; boundary=b", multipart}};
  for (const auto& [type, body] : bodies) {
    SCOPED_TRACE(type);
    const size_t before = logText().size();
    ASSERT_EQ(parse(client_->Post("/api/tavu/storemessage", body, type.c_str()))["status"], "OK");
    const std::string text = logText();
    EXPECT_LT(text.size() - before, 16u * 1024);
    const json line = logLines().back();
    const json& message = line["fields"].back();
    EXPECT_EQ(message[0], "message");
    EXPECT_EQ(message[1], large.substr(0, 2048));
    EXPECT_EQ(message[2], json({{"value_bytes", large.size()}}));
    EXPECT_EQ(line["fields"][0], json::array({"tech_id", "101"}));
  }
}

// However many fields or files a request has, its line shows what fits in 8 KB of them and
// counts the rest.
TEST(RequestLogLines, AreBoundedHoweverManyFieldsARequestHas) {
  LogEntry entry;
  std::vector<FormField> fields(1000, FormField{"name", std::string(100, '\x01')});
  std::vector<FilePart> files(1000, FilePart{"image", std::string(5000, 'f'), "image/jpeg", 10, {}, nullptr});
  entry.keepFields(fields);
  entry.keepFiles(files);
  const Json line = RequestLog::toJson(entry, "t");
  EXPECT_LT(line.dump().size(), 100u * 1024);
  EXPECT_EQ(line["fields"].size() + line["left_out"]["fields"].get<size_t>(), 1000u);
  EXPECT_EQ(line["left_out"]["files"], 1000u);
  EXPECT_EQ(line["fields"][0], Json::array({"name", std::string(100, '\x01')}));
}

}  // namespace
}  // namespace labserver::testing
