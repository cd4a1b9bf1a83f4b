// The missed-draw report: Update, the request and the result alert.

#include <algorithm>
#include <charconv>
#include <vector>

#include "collection/NewCollectedViewVC.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/NavigationController.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

// The locality of every missed draw, whatever the rows say.
constexpr const char* kReportedLocality = "missed draw";
constexpr const char* kMissedDrawEndpoint = "misseddraworders?";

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
  // The order missed is the record a report sets.
  return {naming("tech_id", report.techId),
          naming("client_id", report.clientId),
          naming("orderids", std::to_string(report.orderId)),
          {"patient_ids", report.patientIds},
          {"draw_locality", kReportedLocality},
          {"newtechnicianid", std::to_string(report.newTechnicianId)},
          report.drawDate,
          filledIn("latitude", report.latitude),
          filledIn("longitude", report.longitude)};
}

MissedDrawReport NewCollectedViewVC::reportNow() const {
  // The patients of the rows on the screen: a removed row's patient is not reported, however
  // recently it was chosen.
  return MissedDrawReport{storedTechId(),    clientID,
                          orderID,           missedDrawPatientIds(ten_patient_Array),
                          technicianId,      drawDateField("draw_date"),
                          appDelegate().Lat, appDelegate().Long};
}

RequestContent NewCollectedViewVC::heldReport(const NewCollectedViewVC& screen) {
  return RequestContent(kMissedDrawEndpoint).withFields(missedDrawFields(screen.reportNow()));
}

void NewCollectedViewVC::btnUpdateAction() {
  if (ten_patient_Array.empty() || textOf(ten_patient_Array.front()->patientId).empty()) return;
  kit::MainQueue::main().async(
      [self = sharedAs<NewCollectedViewVC>(), report = reportNow()] { self->requestMissedDrawOrders(report); });
}

void NewCollectedViewVC::requestMissedDrawOrders(const MissedDrawReport& report) {
  auto self = sharedAs<NewCollectedViewVC>();
  sendForm(SendingForm<NewCollectedViewVC>{self, &NewCollectedViewVC::heldReport}, kMissedDrawEndpoint,
           missedDrawFields(report),
           [self](const ServerReply& reply, const FormAnswer& form) { self->showMissedDrawOrdersResult(reply, form); });
}

void NewCollectedViewVC::showMissedDrawOrdersResult(const ServerReply& reply, const FormAnswer& form) {
  // The client screen hears of a report the server took, whatever became of this screen.
  if (reply.isOK()) {
    form.succeeded(
        {.serverNowHolds = [] { kit::NotificationCenter::defaultCenter().post(NotificationName::patientListReCall); }});
  }
  if (!reply.message()) {
    printServerReply(reply);
    progressOverlay::stop();
    return;
  }
  if (!reply.isOK()) {
    // Refused: the message says why, and what was entered stays for another try.
    handleMessageOnlyReply(form.sayOn(false).get(), reply, "Alert", "Ok");
    return;
  }
  // "Ok" leaves the screen unless a row was changed since the report went: that stays, to send.
  handleMessageOnlyReply(form.sayOn(true).get(), reply, "Alert", "Ok", [weak = weakSelf(*this), form] {
    auto self = weak.lock();
    if (!self) return;
    form.succeeded({.onTheForm = [&] {
      auto navigation = self->navigationController();
      if (navigation && navigation->topViewController() == self) navigation->popViewController(true);
    }});
  });
}
