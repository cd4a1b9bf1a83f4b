#pragma once

// The document picker, presented modally. The person's choice comes through pick() or
// cancel(), which the desktop shell calls after its file dialog (and tests call directly). The
// picker closes itself, then tells its delegate, on the main thread, with file URLs.

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/URL.h"
#include "kit/ui/ViewController.h"

namespace kit {

class DocumentPickerViewController;

// Document types, by their uniform type identifiers.
inline constexpr const char* kUTTypePDF = "com.adobe.pdf";
inline constexpr const char* kUTTypeText = "public.text";
inline constexpr const char* kUTTypePNG = "public.png";
inline constexpr const char* kUTTypeJPEG = "public.jpeg";
inline constexpr const char* kUTTypeRTF = "public.rtf";
inline constexpr const char* kUTTypeSpreadsheet = "public.spreadsheet";

enum class DocumentPickerMode { importCopy, open, exportToService, moveToService };

class DocumentPickerDelegate {
 public:
  virtual ~DocumentPickerDelegate() = default;
  // By default, passes the first document to documentPickerDidPickDocumentAt.
  virtual void documentPickerDidPickDocumentsAt(DocumentPickerViewController& picker, const std::vector<URL>& urls);
  virtual void documentPickerDidPickDocumentAt(DocumentPickerViewController&, const URL&) {}
  virtual void documentPickerWasCancelled(DocumentPickerViewController&) {}
};

class DocumentPickerViewController : public ViewController {
 public:
  DocumentPickerViewController(std::vector<std::string> documentTypes, DocumentPickerMode mode);
  const char* className() const override { return "DocumentPickerViewController"; }

  const std::vector<std::string>& documentTypes() const { return documentTypes_; }
  DocumentPickerMode mode() const { return mode_; }
  // File name extensions of the document types, lower case, for the shell's file dialog.
  std::vector<std::string> allowedExtensions() const;
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
  void setDelegate(std::weak_ptr<DocumentPickerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<DocumentPickerDelegate> delegate() const { return delegate_.lock(); }

  // The person chose these files (paths). Without multiple selection only the first counts;
  // an empty choice is a cancel.
  void pick(const std::vector<std::string>& paths);
  void cancel();

 private:
  std::vector<std::string> documentTypes_;
  DocumentPickerMode mode_;
  bool allowsMultipleSelection_ = false;
  std::weak_ptr<DocumentPickerDelegate> delegate_;
};

}  // namespace kit
