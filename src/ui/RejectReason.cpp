/*
 * Fetches the reasons for rejecting an order and reads them back row by row for a picker.
 * fetchRejectReasons posts an empty form and, through handleStatusFirstReply, passes the reply's
 * "reasonlist" to the caller. reasonRowCount and reasonAt then index that JSON, and
 * makeReasonPickerToolbar builds the picker's bar.
 */
#include "ui/RejectReason.h"

#include <utility>

#include "kit/foundation/Color.h"
#include "kit/ui/ViewController.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"

RejectReason RejectReason::fromRow(JsonValue row) {
  // A missing or mistyped id becomes 0 and a missing reason becomes "".
  return RejectReason{row["id"].integer().value_or(0), row["reason"].text().value_or("")};
}

void fetchRejectReasons(kit::ViewController& screen, std::function<void(const nlohmann::json& reasonList)> onList) {
  // The screen is captured strongly, so it stays alive until the reply has been handled.
  auto self = screen.shared_from_this();
  sendFormRequest(screen, kRejectReasonsEndpoint, {}, [self, onList = std::move(onList)](const ServerReply& reply) {
    handleStatusFirstReply(
        *self, reply, ReplyShapeOptions{ReplyToast{kRejectReasonsToastDuration}},
        [&] {
          // onList is skipped when the reply has no "reasonlist" or no callback was given.
          if (const auto* list = reply.list("reasonlist"); list && onList) onList(*list);
        },
        {}, std::string(kRejectReasonsFailureText));
  });
}

int reasonRowCount(const nlohmann::json& reasonArray) {
  // Anything that is not an array, such as null or an object, counts as no rows.
  return reasonArray.is_array() ? static_cast<int>(reasonArray.size()) : 0;
}

RejectReason reasonAt(const nlohmann::json& reasonArray, int row) {
  // With three reasons, row 3 or -1 yields a default RejectReason instead of indexing out of
  // range.
  if (row < 0 || row >= reasonRowCount(reasonArray)) return {};
  return RejectReason::fromRow(JsonValue(&reasonArray[static_cast<size_t>(row)]));
}

std::shared_ptr<kit::Toolbar> makeReasonPickerToolbar(std::function<void()> cancel, std::function<void()> done) {
  auto toolbar = std::make_shared<kit::Toolbar>();
  toolbar->setBarStyle(kit::BarStyle::defaultStyle);
  toolbar->setTranslucent(true);
  toolbar->setTintColor(kit::Color::black());
  toolbar->sizeToFit();
  // The flexible space pushes Cancel to the left edge and Done to the right.
  toolbar->setItems({kit::BarButtonItem::withTitle("Cancel", kit::BarButtonItemStyle::plain, std::move(cancel)),
                     kit::BarButtonItem::system(kit::BarButtonSystemItem::flexibleSpace),
                     kit::BarButtonItem::withTitle("Done", kit::BarButtonItemStyle::plain, std::move(done))});
  toolbar->setUserInteractionEnabled(true);
  return toolbar;
}
