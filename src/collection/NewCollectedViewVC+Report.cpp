// The missed-draw report: Update, the request and the result alert.

#include <algorithm>
#include <charconv>
#include <vector>

#include "collection/NewCollectedViewVC.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/NavigationController.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

// The locality of every missed draw, whatever the rows say.
constexpr const char* kReportedLocality = "missed draw";

}  // namespace

int64_t reportedPatientId(const std::string& patientId) {
  int64_t id = 0;
  const char* end = patientId.data() + patientId.size();
  auto [rest, error] = std::from_chars(patientId.data(), end, id);
  return (error == std::errc() && rest == end) ? id : 0;
}

std::string missedDrawPatientIds(const RowList& rows) {
  std::vector<int64_t> ids;
  for (const auto& row : rows) {
    const std::string text = textOf(row->patientId);
    if (text.empty()) continue;
    const int64_t id = reportedPatientId(text);
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  if (ids.empty()) return "0";
  std::string joined;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) joined += ',';
    joined += std::to_string(ids[i]);
  }
  return joined;
}

FormFields missedDrawFields(const MissedDrawReport& report) {
  return {{"tech_id", report.techId},
          {"client_id", report.clientId},
          {"orderids", std::to_string(report.orderId)},
          {"patient_ids", report.patientIds},
          {"draw_locality", kReportedLocality},
          {"newtechnicianid", std::to_string(report.newTechnicianId)},
          {"draw_date", report.drawDate},
          {"latitude", report.latitude},
          {"longitude", report.longitude}};
}

void NewCollectedViewVC::btnUpdateAction() {
  if (ten_patient_Array.empty() || textOf(ten_patient_Array.front()->patientId).empty()) return;
  // The patients of the rows on the screen: a removed row's patient is not reported, however
  // recently it was chosen.
  MissedDrawReport report{storedTechId(),    clientID,
                          orderID,           missedDrawPatientIds(ten_patient_Array),
                          technicianId,      txtFieldDate->text() + " " + txtFieldTime->text(),
                          appDelegate().Lat, appDelegate().Long};
  kit::MainQueue::main().async(
      [self = sharedAs<NewCollectedViewVC>(), report = std::move(report)] { self->requestMissedDrawOrders(report); });
}

void NewCollectedViewVC::requestMissedDrawOrders(const MissedDrawReport& report) {
  sendFormRequest(
      *this, "misseddraworders?", missedDrawFields(report),
      [self = sharedAs<NewCollectedViewVC>()](const ServerReply& reply) { self->showMissedDrawOrdersResult(reply); });
}

void NewCollectedViewVC::showMissedDrawOrdersResult(const ServerReply& reply) {
  if (!reply.message()) {
    printServerReply(reply);
    progressOverlay::stop();
    return;
  }
  if (!reply.isOK()) {
    // Refused: the message says why, and what was entered stays for another try.
    handleMessageOnlyReply(*this, reply, "Alert", "Ok");
    return;
  }
  handleMessageOnlyReply(*this, reply, "Alert", "Ok", [weak = weakSelf(*this)] {
    auto self = weak.lock();
    if (!self) return;
    auto navigation = self->navigationController();
    if (navigation && navigation->topViewController() == self) navigation->popViewController(true);
  });
}
