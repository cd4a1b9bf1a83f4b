#pragma once

// The share sheet: offers files to other applications. It lies over the whole screen, which
// stays visible under a dim, with a sheet at the foot naming the files; the desktop shell asks
// the person what to do with them when it is presented (open the file or its folder). Every
// sheet that appears is recorded, so tests see what was shared. The person's answer comes
// through complete(), which closes the sheet and runs the completion handler.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/URL.h"
#include "kit/ui/ViewController.h"

namespace kit {

class ActivityViewController : public ViewController {
 public:
  using CompletionHandler = std::function<void(const std::optional<std::string>& activityType, bool completed)>;

  // Items are file URLs; there are no application-defined activities.
  explicit ActivityViewController(std::vector<URL> activityItems);
  const char* className() const override { return "ActivityViewController"; }

  const std::vector<URL>& activityItems() const { return items_; }
  void setCompletionWithItemsHandler(CompletionHandler handler) { completion_ = std::move(handler); }

  // The person shared through `activityType` (completed) or closed the sheet (not completed).
  void complete(std::optional<std::string> activityType, bool completed);

  // The items of every sheet that has appeared, oldest first.
  static std::vector<std::vector<URL>> sharedItems();
  static void clearSharedItems();

  void loadView() override;
  void viewDidAppear(bool animated) override;

 private:
  std::vector<URL> items_;
  CompletionHandler completion_;
  bool recorded_ = false;
};

}  // namespace kit
