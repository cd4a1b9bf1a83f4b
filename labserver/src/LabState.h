#pragma once

// The laboratory's state for one run of the server and every endpoint of the API under
// /api/tavu/. Thread-safe: the HTTP server calls handle() from its worker threads. An endpoint
// that changes something runs alone, so a technician's changes apply one at a time and in
// order; endpoints that only read (the dashboard, the lists) run side by side between changes.

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "Model.h"
#include "UploadFolder.h"

namespace labserver {

class Args;

class LabState {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // Uploads are kept in a folder of their own under `tempDir` (empty: the system's).
  LabState(LabData data, Clock clock, std::filesystem::path tempDir = {});
  LabState(const LabState&) = delete;
  LabState& operator=(const LabState&) = delete;

  // Where the server can be reached, for the links it hands out ("http://127.0.0.1:8080").
  void setBaseUrl(std::string baseUrl);

  // Runs one endpoint. Unknown endpoints, missing fields and refused changes come back as
  // replies whose status is not "OK"; nothing here throws.
  ApiReply handle(const ApiRequest& request);

  // A file served at /files/<id>: pictures, attachments, uploads and label files.
  std::optional<StoredFile> file(const std::string& id) const;

  // The private folder this run's uploads are kept in; empty before the first upload.
  std::filesystem::path uploadFolder() const { return uploads_.path(); }
  // Where uploads are written as they arrive, before an endpoint keeps them.
  UploadFolder& uploads() { return uploads_; }

  // Every place of the demo data (stops, hubs, laboratories), for geocoding and directions.
  std::vector<Place> addressBook() const;

  // What technicians changed during this run, oldest first.
  Json journal() const;

  static bool isEndpoint(const std::string& name);

  // The most a technician's messages take as a message list ("fetchmessages",
  // "fetchorderconversation") writes them, the list's own bytes included, and the most the
  // messages of all technicians take so: a message past either is refused, and not stored. The
  // application takes message lists of up to 64 MB.
  static constexpr size_t kMessageBytesPerTechnician = 16 * 1024 * 1024;
  static constexpr size_t kMessageBytesInAll = 32 * 1024 * 1024;

 private:
  using Handler = Json (LabState::*)(const Args&);

  // Each area lists its endpoints, one line each, beside their handlers in its own file.
  // `readsOnly` marks an endpoint that changes nothing: it may run beside other readers.
  struct Endpoint {
    const char* name;
    Handler handler;
    bool readsOnly = false;
  };
  static constexpr bool kReadsOnly = true;
  static const std::map<std::string, const Endpoint*>& endpoints();
  static const std::vector<Endpoint>& dashboardEndpoints();   // LabStateDashboard.cpp
  static const std::vector<Endpoint>& clientEndpoints();      // LabStateClient.cpp
  static const std::vector<Endpoint>& collectionEndpoints();  // LabStateCollection.cpp
  static const std::vector<Endpoint>& messagingEndpoints();   // LabStateMessaging.cpp

  // Session and dashboard.
  Json checklogin(const Args& args);
  Json dashboardorders(const Args& args);
  Json startshift(const Args& args);
  Json track_location(const Args& args);
  Json servicehub(const Args& args);
  Json availabletechnicianlist(const Args& args);
  Json transferclients(const Args& args);
  Json atservicehubupdate(const Args& args);
  Json dashboardacceptedallroute(const Args& args);
  Json dashboardrejectedallroute(const Args& args);
  Json dashboardclientorderstatus(const Args& args);
  Json dashboardclientrejected(const Args& args);
  Json reject_reasons(const Args& args);
  Json Endshift(const Args& args);

  // Client visit, orders and labels.
  Json patientslist(const Args& args);
  Json patientsorderrecords(const Args& args);
  Json order_records_details(const Args& args);
  Json collectedstatus(const Args& args);
  Json patientordercollected(const Args& args);
  Json orderrejected(const Args& args);
  Json patientorderrejected(const Args& args);
  Json patientzplfile(const Args& args);
  Json zplfile(const Args& args);
  Json singlezplfile(const Args& args);

  // Collection, drop-off and the route map.
  Json getpatientsdata(const Args& args);
  Json collectnewpatientsdata(const Args& args);
  Json misseddraworders(const Args& args);
  Json addpatientdata(const Args& args);
  Json batchcollectdata(const Args& args);
  Json laboratorieslist(const Args& args);
  Json delivertolab(const Args& args);
  Json Allcollectedorder(const Args& args);
  Json maproute(const Args& args);
  Json supplyhub(const Args& args);

  // Messaging.
  Json fetchmessages(const Args& args);
  Json fetchorderconversation(const Args& args);
  Json adminlist(const Args& args);
  Json storemessage(const Args& args);
  Json storeorderconversation(const Args& args);
  Json storeMessage(const Args& args, bool perOrder);
  // The threads of a technician's message list: the general ones, or those about one order.
  Json messageList(const std::string& techId, std::optional<int64_t> orderId) const;
  Json messageJson(const Thread& thread, const MessageRecord& record) const;
  // The bytes a message takes in a message list as the server writes it.
  size_t messageBytes(const Thread& thread, const MessageRecord& record) const;
  void countMessageBytes();  // messageBytes_ and allMessageBytes_ from the threads

  // Look-ups that answer a refusal (a thrown Failure) when the thing is not there.
  struct OrderRef {
    ClientStop* stop;
    Patient* patient;
    Order* order;
  };
  Technician& technician(const Args& args);  // the required, known tech_id
  Technician* findTechnician(const std::string& id);
  ClientStop& stopOnRoute(const Technician& tech, const std::string& clientId);
  ClientStop* findStop(const std::string& clientId);
  Patient& patientAt(ClientStop& stop, const std::string& patientId);
  OrderRef orderOnRoute(const Technician& tech, const std::string& orderId);
  std::optional<OrderRef> findOrder(const std::string& orderId);  // on anyone's day
  std::vector<OrderRef> ordersOnRoute(const Technician& tech, const std::string& orderIds);

  // Status changes. An order moves with its stop while it is open; a stop whose orders are
  // all closed becomes collected (or rejected when none was collected).
  void moveOpenOrders(ClientStop& stop, const std::string& newStatus, const std::string& noteKey,
                      const std::string& note);
  void collectOrder(Order& order, const std::string& note);
  void rejectOrder(Order& order, const std::string& note);
  void settleStop(ClientStop& stop);
  // Puts orders (each with a copy of its patient) on `to`'s day at the client of `from`: the
  // stop they already have there, or a new pending one.
  void handOverOrders(const ClientStop& from, const Technician& to, std::vector<std::pair<Patient, Order>> handed);

  // Repeats. An endpoint that records an event of an order (its collection, its drop-off, a
  // missed draw) may be sent again for it: by the same technician with the same values it is
  // already recorded, with others it corrects the record; nothing is recorded twice.
  enum class Repeat { first, same, corrected };
  // The orders one request acts on, by how it stands to what each holds.
  struct Outcome {
    std::vector<OrderRef> first;
    std::vector<OrderRef> same;
    std::vector<OrderRef> corrected;

    void add(const OrderRef& ref, Repeat repeat);
    bool repeated() const { return !same.empty() || !corrected.empty(); }
    // The first-time reply's message unless a record was corrected, or only repeated.
    std::string message(std::string firstTime, std::string already, std::string correctedRecord) const;
    static Json ids(const std::vector<OrderRef>& refs);
  };
  // What this request records: its endpoint, technician, the trimmed values of `fields`, and a
  // request number of its own.
  Recorded recorded(const Args& args, std::initializer_list<const char*> fields);
  // How `sent` stands to what an order holds: nothing when it holds no record of the same
  // endpoint and technician.
  static std::optional<Repeat> repeatOf(const std::optional<Recorded>& held, const Recorded& sent);
  // A request's photos as a value to compare, to tell the same photos sent again: each one's
  // part and file name, size and a digest of its bytes.
  static std::string photosValue(const std::vector<const FilePart*>& photos);
  // The photos a request records: those kept before (`held`) when it sent the same, else its
  // own, kept now; their file ids.
  std::vector<std::string> keepPhotos(const std::vector<const FilePart*>& photos, const std::vector<std::string>* held);

  Json dashboardRow(const ClientStop& stop) const;
  Json okReply(const std::string& message) const;
  std::string now() const;    // yyyy-MM-dd HH:mm:ss, local time
  std::string today() const;  // yyyy-MM-dd
  std::string formatNow(const char* strftimePattern) const;
  std::string link(const std::string& fileId) const;
  // Keeps an uploaded file part under a generated id, shown as `shownName`; the id.
  std::string storeUpload(const std::string& prefix, const FilePart& part, std::string shownName);
  std::string nextFileId(const std::string& prefix) const;  // the id storeUpload gives next
  std::string storeLabel(const std::string& id, std::string zpl);
  void record(const std::string& what, const Args& args, Json details = Json::object());

  mutable std::shared_mutex mutex_;
  LabData data_;
  UploadFolder uploads_;
  Clock clock_;
  std::string baseUrl_;
  Json journal_ = Json::array();
  int64_t nextPatientId_ = 0;
  int64_t nextThreadId_ = 0;
  int64_t nextFileNumber_ = 1;
  int64_t nextRequest_ = 1;  // numbers the requests that record events of orders
  // What the messages take in the message lists, by technician (of their threads) and in all.
  std::map<std::string, size_t> messageBytes_;
  size_t allMessageBytes_ = 0;
};

}  // namespace labserver
