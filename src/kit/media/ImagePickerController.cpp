/*
 * Keeps a process-wide, mutex-guarded table of which image sources are available; sources never
 * set fall back to a built-in default. pick() and cancel() hand the person's answer to a weakly
 * held delegate. The delegate's default methods dismiss the picker. With no delegate, the picker
 * dismisses itself.
 */
#include "kit/media/ImagePickerController.h"

#include <mutex>

namespace kit {
namespace {

struct Availability {
  std::mutex mutex;
  std::map<ImagePickerSourceType, bool> available;
};

Availability& availability() {
  // Allocated once and never deleted, so the table stays usable even during static destruction.
  static Availability* a = new Availability();
  return *a;
}

// The default for a source with no entry: every source but the camera.
bool defaultAvailability(ImagePickerSourceType type) { return type != ImagePickerSourceType::camera; }

}  // namespace

void ImagePickerControllerDelegate::imagePickerControllerDidFinishPicking(ImagePickerController& picker,
                                                                          const ImagePickerInfo&) {
  picker.dismissViewController(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewController(true);
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
  auto& a = availability();
  std::lock_guard lock(a.mutex);
  auto it = a.available.find(type);
  // A source never set, or cleared by a reset, falls back to its default.
  return it == a.available.end() ? defaultAvailability(type) : it->second;
}

void ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType type, bool available) {
  auto& a = availability();
  std::lock_guard lock(a.mutex);
  a.available[type] = available;
}

void ImagePickerController::resetSourceTypeAvailability() {
  auto& a = availability();
  std::lock_guard lock(a.mutex);
  // Clearing, rather than writing false, brings each source back to its own default.
  a.available.clear();
}

void ImagePickerController::pick(std::shared_ptr<Image> original, std::shared_ptr<Image> edited) {
  // Keeps the picker alive while the delegate runs, since the delegate usually dismisses it.
  auto keepAlive = shared_from_this();
  ImagePickerInfo info;
  info.originalImage = original;
  // With editing allowed and no edited image, both fields hold the same image. Without editing,
  // any edited image is dropped and editedImage stays null; original was already copied, so moving
  // it here is harmless.
  if (allowsEditing_) info.editedImage = edited ? std::move(edited) : std::move(original);
  // A delegate that overrides this method takes over dismissing the picker.
  if (auto d = delegate()) {
    d->imagePickerControllerDidFinishPicking(*this, info);
  } else {
    dismissViewController(true);
  }
}

void ImagePickerController::cancel() {
  auto keepAlive = shared_from_this();
  if (auto d = delegate()) {
    d->imagePickerControllerDidCancel(*this);
  } else {
    dismissViewController(true);
  }
}

}  // namespace kit
