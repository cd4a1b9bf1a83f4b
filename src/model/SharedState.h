#pragma once

// Module-level state: the shared objects every screen reaches (the stored session, the
// application delegate with the current position, the screen size, the theme colours, the
// chosen tubes) and the small values by which a screen tells the screen it opens what to do.
//
// Everything here is read and written on the main thread only. The hand-over values keep what
// was last written until the next write: the action that opens a screen writes what that
// screen will read, just before opening it. Nothing is persisted; resetSharedState() brings
// every value back to its initial state (tests; a new process starts there anyway).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Color.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Screen.h"
#include "model/LastKnownPosition.h"
#include "model/tubeDrawnModel.h"

// ---- Shared objects

// The standard user defaults: the stored session (model/SessionKeys.h lists the keys).
kit::UserDefaults& userDefaults();
// The signed-in technician's id as the requests send it ("Tech_USER_ID"); empty when none is stored.
std::string storedTechId();
// The running application's delegate, which keeps `Lat` and `Long`. Before the application
// has launched (a screen tested on its own), a stand-in delegate that nothing launched.
LastKnownPosition& appDelegate();

// The main screen's size in points, taken once.
inline const double screenWidth = kit::Screen::bounds().width();
inline const double screenHeight = kit::Screen::bounds().height();

// The two colours of the message screens.
kit::Color themeCyanColor();  // RGB 0/183/217
kit::Color themePinkColor();  // RGB 247/0/119

// The tubes ticked in the tube picker, in the order they were ticked. The records are shared
// with the picker's own list, so a count changed after ticking shows through both.
extern std::vector<std::shared_ptr<tubeDrawnModel>> selectedTubes;

// ---- Pop-up kinds: which status pop-up the dashboard wants

enum class PopUpKind { rejectRoute = 1, acceptRoute, acceptClient, rejectClient, enRoute, arrived, endShift };

// "1" to "7".
const char* valueOf(PopUpKind kind);

// One flag per kind: empty when that kind is not requested, else exactly its value.
extern std::string popUpRejectRoute;   // "1"
extern std::string popUpAcceptRoute;   // "2"
extern std::string popUpAcceptClient;  // "3"
extern std::string popUpRejectClient;  // "4"
extern std::string popUpEnRoute;       // "5"
extern std::string popUpArrived;       // "6"
extern std::string popUpEndShift;      // "7"

// The flag variable of `kind`.
std::string& popUpFlag(PopUpKind kind);
// What the opener of the status pop-up does: sets the flag of `kind` and empties the six others.
void requestPopUpKind(PopUpKind kind);
// What the status pop-up does when it loads: the first kind, "1" to "7", whose flag holds its
// own value; nothing when none does.
std::optional<PopUpKind> requestedPopUpKind();

// ---- Hand-over values between the order screens, the status pop-ups and messaging
//
// Each origin and scope is written as "0" or "1". A reader compares with "0" and takes every
// other value, the empty text included, as the second member.

enum class CollectOrigin { orderDetail /* "0" */, clientVisit /* "1" */ };
enum class RejectOrigin { orderDetail /* "0" */, patientOrders /* "1" */ };
enum class RejectScope { allPatientOrders /* "0" */, singleOrder /* "1" */ };
enum class MessageOrigin { orderOnly /* "0" */, clientVisit /* "1" */ };
enum class DropOffOrigin { clientVisit /* "0" */, dashboard /* "1" */ };

const char* valueOf(CollectOrigin origin);
const char* valueOf(RejectOrigin origin);
const char* valueOf(RejectScope scope);
const char* valueOf(MessageOrigin origin);
const char* valueOf(DropOffOrigin origin);

CollectOrigin readCollectOrigin(std::string_view value);
RejectOrigin readRejectOrigin(std::string_view value);
RejectScope readRejectScope(std::string_view value);
MessageOrigin readMessageOrigin(std::string_view value);

extern std::string collectOpenedFrom;    // CollectOrigin
extern std::string rejectOpenedFrom;     // RejectOrigin
extern std::string rejectScope;          // RejectScope
extern std::string messageOpenedFrom;    // MessageOrigin
extern std::string rejectedOrderId;      // id of the order being rejected
extern std::string selectedOrderIdText;  // order id opened from the order list, as text
extern std::string selectedOrderCode;    // code of the order shown in the order detail

// The id the next collection or rejection request is about (an order id, or a client id when
// the collection pop-up is opened from the client screen). Nothing until first set.
extern std::optional<int64_t> statusChangeTargetId;
// Order id of the patient row whose action was tapped on the client screen.
extern std::optional<int64_t> clientRowOrderId;

// ---- Side-menu flags: "1" while the collected-clients list has been opened

inline constexpr const char* kMenuFlagRaised = "1";
extern std::string menuHomeFromCollected;
extern std::string menuCollectedFromCollected;

// Every value above back to its initial state.
void resetSharedState();
