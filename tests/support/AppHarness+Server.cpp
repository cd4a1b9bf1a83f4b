/*
 * Lets a test act as the server on the recorded network. AppHarness finds pending transfers in its
 * recording session or uploader and wraps each one in a RequestSeen or UploadSeen. Each wrapper
 * holds a pointer back to the harness and answers, fails or advances its transfer, then settles
 * the main queue so the app's reaction has run before the test looks. Endpoints are compared as
 * the URL with the base URL prefix and any query string removed. The request last taken by
 * nextRequest or nextDownload is kept in current_, and the harness-level reply, replyRaw and
 * failTransport act on it.
 */
#include <sstream>

#include "support/AppHarness.h"

#include "kit/ui/Application.h"

namespace testsupport {

namespace {

// Cuts at the first '?', so "jobs?page=2" becomes "jobs"; a tail with no '?' comes back whole.
std::string stripQuery(const std::string& tail) {
  auto q = tail.find('?');
  return q == std::string::npos ? tail : tail.substr(0, q);
}

}  // namespace

std::string AppHarness::endpointOf(const std::string& url) const {
  const std::string& base = baseURL_;
  if (url.rfind(base, 0) != 0) return url;
  return url.substr(base.size());
}

// ---- RequestSeen

std::string RequestSeen::endpoint() const { return app_ ? stripQuery(app_->endpointOf(url())) : ""; }

// Keeps the order of fields() and any repeated keys.
std::vector<std::string> RequestSeen::fieldNames() const {
  std::vector<std::string> names;
  for (const auto& [key, value] : fields()) names.push_back(key);
  return names;
}

// When a key repeats, the first value wins.
std::optional<std::string> RequestSeen::field(const std::string& key) const {
  for (const auto& [k, value] : fields()) {
    if (k == key) return value;
  }
  return std::nullopt;
}

void RequestSeen::reply(const nlohmann::json& body, int statusCode) const { replyRaw(body.dump(), statusCode); }

// A default-constructed RequestSeen has no app_ and does nothing. respond returns false once the
// id is no longer pending; that is reported, but the queue is still settled.
void RequestSeen::replyRaw(const std::string& body, int statusCode) const {
  if (!app_) return;
  if (!app_->session_->respond(id(), body, statusCode, {{"Content-Type", "application/json"}})) {
    ADD_FAILURE() << "the request to " << url() << " was already answered or timed out";
  }
  app_->settle();
}

// Like replyRaw, but sent as octet-stream, with how passed through to the recording session.
void RequestSeen::replyDownload(const std::string& body, kit::RecordedDownloadReply how, int statusCode) const {
  if (!app_) return;
  if (!app_->session_->respond(id(), body, statusCode, {{"Content-Type", "application/octet-stream"}}, how)) {
    ADD_FAILURE() << "the download of " << url() << " was already answered or timed out";
  }
  app_->settle();
}

// The transport error always carries the same description; only its kind varies.
void RequestSeen::failTransport(kit::URLError::Kind kind) const {
  if (!app_) return;
  if (!app_->session_->fail(id(), kit::URLError{kind, "The network connection was lost."})) {
    ADD_FAILURE() << "the request to " << url() << " was already answered or timed out";
  }
  app_->settle();
}

// ---- UploadSeen

std::string UploadSeen::endpoint() const { return app_ ? stripQuery(app_->endpointOf(url())) : ""; }

std::vector<std::string> UploadSeen::partNames() const {
  std::vector<std::string> names;
  for (const auto& part : parts()) names.push_back(part.name);
  return names;
}

std::optional<kit::MultipartFormData::Part> UploadSeen::part(const std::string& name) const {
  for (const auto& p : parts()) {
    if (p.name == name) return p;
  }
  return std::nullopt;
}

// The fraction goes to the uploader unchanged; it is refused once the upload has been answered or
// failed.
void UploadSeen::progress(double fraction) const {
  if (!app_) return;
  if (!app_->uploader_->reportProgress(id(), fraction)) ADD_FAILURE() << "the upload is already over";
  app_->settle();
}

void UploadSeen::reply(const nlohmann::json& body) const { replyRaw(body.dump()); }

void UploadSeen::replyRaw(const std::string& body) const {
  if (!app_) return;
  if (!app_->uploader_->respond(id(), body)) ADD_FAILURE() << "the upload to " << url() << " is already over";
  app_->settle();
}

void UploadSeen::failTransport(kit::URLError::Kind kind) const {
  if (!app_) return;
  if (!app_->uploader_->fail(id(), kit::URLError{kind, "The network connection was lost."})) {
    ADD_FAILURE() << "the upload to " << url() << " is already over";
  }
  app_->settle();
}

// Fails the upload before it is sent, with the caller's description instead of a transport error.
void UploadSeen::failEncoding(const std::string& description) const {
  if (!app_) return;
  if (!app_->uploader_->failEncoding(id(), description)) ADD_FAILURE() << "the upload is already over";
  app_->settle();
}

// ---- The server side of the harness

RequestSeen AppHarness::nextRequest(const std::string& endpoint) {
  // Settling first lets requests the app posts in reaction to earlier steps reach the session.
  // Downloads are skipped, and the first pending request in session order with a matching endpoint
  // is taken.
  requireRecordedNetwork("nextRequest()");
  settle();
  std::string wanted = stripQuery(endpoint);
  for (size_t id : session_->pending()) {
    auto recorded = session_->request(id);
    if (!recorded || recorded->isDownload) continue;
    RequestSeen seen(this, *recorded);
    if (seen.endpoint() == wanted) {
      current_ = seen;
      return seen;
    }
  }
  std::ostringstream sent;
  // Lists every recorded request, answered ones and downloads included, unless
  // forgetWhatWasAnswered cleared them.
  for (const auto& r : requests()) sent << " " << r.endpoint();
  ADD_FAILURE() << "no request to \"" << endpoint << "\" is waiting for an answer; requests sent so far:"
                << (sent.str().empty() ? std::string(" none") : sent.str());
  // Clearing current_ makes a later reply() report a failure rather than answer an earlier
  // request.
  current_ = RequestSeen();
  return current_;
}

// Takes the first pending download whatever its URL, since downloads are not matched by endpoint.
RequestSeen AppHarness::nextDownload() {
  requireRecordedNetwork("nextDownload()");
  settle();
  for (size_t id : session_->pending()) {
    auto recorded = session_->request(id);
    if (recorded && recorded->isDownload) {
      current_ = RequestSeen(this, *recorded);
      return current_;
    }
  }
  ADD_FAILURE() << "no download is waiting for an answer";
  current_ = RequestSeen();
  return current_;
}

std::vector<RequestSeen> AppHarness::requests() const {
  requireRecordedNetwork("requests()");
  std::vector<RequestSeen> all;
  // The const_cast is needed because each RequestSeen keeps a mutable harness pointer through
  // which it can answer.
  for (auto& recorded : session_->requests()) all.emplace_back(const_cast<AppHarness*>(this), recorded);
  return all;
}

// The recorded-network check happens inside requests(); downloads are left out even when their
// endpoint matches.
std::vector<RequestSeen> AppHarness::requests(const std::string& endpoint) const {
  std::vector<RequestSeen> matching;
  std::string wanted = stripQuery(endpoint);
  for (auto& r : requests()) {
    if (!r.isDownload() && r.endpoint() == wanted) matching.push_back(r);
  }
  return matching;
}

// Counts plain requests, downloads and uploads together.
size_t AppHarness::unansweredRequestCount() const {
  requireRecordedNetwork("unansweredRequestCount()");
  return session_->pending().size() + uploader_->pending().size();
}

// Drops answered records so later lookups and failure listings see only later traffic; console,
// geocoder history, opened URLs and toasts are cleared with them.
void AppHarness::forgetWhatWasAnswered() {
  requireRecordedNetwork("forgetWhatWasAnswered()");
  session_->forgetAnswered();
  uploader_->forgetAnswered();
  console_->clear();
  geocoder_->forgetHistory();
  kit::Application::shared().forgetOpenedURLs();
  toasts_.clear();
  // Releases the capacity as well as the elements.
  toasts_.shrink_to_fit();
  current_ = RequestSeen();
}

// Acts only on the request taken by nextRequest or nextDownload; nextUpload does not set current_.
void AppHarness::reply(const nlohmann::json& body, int statusCode) {
  if (!current_.valid()) {
    ADD_FAILURE() << "reply() with no request taken by nextRequest()";
    return;
  }
  current_.reply(body, statusCode);
}

void AppHarness::replyRaw(const std::string& body, int statusCode) {
  if (!current_.valid()) {
    ADD_FAILURE() << "replyRaw() with no request taken by nextRequest()";
    return;
  }
  current_.replyRaw(body, statusCode);
}

void AppHarness::failTransport(kit::URLError::Kind kind) {
  if (!current_.valid()) {
    ADD_FAILURE() << "failTransport() with no request taken by nextRequest()";
    return;
  }
  current_.failTransport(kind);
}

// Unlike nextRequest, this leaves current_ untouched, so harness-level reply() never answers an
// upload.
UploadSeen AppHarness::nextUpload(const std::string& endpoint) {
  requireRecordedNetwork("nextUpload()");
  settle();
  std::string wanted = stripQuery(endpoint);
  for (size_t id : uploader_->pending()) {
    auto recorded = uploader_->recorded(id);
    if (!recorded) continue;
    UploadSeen seen(this, *recorded);
    if (seen.endpoint() == wanted) return seen;
  }
  ADD_FAILURE() << "no upload to \"" << endpoint << "\" is waiting for an answer";
  return UploadSeen();
}

std::vector<UploadSeen> AppHarness::uploads() const {
  requireRecordedNetwork("uploads()");
  std::vector<UploadSeen> all;
  for (auto& recorded : uploader_->uploads()) all.emplace_back(const_cast<AppHarness*>(this), recorded);
  return all;
}

void AppHarness::checkNothingUnanswered() {
  // A real server answers by itself; what is still in flight at the end is abandoned.
  if (allowUnanswered_ || network_ == Network::real) return;
  // Reports each pending request on its own line. A request whose record is gone prints "?" in
  // place of its URL.
  for (size_t id : session_->pending()) {
    auto recorded = session_->request(id);
    ADD_FAILURE() << "the test ended with a request unanswered: " << (recorded ? recorded->request.url : "?")
                  << " (answer it, or call allowUnansweredRequests())";
  }
  for (size_t id : uploader_->pending()) {
    auto recorded = uploader_->recorded(id);
    ADD_FAILURE() << "the test ended with an upload unanswered: " << (recorded ? recorded->request.url : "?")
                  << " (answer it, or call allowUnansweredRequests())";
  }
}

}  // namespace testsupport
