#pragma once

// The choice wheels of the collection screens and the pop-ups: an alert with no title, a
// message, a 280 × 280 wheel as its content (`contentWidth` wide, the wheel at its left),
// "Done" and "Cancel". The wheel asks the given data source and delegate for its rows when it is
// first drawn and starts on its first row; "Done" hands it to `onDone` (as it stands then),
// "Cancel" only closes the alert.

#include <functional>
#include <memory>
#include <string>

#include "kit/ui/PickerView.h"
#include "kit/ui/ViewController.h"

inline constexpr double kWheelAlertSide = 280;

std::shared_ptr<kit::PickerView> presentWheelAlert(kit::ViewController& screen, std::string message,
                                                   std::weak_ptr<kit::PickerViewDataSource> dataSource,
                                                   std::weak_ptr<kit::PickerViewDelegate> delegate,
                                                   std::function<void(kit::PickerView&)> onDone,
                                                   double contentWidth = kWheelAlertSide);
