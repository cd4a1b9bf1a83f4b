// "Print" over the real network and a raw port: the label the stand-in server made reaches the
// printer simulator byte for byte.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "PrinterSimulator.h"
#include "RawPortPrinter.h"
#include "e2e/ClientVisit.h"
#include "kit/ui/AlertController.h"
#include "net/JsonValue.h"
#include "support/TempFolder.h"

using namespace e2e;

namespace {

// The file is read whole in binary mode so that the label compares byte for byte; a file that
// cannot be opened reads as an empty string.
std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ClientVisitEndToEnd, PrintSendsTheServersLabelToThePrinterOverItsRawPort) {
  TempFolder labels("corvane-e2e-labels");
  printersim::PrinterSimulator printer(0, labels.path());
  // The simulator is created with port 0, and the port it reports is read back rather than fixed.
  auto address = shell::PrinterAddress::parse("tcp://127.0.0.1:" + std::to_string(printer.port()));
  ASSERT_TRUE(address);
  // The returned handle is kept in a local so that the installed printer lasts for the whole test.
  auto attached = shell::RawPortPrinter::install(*address, std::chrono::hours(1));

  auto& client = openStop(kStopName);
  std::string patient;
  std::string patientId;
  std::string clientId;
  // This takes the first row whose status is "4" or "5", which the assertion below names as
  // arrived or collected, and reads its patient and client ids as text, empty when they are
  // absent.
  for (const auto& row : client.ClientDataArray) {
    const std::string status = row.value("status", "");
    if (status == "4" || status == "5") {
      patient = row.value("patient_name", "");
      patientId = JsonValue(&row)["patient_id"].text().value_or("");
      clientId = JsonValue(&row)["client_id"].text().value_or("");
      break;
    }
  }
  ASSERT_FALSE(patient.empty()) << "the stop has a patient who has arrived or been collected";
  tapAction(client, patient, "Print");
  ASSERT_TRUE(waitFor([&] { return app().alertSeen().has_value(); }, "the download's alert"));
  ASSERT_EQ(app().alertSeen()->title, "File Download");
  app().tapAlertAction("Print");
  // Exactly one label must arrive, so a second print of the same patient would keep this wait from
  // succeeding.
  ASSERT_TRUE(waitFor([&] { return printer.labels().size() == 1; }, "the label at the printer"));

  // The label the server makes for that patient, fetched beside the application.
  auto reply = askServer("patientzplfile",
                         {{"tech_id", technicians.front().id}, {"client_id", clientId}, {"patient_id", patientId}});
  const std::string link = reply.value("link", "");
  // The download path starts at "/files/"; a link without it makes substr throw std::out_of_range,
  // which fails the test.
  const auto path = link.substr(link.find("/files/"));
  auto label = fetchFromServer(path);
  ASSERT_TRUE(label);
  EXPECT_FALSE(label->empty());
  // The simulator's saved file must equal the label the server serves for that patient.
  EXPECT_EQ(contentsOf(printer.labels().front()), *label);
  EXPECT_FALSE(app().consoleContains("Error executing data writing"));
}

}  // namespace
