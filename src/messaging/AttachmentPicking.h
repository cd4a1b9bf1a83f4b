#pragma once

// How both message screens take the one attachment of a message: a sheet of the three sources
// (camera, photo library, document), the pickers with their warnings when a source is missing,
// and what a pick yields. The screens keep the attachment and its chip themselves.
//
//   presentAttachmentSources(*this, targetAction(*this, &Screen::openCamera),
//                            targetAction(*this, &Screen::openGallery),
//                            targetAction(*this, &Screen::openDocumentPicker));
//   presentImagePicker(*this, kit::ImagePickerSourceType::camera, sharedAs<kit::ImagePickerControllerDelegate>());
//   if (auto photo = pickedPhoto(info)) ...   // nothing: keep what was held

#include <functional>
#include <memory>
#include <optional>

#include "kit/foundation/URL.h"
#include "kit/media/DocumentPickerViewController.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/ViewController.h"
#include "messaging/MessageRecords.h"

// The action sheet "Choose": "Camera", "Galary", "Document" and "Cancel".
void presentAttachmentSources(kit::ViewController& screen, std::function<void()> camera, std::function<void()> gallery,
                              std::function<void()> document);

// An editing image picker for `source`, or the "Warning" alert when the device has none.
void presentImagePicker(kit::ViewController& screen, kit::ImagePickerSourceType source,
                        std::weak_ptr<kit::ImagePickerControllerDelegate> delegate);

// A single-selection document picker for PDF, text, PNG, JPEG, RTF and spreadsheets.
void presentDocumentPicker(kit::ViewController& screen, std::weak_ptr<kit::DocumentPickerDelegate> delegate);

// The edited photo as a JPEG; nothing (said on the console) when the picker gave none that
// can be compressed.
std::optional<MessageAttachment> pickedPhoto(const kit::ImagePickerInfo& info);

// The document's whole contents under its own name; nothing (said on the console) when it
// cannot be read. Prints the URL, its last path component and its extension.
std::optional<MessageAttachment> pickedDocument(const kit::URL& url);
