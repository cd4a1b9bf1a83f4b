#pragma once

// The server's list of rejection reasons ("reject_reasons"), shared by the status pop-up and
// the order rejection pop-up. Screens keep the rows as the reply gives them (dictionaries in
// server order) and read a row only when it is shown or picked.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "kit/ui/Toolbar.h"
#include "net/JsonValue.h"

namespace kit {
class ViewController;
}

// One row of `reasonlist`.
struct RejectReason {
  int64_t id = 0;      // sent back by the screen that uses the reason
  std::string reason;  // shown on the wheel and in the reason field

  // A missing or non-integer "id" reads as 0, a missing or non-text "reason" as "".
  static RejectReason fromRow(JsonValue row);
};

inline constexpr const char* kRejectReasonsEndpoint = "reject_reasons";
inline constexpr const char* kRejectReasonsFailureText = "Something Went Wrong";
inline constexpr double kRejectReasonsToastDuration = 0.8;

// Asks the server for the reasons: "reject_reasons" with an empty body, with the connectivity
// check and the overlay. Reply, status-first: the overlay stops; on "OK" with a `reasonlist`
// list, `onList` gets that list (the caller replaces its rows); on any other status the toast
// "Something Went Wrong" shows for 0.8 s in the centre of the screen's view and `onList` is
// not called. An "OK" without a list changes nothing.
void fetchRejectReasons(kit::ViewController& screen, std::function<void(const nlohmann::json& reasonList)> onList);

// The number of rows of a kept reason list (0 when it is not a list).
int reasonRowCount(const nlohmann::json& reasonArray);
// Row `row` of a kept reason list; an id of 0 and an empty text when there is no such row.
RejectReason reasonAt(const nlohmann::json& reasonArray, int row);

// The bar above the reason wheel: "Cancel", a flexible space and "Done" (plain items), default
// bar style, translucent, black tint, sized to fit, interactive.
std::shared_ptr<kit::Toolbar> makeReasonPickerToolbar(std::function<void()> cancel, std::function<void()> done);
