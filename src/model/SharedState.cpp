#include "model/SharedState.h"

#include "kit/foundation/CompilerWarnings.h"
#include "kit/ui/Application.h"
#include "model/SessionKeys.h"
#include "model/SharedInstances.h"

std::vector<std::shared_ptr<tubeDrawnModel>> selectedTubes;

std::string popUpRejectRoute;
std::string popUpAcceptRoute;
std::string popUpAcceptClient;
std::string popUpRejectClient;
std::string popUpEnRoute;
std::string popUpArrived;
std::string popUpEndShift;

std::string collectOpenedFrom;
std::string rejectOpenedFrom;
std::string rejectScope;
std::string messageOpenedFrom;
std::string rejectedOrderId;
std::string selectedOrderIdText;
std::string selectedOrderCode;
std::optional<int64_t> statusChangeTargetId;
std::optional<int64_t> clientRowOrderId;

std::string menuHomeFromCollected;
std::string menuCollectedFromCollected;

kit::UserDefaults& userDefaults() { return kit::UserDefaults::standard(); }

// An absent key gives the empty text, the same as a stored empty value.
std::string storedTechId() { return userDefaults().stringForKey(SessionKey::techUserId).value_or(""); }

namespace {

// Starts empty, and is filled only by appDelegate when no running delegate of this type exists.
std::shared_ptr<LastKnownPosition>& standInDelegate() {
  static std::shared_ptr<LastKnownPosition> delegate;
  return delegate;
}

}  // namespace

LastKnownPosition& appDelegate() {
  if (auto running = std::dynamic_pointer_cast<LastKnownPosition>(kit::Application::shared().delegate())) {
    return *running;
  }
  auto& delegate = standInDelegate();
  if (!delegate) {
    delegate = std::make_shared<LastKnownPosition>();
    registerSharedInstanceReset("AppDelegate stand-in", [] { standInDelegate().reset(); });
  }
  return *delegate;
}

kit::Color themeCyanColor() { return kit::Color::rgb(0, 183, 217); }
kit::Color themePinkColor() { return kit::Color::rgb(247, 0, 119); }

namespace {
// This order is the one in which requestPopUpKind writes the flags and requestedPopUpKind checks
// them; a kind missing here would be seen by neither.
constexpr PopUpKind kAllKinds[] = {PopUpKind::rejectRoute,  PopUpKind::acceptRoute, PopUpKind::acceptClient,
                                   PopUpKind::rejectClient, PopUpKind::enRoute,     PopUpKind::arrived,
                                   PopUpKind::endShift};
}

const char* valueOf(PopUpKind kind) {
  switch (kind) {
    case PopUpKind::rejectRoute: return "1";
    case PopUpKind::acceptRoute: return "2";
    case PopUpKind::acceptClient: return "3";
    case PopUpKind::rejectClient: return "4";
    case PopUpKind::enRoute: return "5";
    case PopUpKind::arrived: return "6";
    case PopUpKind::endShift: return "7";
  }
  return "";
}

std::string& popUpFlag(PopUpKind kind) {
  switch (kind) {
    case PopUpKind::rejectRoute: return popUpRejectRoute;
    case PopUpKind::acceptRoute: return popUpAcceptRoute;
    case PopUpKind::acceptClient: return popUpAcceptClient;
    case PopUpKind::rejectClient: return popUpRejectClient;
    case PopUpKind::enRoute: return popUpEnRoute;
    case PopUpKind::arrived: return popUpArrived;
    // endShift breaks out to the shared return below, which also serves any value outside the
    // enumerators.
    case PopUpKind::endShift: break;
  }
  return popUpEndShift;
}

void requestPopUpKind(PopUpKind kind) {
  // Every flag is written: after requestPopUpKind(PopUpKind::arrived), popUpArrived holds "6" and
  // the six others are empty.
  KIT_LITERAL_ASSIGNMENT_BEGIN
  for (PopUpKind k : kAllKinds) popUpFlag(k) = (k == kind) ? valueOf(k) : "";
  KIT_LITERAL_ASSIGNMENT_END
}

std::optional<PopUpKind> requestedPopUpKind() {
  for (PopUpKind k : kAllKinds) {
    // A flag counts only when it holds exactly its own kind's value; if direct writes set several,
    // the first in kAllKinds wins.
    if (popUpFlag(k) == valueOf(k)) return k;
  }
  return std::nullopt;
}

// Each origin or scope maps its first member to "0" and every other value to "1".
const char* valueOf(CollectOrigin origin) { return origin == CollectOrigin::orderDetail ? "0" : "1"; }
const char* valueOf(RejectOrigin origin) { return origin == RejectOrigin::orderDetail ? "0" : "1"; }
const char* valueOf(RejectScope scope) { return scope == RejectScope::allPatientOrders ? "0" : "1"; }
const char* valueOf(MessageOrigin origin) { return origin == MessageOrigin::orderOnly ? "0" : "1"; }
const char* valueOf(DropOffOrigin origin) { return origin == DropOffOrigin::clientVisit ? "0" : "1"; }

CollectOrigin readCollectOrigin(std::string_view value) {
  return value == "0" ? CollectOrigin::orderDetail : CollectOrigin::clientVisit;
}
RejectOrigin readRejectOrigin(std::string_view value) {
  return value == "0" ? RejectOrigin::orderDetail : RejectOrigin::patientOrders;
}
RejectScope readRejectScope(std::string_view value) {
  return value == "0" ? RejectScope::allPatientOrders : RejectScope::singleOrder;
}
MessageOrigin readMessageOrigin(std::string_view value) {
  return value == "0" ? MessageOrigin::orderOnly : MessageOrigin::clientVisit;
}

// The seven flags are emptied through popUpFlag, so afterwards requestedPopUpKind gives nothing.
void resetSharedState() {
  selectedTubes.clear();
  for (PopUpKind k : kAllKinds) popUpFlag(k).clear();
  collectOpenedFrom.clear();
  rejectOpenedFrom.clear();
  rejectScope.clear();
  messageOpenedFrom.clear();
  rejectedOrderId.clear();
  selectedOrderIdText.clear();
  selectedOrderCode.clear();
  statusChangeTargetId.reset();
  clientRowOrderId.reset();
  menuHomeFromCollected.clear();
  menuCollectedFromCollected.clear();
}
