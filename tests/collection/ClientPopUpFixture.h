#pragma once

// The client screen with one patient row, at a known moment and position, and the verb that
// opens a pop-up from that row's action strip as a person does.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "client/ClientVC.h"
#include "client/ClientVCFixture.h"
#include "kit/foundation/DateFormatter.h"
#include "model/SharedState.h"

namespace collectiontest {

// 2026-03-05 14:30:00 UTC.
constexpr double kPopUpMoment = 1'772'721'000.0;

// Dates written in Gregorian digits and UTC while it lives, so the texts of a moment are known.
struct PosixUtcDates {
  PosixUtcDates() {
    kit::DateFormatter::setDefaultLocale("en_US_POSIX");
    kit::DateFormatter::setDefaultTimeZone("UTC");
  }
  ~PosixUtcDates() {
    kit::DateFormatter::setDefaultLocale("");
    kit::DateFormatter::setDefaultTimeZone("");
  }
  PosixUtcDates(const PosixUtcDates&) = delete;
  PosixUtcDates& operator=(const PosixUtcDates&) = delete;
};

class ClientPopUpTest : public clienttest::ClientVCTest {
 protected:
  // The screen showing `row`; its strip's action `title` tapped; the pop-up it laid over itself.
  template <typename PopUp>
  std::shared_ptr<PopUp> openFromStrip(const nlohmann::json& row, const std::string& title) {
    openWith({row});
    app.advance(kPopUpMoment - kit::Date::now().timeIntervalSince1970());
    appDelegate().Lat = "39.9612";  // the screen is tested without a launch
    appDelegate().Long = "-83.0198";
    auto& strip = stripOf(0);
    for (int i = 0; i < strip.numberOfItemsInSection(0); ++i) {
      auto cell =
          std::dynamic_pointer_cast<ClientStatusCell>(strip.cellForItemAtIndexPath(kit::IndexPath::forItem(i, 0)));
      if (cell && cell->lbTitle->text() == title) {
        app.tapItem(strip, i);
        break;
      }
    }
    auto popup = client->children().empty() ? nullptr : std::dynamic_pointer_cast<PopUp>(client->children().back());
    if (!popup) throw std::runtime_error("\"" + title + "\" opened no pop-up");
    return popup;
  }

  PosixUtcDates dates_;
};

}  // namespace collectiontest
