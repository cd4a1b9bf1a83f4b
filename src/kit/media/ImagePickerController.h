#pragma once

// The photo picker (photo library or camera), presented modally. The person's choice comes
// through pick() or cancel(), which the desktop shell calls after its file dialog (and tests
// call directly); the delegate hears it at once, on the main thread. As on the phone, the
// picker does not close itself: the delegate dismisses it. A picker without a delegate closes.

#include <map>
#include <memory>

#include "kit/foundation/Image.h"
#include "kit/ui/ViewController.h"

namespace kit {

class ImagePickerController;

enum class ImagePickerSourceType { photoLibrary, camera, savedPhotosAlbum };

struct ImagePickerInfo {
  std::shared_ptr<Image> originalImage;
  std::shared_ptr<Image> editedImage;  // only when editing is allowed
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPicking(ImagePickerController& picker, const ImagePickerInfo& info);
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

class ImagePickerController : public ViewController {
 public:
  const char* className() const override { return "ImagePickerController"; }

  // Whether this device offers the source. The photo library is available and the camera is
  // not until the shell (or a test) says otherwise.
  static bool isSourceTypeAvailable(ImagePickerSourceType type);
  static void setSourceTypeAvailable(ImagePickerSourceType type, bool available);
  // Restores the defaults (used between tests).
  static void resetSourceTypeAvailability();

  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }

  // The person chose `original` (and cropped it to `edited`). With editing allowed and no
  // edited image given, the edited image is the original (the desktop offers no cropping).
  void pick(std::shared_ptr<Image> original, std::shared_ptr<Image> edited = nullptr);
  void cancel();

 private:
  ImagePickerSourceType sourceType_ = ImagePickerSourceType::photoLibrary;
  bool allowsEditing_ = false;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
};

}  // namespace kit
