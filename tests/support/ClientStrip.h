#pragma once

// Taps the item titled `title` in the action strip of patient row `row` of a client screen,
// as a person picks an action by its name; fails the test when the row has no such item.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "kit/ui/CollectionView.h"
#include "support/AppHarness.h"

namespace testsupport {

inline void tapStripItem(AppHarness& app, ClientVC& client, int row, const std::string& title) {
  auto cell = std::dynamic_pointer_cast<ClientCell>(
      client.tblClientList->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
  ASSERT_NE(cell, nullptr);
  auto& strip = *cell->clientStatusList;
  for (int item = 0; item < strip.numberOfItemsInSection(0); ++item) {
    auto status =
        std::dynamic_pointer_cast<ClientStatusCell>(strip.cellForItemAtIndexPath(kit::IndexPath::forItem(item, 0)));
    if (status && status->lbTitle->text() == title) {
      app.tapItem(strip, item);
      return;
    }
  }
  FAIL() << "no \"" << title << "\" in the strip";
}

}  // namespace testsupport
