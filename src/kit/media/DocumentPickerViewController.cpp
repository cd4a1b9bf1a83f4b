/*
 * Turns the person's chosen paths into file URLs and gives them to a weakly held delegate, after
 * the picker has dismissed itself. An empty choice takes the cancel path instead.
 * allowedExtensions maps the picker's type identifiers to file-name extensions for the shell's
 * dialog.
 */
#include "kit/media/DocumentPickerViewController.h"

#include <map>

namespace kit {

void DocumentPickerDelegate::documentPickerDidPickDocumentsAt(DocumentPickerViewController& picker,
                                                              const std::vector<URL>& urls) {
  // With no URLs the single-document callback is skipped; with several, only the first reaches it.
  if (!urls.empty()) documentPickerDidPickDocumentAt(picker, urls.front());
}

DocumentPickerViewController::DocumentPickerViewController(std::vector<std::string> documentTypes,
                                                           DocumentPickerMode mode)
    : documentTypes_(std::move(documentTypes)), mode_(mode) {}

std::vector<std::string> DocumentPickerViewController::allowedExtensions() const {
  static const std::map<std::string, std::vector<std::string>> kExtensions = {
      {kUTTypePDF, {"pdf"}}, {kUTTypeText, {"txt", "text"}},
      {kUTTypePNG, {"png"}}, {kUTTypeJPEG, {"jpg", "jpeg"}},
      {kUTTypeRTF, {"rtf"}}, {kUTTypeSpreadsheet, {"xls", "xlsx", "ods", "csv", "numbers"}},
  };
  std::vector<std::string> extensions;
  for (const auto& type : documentTypes_) {
    auto it = kExtensions.find(type);
    // An unknown type adds nothing, so a picker of unknown types only returns an empty list; a
    // type given twice repeats its extensions.
    if (it == kExtensions.end()) continue;
    extensions.insert(extensions.end(), it->second.begin(), it->second.end());
  }
  return extensions;
}

void DocumentPickerViewController::pick(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    cancel();
    return;
  }
  // Keeps the picker alive until the delegate has been told, even if dismissing it releases its
  // other owners.
  auto keepAlive = shared_from_this();
  std::vector<URL> urls;
  for (const auto& path : paths) {
    urls.push_back(URL::fileURLWithPath(path));
    // Without multiple selection the loop stops after the first path: three paths give one URL.
    if (!allowsMultipleSelection_) break;
  }
  // Dismissed before the delegate hears, so the delegate always sees a closed picker.
  dismissViewController(true);
  if (auto d = delegate()) d->documentPickerDidPickDocumentsAt(*this, urls);
}

void DocumentPickerViewController::cancel() {
  auto keepAlive = shared_from_this();
  dismissViewController(true);
  if (auto d = delegate()) d->documentPickerWasCancelled(*this);
}

}  // namespace kit
