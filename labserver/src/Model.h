#pragma once

// The laboratory's records as the stand-in server keeps them in memory: technicians and their
// day's route of client stops, the patients and orders at each stop, the reference lists and
// the message threads. Loaded from the demo data, then changed by the technician's requests.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace labserver {

// A place with a postal address and coordinates; every place of the demo data is also an
// entry of the geocoding address book.
struct Place {
  std::string name;
  std::string street;  // house number and street
  std::string city;
  std::string state;
  std::string stateCode;
  std::string zip;
  std::string country;
  std::string countryCode;
  double lat = 0;
  double lng = 0;

  // "1450 Maple Grove Rd, Columbus, OH 43221"
  std::string shortAddress() const;
  // The short address followed by the country.
  std::string formattedAddress() const;
};

// The one status code of a client visit and of an order, sent as one digit.
namespace status {
inline constexpr const char* kPending = "0";
inline constexpr const char* kRejected = "1";
inline constexpr const char* kAccepted = "2";
inline constexpr const char* kEnRoute = "3";
inline constexpr const char* kArrived = "4";
inline constexpr const char* kCollected = "5";
}  // namespace status

// The words the server shows for a status digit.
std::string statusName(const std::string& status);

struct Note {
  std::string date;
  std::string message;
};

struct LabTest {
  std::string code;
  std::string name;
};

// What one technician's request recorded about an order (its collection, its drop-off at a
// laboratory, a missed draw): the endpoint and the values it sent that the server keeps. The
// same endpoint sent again by the same technician for the order is compared with it: the same
// values are already recorded, others correct the record.
struct Recorded {
  std::string endpoint;
  std::string techId;
  std::map<std::string, std::string> values;
  std::string scope;               // how the request named its orders, when that decides its repeats
  std::vector<std::string> files;  // the photos it kept, by file id
  int64_t request = 0;             // the orders one request recorded share it; later requests' are higher
};

struct Order {
  int64_t id = 0;
  std::string code;
  std::string status = status::kPending;
  std::vector<LabTest> tests;
  std::string urgency;
  std::string serviceName;
  std::string fasting;
  std::string notes;
  std::string laboratory;
  std::string warning;
  std::string drawtime;
  std::string serviceDate;
  int drawtimepicture = 0;
  int warningstatus = 0;
  std::map<std::string, Note> progress;  // by progress-note key, e.g. "Accepted_Notes"
  bool delivered = false;
  bool atServiceHub = false;
  std::optional<Recorded> collection;  // by whichever endpoint collected it, in this run
  std::optional<Recorded> delivery;
  std::optional<Recorded> missedDraw;

  bool isOpen() const { return status != status::kCollected && status != status::kRejected; }
  std::string testCodes() const;  // "CBC,BMP"
};

struct Patient {
  int64_t id = 0;
  std::string firstName;
  std::string middleName;
  std::string lastName;
  std::string dob;
  std::string gender;
  std::string ssn;
  std::string room;
  std::string phone;
  int orderType = 1;  // 1: orders marked collected as a whole; 2: collection recorded per visit
  std::vector<Order> orders;

  std::string name() const;
  // The status of the patient's row: rejected when every order is, collected when every
  // order is closed and one was collected, otherwise the earliest status of an open order.
  std::string rowStatus() const;
};

struct ClientStop {
  std::string id;  // decimal digits, sent and read as text
  std::string techId;
  std::string name;
  std::string phone;
  std::string type;
  int typeStatus = 0;
  Place place;
  std::string distance;
  std::string status = status::kPending;
  int64_t visitId = 0;
  int drawtimepicture = 0;
  int warningstatus = 0;
  int clienttransfer = 0;
  std::string servicehubName;
  std::vector<Patient> patients;

  int totalOrders() const;
  int collectedOrders() const;
  int patientsWithOrders() const;
  std::string orderIds() const;  // "10001,10002"
};

struct PositionReport {
  std::string time;
  std::string latitude;
  std::string longitude;
};

struct Technician {
  std::string id;  // decimal digits
  std::string email;
  std::string password;
  std::string firstName;
  std::string lastName;
  std::string phone;
  std::string imageFileId;
  std::string deviceId;
  std::string playerId;
  std::string shift = "0";  // "0" off, "1" on, "2" location private
  std::vector<PositionReport> positions;

  std::string name() const { return firstName + " " + lastName; }
};

struct Admin {
  int64_t id = 0;
  std::string name;
};

struct ServiceHub {
  int64_t id = 0;
  std::string name;
  Place place;
};

struct Laboratory {
  int64_t id = 0;
  std::string name;
  Place place;
};

struct SupplyHub {
  std::string name;
  Place place;
};

struct Tube {
  int64_t id = 0;
  std::string name;
};

struct RejectReason {
  int64_t id = 0;
  std::string reason;
};

struct MessageRecord {
  int64_t senderId = 0;
  std::string senderName;
  std::string receiverId;
  std::string receiverName;
  std::string body;  // HTML
  std::string datetime;
  std::string fileId;  // "" when the message has no attachment
  std::string fileName;
};

// A general thread with the office, or a conversation about one order.
struct Thread {
  std::string id;
  std::string techId;
  std::string subject;
  std::optional<int64_t> orderId;
  std::vector<MessageRecord> records;
};

// A file served at /files/<id>. Its bytes are shared by every copy and every reply that sends
// them, never copied per request; an upload's bytes live instead in a file of the server's
// private temporary folder (`path`), read as they are sent.
struct StoredFile {
  StoredFile() = default;
  StoredFile(std::string name, std::string type, std::string data)
      : fileName(std::move(name)),
        contentType(std::move(type)),
        bytes(std::make_shared<const std::string>(std::move(data))),
        size(bytes->size()) {}

  std::string fileName;
  std::string contentType;
  std::shared_ptr<const std::string> bytes;  // null when the file is on disk
  std::filesystem::path path;
  size_t size = 0;
};

struct LabData {
  std::vector<Technician> technicians;
  std::vector<ClientStop> stops;
  std::vector<Admin> admins;
  std::vector<ServiceHub> serviceHubs;
  std::vector<Laboratory> laboratories;
  std::vector<SupplyHub> supplyHubs;
  std::vector<Tube> tubes;
  std::vector<RejectReason> rejectReasons;
  std::vector<Thread> threads;
  // Technicians whose message records carry their ids (message_id, conversation_id,
  // receiver_id) as JSON numbers instead of texts, as some office servers send them.
  std::set<std::string> numericMessageIds;
  std::map<std::string, StoredFile> files;  // served at /files/<id>
};

}  // namespace labserver
