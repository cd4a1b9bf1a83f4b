/*
 * Turns the kit's photo picker, document picker and share sheet into desktop dialogs. check()
 * looks at a window's top controller; a controller of one of those three kinds that is not yet in
 * handled_ is recorded by weak pointer, and a zero-delay timer on parent_ runs its dialog on a
 * later pass of the event loop. The dialogs go through chooseFile_ and chooseShare_, whose
 * defaults the constructor sets and the setters replace. The person's answer goes back through the
 * controller's pick, cancel or complete. A share choice goes to LinkOpener::handOver, which opens
 * the first file or its folder.
 */
#include "services/MediaBridge.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstring>

#include "kit/foundation/Console.h"
#include "kit/media/ActivityViewController.h"
#include "kit/media/DocumentPickerViewController.h"
#include "kit/media/ImagePickerController.h"
#include "services/DeskNotice.h"
#include "services/LinkOpener.h"

namespace shell {
namespace {

// The picture of a file as a kit pixel image; nullptr when it is not a picture.
std::shared_ptr<kit::Image> loadPicture(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  // Applies the orientation stored in the file's metadata, so a photo taken sideways comes out
  // upright.
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  // RGBA8888 fixes the layout at four bytes a pixel in R, G, B, A order, which the row copy below
  // relies on.
  image = image.convertToFormat(QImage::Format_RGBA8888);
  std::vector<uint8_t> rgba(size_t(image.width()) * size_t(image.height()) * 4);
  // Rows are copied one at a time from constScanLine, so the packed buffer does not depend on the
  // image's line stride. For example, a 3 x 2 image gives 24 bytes, and row 1 starts at byte 12.
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(rgba.data() + size_t(y) * image.width() * 4, image.constScanLine(y), size_t(image.width()) * 4);
  }
  return kit::Image::pixels(image.width(), image.height(), std::move(rgba));
}

// The controller must still exist, be presented, and have a loaded view in a window. A picker that
// was dismissed before the timer fired gets no dialog.
bool isShowing(const std::shared_ptr<kit::ViewController>& c) {
  return c && c->presentingViewController() && c->isViewLoaded() && c->viewIfLoaded()->window();
}

}  // namespace

MediaBridge::MediaBridge(QWidget* parent) : parent_(parent) {
  chooseFile_ = [this](const QString& title, const QString& filter) { return defaultChooseFile(title, filter); };
  chooseShare_ = [this](const std::vector<kit::URL>& files) { return defaultShare(files); };
}

// For example, {"pdf", "txt"} gives "Documents (*.pdf *.txt)", and an empty list gives "All files
// (*)".
QString MediaBridge::filterFor(const std::vector<std::string>& extensions) {
  QStringList patterns;
  for (const auto& e : extensions) patterns << QStringLiteral("*.") + QString::fromStdString(e);
  if (patterns.isEmpty()) return QStringLiteral("All files (*)");
  return QStringLiteral("Documents (%1)").arg(patterns.join(QLatin1Char(' ')));
}

std::optional<std::string> MediaBridge::defaultChooseFile(const QString& title, const QString& filter) {
  QString path = QFileDialog::getOpenFileName(parent_, title, QString(), filter);
  // The file dialog returns an empty path when it is cancelled.
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

// Modal box. The clicked button is matched by pointer, so "Close", or closing the box any other
// way, gives nothing.
std::optional<std::string> MediaBridge::defaultShare(const std::vector<kit::URL>& files) {
  QStringList names;
  for (const auto& f : files) names << QString::fromStdString(f.lastPathComponent());
  QMessageBox box(parent_);
  box.setWindowTitle(QStringLiteral("Share"));
  box.setText(QStringLiteral("Share %1").arg(names.join(QStringLiteral(", "))));
  QPushButton* open = box.addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
  QPushButton* folder = box.addButton(QStringLiteral("Show in folder"), QMessageBox::ActionRole);
  box.addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
  box.setDefaultButton(open);
  box.exec();
  if (box.clickedButton() == open) return "open";
  if (box.clickedButton() == folder) return "folder";
  return std::nullopt;
}

std::optional<std::string> MediaBridge::share(const std::vector<kit::URL>& files,
                                              const std::optional<std::string>& choice) {
  // Only the first file is used. An unknown choice also gives nothing.
  if (files.empty() || !choice) return std::nullopt;
  std::string path = files.front().path();
  // The choice is returned only when handOver could try to open it; otherwise the sheet completes
  // without an activity.
  if (*choice == "open") return LinkOpener::handOver(path, "File") ? choice : std::nullopt;
  if (*choice == "folder") {
    // "folder" hands over the absolute directory that holds the file, not the file itself.
    std::string dir = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    return LinkOpener::handOver(dir, "Folder") ? choice : std::nullopt;
  }
  return std::nullopt;
}

void MediaBridge::check(const kit::Window& window) {
  auto top = window.topViewController();
  if (!top) return;
  bool kind = dynamic_cast<kit::ImagePickerController*>(top.get()) ||
              dynamic_cast<kit::DocumentPickerViewController*>(top.get()) ||
              dynamic_cast<kit::ActivityViewController*>(top.get());
  if (!kind) return;
  // Controllers that are gone are pruned first, so handled_ holds only live controllers.
  std::erase_if(handled_, [](const auto& w) { return w.expired(); });
  // A controller that is already handled returns here, so repeated checks while it stays on top
  // never open a second dialog.
  for (const auto& w : handled_) {
    if (w.lock() == top) return;
  }
  handled_.push_back(top);
  std::weak_ptr<kit::ViewController> weak = top;
  // With parent_ as context, the call runs after the current event has been processed, and it is
  // dropped if parent_ is destroyed first.
  QTimer::singleShot(0, parent_, [this, weak] {
    // The controller may have been released before the timer fires; isShowing then fails on
    // nullptr.
    auto controller = weak.lock();
    if (!isShowing(controller)) return;
    if (auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(controller)) {
      auto path = chooseFile_(QStringLiteral("Choose a photo"),
                              QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif *.webp)"));
      auto image = path ? loadPicture(*path) : nullptr;
      // A chosen file that does not decode gets a notice and then a cancel. A cancelled dialog
      // cancels without a notice.
      if (path && !image) deskNotice("Not a picture, so no photo was taken: " + *path);
      if (image) {
        picker->pick(image);
      } else {
        picker->cancel();
      }
    } else if (auto documents = std::dynamic_pointer_cast<kit::DocumentPickerViewController>(controller)) {
      auto path = chooseFile_(QStringLiteral("Choose a document"), filterFor(documents->allowedExtensions()));
      if (path) {
        documents->pick({*path});
      } else {
        documents->cancel();
      }
    } else if (auto sheet = std::dynamic_pointer_cast<kit::ActivityViewController>(controller)) {
      auto activity = share(sheet->activityItems(), chooseShare_(sheet->activityItems()));
      // Success is reported only when an activity was handed over.
      sheet->complete(activity, activity.has_value());
    }
    // While the dialog was up nothing asked for a frame: without one now the window stays as the
    // dialog left it (blank on some desktops) until the next click, which then lands unseen.
    parent_->activateWindow();
    parent_->update();
  });
}

}  // namespace shell
