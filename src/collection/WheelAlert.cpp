#include "collection/WheelAlert.h"

#include "kit/ui/AlertController.h"

std::shared_ptr<kit::PickerView> presentWheelAlert(kit::ViewController& screen, std::string message,
                                                   std::weak_ptr<kit::PickerViewDataSource> dataSource,
                                                   std::weak_ptr<kit::PickerViewDelegate> delegate,
                                                   std::function<void(kit::PickerView&)> onDone, double contentWidth) {
  auto content = kit::ViewController::make();
  content->setPreferredContentSize(kit::Size{contentWidth, kWheelAlertSide});
  auto wheel = kit::View::make<kit::PickerView>(kit::Rect{0, 0, kWheelAlertSide, kWheelAlertSide});
  wheel->setDataSource(std::move(dataSource));
  wheel->setDelegate(std::move(delegate));
  content->view()->addSubview(wheel);
  // What the wheel shows as it opens is where the person starts from (a form asks whether it
  // was turned away from there).
  wheel->beginShowing();

  auto alert = kit::AlertController::make(std::nullopt, std::move(message), kit::AlertControllerStyle::alert);
  alert->setContentViewController(content);
  // The wheel lives in the alert; the action only borrows it.
  std::weak_ptr<kit::PickerView> weakWheel = wheel;
  alert->addAction(kit::AlertAction::make("Done", kit::AlertActionStyle::defaultStyle,
                                          [weakWheel, onDone = std::move(onDone)](kit::AlertAction&) {
                                            auto turned = weakWheel.lock();
                                            if (turned && onDone) onDone(*turned);
                                          }));
  alert->addAction(kit::AlertAction::make("Cancel", kit::AlertActionStyle::cancel));
  screen.presentViewController(alert, true);
  return wheel;
}
