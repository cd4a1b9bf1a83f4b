#pragma once

// Records what the application hands to the system maps, for the length of a test.
//
//   testsupport::MapsRecorder maps;
//   ... tap the directions button ...
//   ASSERT_EQ(maps.opened.size(), 1u);
//   EXPECT_EQ(maps.opened[0].options.directionsMode, kit::DirectionsMode::driving);

#include <vector>

#include "kit/maps/MapItem.h"

namespace testsupport {

struct MapsRecorder {
  std::vector<kit::MapItem::OpenRequest> opened;
  MapsRecorder() {
    kit::MapItem::setOpener([this](const kit::MapItem::OpenRequest& request) {
      opened.push_back(request);
      return true;
    });
  }
  ~MapsRecorder() { kit::MapItem::setOpener(nullptr); }
  MapsRecorder(const MapsRecorder&) = delete;
  MapsRecorder& operator=(const MapsRecorder&) = delete;
};

}  // namespace testsupport
