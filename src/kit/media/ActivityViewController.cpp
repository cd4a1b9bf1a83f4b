/*
 * Presents a share sheet: a bottom panel on a dimmed full-screen backdrop, with a label listing
 * each item's last path component. The first appearance of each controller appends its item list
 * to a process-wide, mutex-guarded log, which the static sharedItems and clearSharedItems read and
 * empty. complete dismisses the sheet, then calls the completion.
 */
#include "kit/media/ActivityViewController.h"

#include <mutex>

#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace kit {
namespace {

struct ShareLog {
  std::mutex mutex;
  std::vector<std::vector<URL>> shares;
};

ShareLog& shareLog() {
  static ShareLog* log = new ShareLog();
  return *log;
}

}  // namespace

ActivityViewController::ActivityViewController(std::vector<URL> activityItems) : items_(std::move(activityItems)) {
  // With overFullScreen, the presenting screen stays visible beneath the 0.2-alpha dim.
  setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
}

void ActivityViewController::loadView() {
  constexpr double kSheetHeight = 120;
  auto dim = View::make(Screen::bounds());
  dim->setBackgroundColor(Color::black().withAlpha(0.2));
  setView(dim);
  // The panel is inset 8 points from the sides and bottom: its width is Screen::width - 16, and
  // its y is the height minus 128.
  auto sheet = View::make(Rect{8, Screen::height - kSheetHeight - 8, Screen::width - 16, kSheetHeight});
  sheet->setBackgroundColor(Color::white(0.97));
  sheet->layer().cornerRadius = 14;
  sheet->setClipsToBounds(true);
  dim->addSubview(sheet);
  std::string names;
  // For example, items ending in b.pdf and c.png give "b.pdf, c.png".
  for (const auto& item : items_) names += (names.empty() ? "" : ", ") + item.lastPathComponent();
  auto label = std::make_shared<Label>();
  label->setFrame(Rect{16, 16, sheet->bounds().width() - 32, kSheetHeight - 32});
  label->setFont(Font::system(15));
  label->setNumberOfLines(0);
  label->setTextAlignment(TextAlignment::center);
  label->setText(names);
  sheet->addSubview(label);
}

void ActivityViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Reappearing after being covered does not log the same share twice.
  if (recorded_) return;
  recorded_ = true;
  auto& log = shareLog();
  std::lock_guard lock(log.mutex);
  log.shares.push_back(items_);
}

void ActivityViewController::complete(std::optional<std::string> activityType, bool completed) {
  // Holding a reference keeps this alive if dismissal drops the presenter's reference, so
  // completion_ can still be called.
  auto keepAlive = shared_from_this();
  dismissViewController(true);
  if (completion_) completion_(activityType, completed);
}

std::vector<std::vector<URL>> ActivityViewController::sharedItems() {
  auto& log = shareLog();
  std::lock_guard lock(log.mutex);
  // Returns a copy taken under the lock.
  return log.shares;
}

void ActivityViewController::clearSharedItems() {
  auto& log = shareLog();
  std::lock_guard lock(log.mutex);
  log.shares.clear();
}

}  // namespace kit
