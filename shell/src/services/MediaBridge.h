#pragma once

// The photo picker, the document picker and the share sheet on the desktop. When the
// application presents one, a file dialog (or, for the share sheet, a small dialog that offers
// to open the file or its folder) appears on the next pass of the event loop, and the person's
// answer goes back through the kit controller (pick, cancel, complete). What the share sheet
// opens goes to the desktop like a link, with the desk's notice. There is no camera.
//
// The dialogs are replaceable, so tests answer them without a person.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/URL.h"
#include "kit/ui/Window.h"

class QWidget;

namespace shell {

class MediaBridge {
 public:
  // A file chosen in a dialog titled `title` with the name filter `filter`; nothing: cancelled.
  using FileChooser = std::function<std::optional<std::string>(const QString& title, const QString& filter)>;
  // What the person chose for the files: "open" (the first file), "folder" (the folder that holds
  // it) or nothing (closed).
  using ShareChooser = std::function<std::optional<std::string>(const std::vector<kit::URL>& files)>;

  explicit MediaBridge(QWidget* parent);
  void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  void setShareChooser(ShareChooser chooser) { chooseShare_ = std::move(chooser); }

  // Looks at what the window shows on top; a picker or share sheet seen for the first time gets
  // its dialog on the next pass of the event loop.
  void check(const kit::Window& window);

  // Name filter for the document picker's extensions ("Documents (*.pdf *.txt)").
  static QString filterFor(const std::vector<std::string>& extensions);

 private:
  std::optional<std::string> defaultChooseFile(const QString& title, const QString& filter);
  std::optional<std::string> defaultShare(const std::vector<kit::URL>& files);
  // Hands the chosen file or folder to the desktop; the activity done, or nothing.
  static std::optional<std::string> share(const std::vector<kit::URL>& files, const std::optional<std::string>& choice);

  QWidget* parent_;
  FileChooser chooseFile_;
  ShareChooser chooseShare_;
  std::vector<std::weak_ptr<kit::ViewController>> handled_;
};

}  // namespace shell
