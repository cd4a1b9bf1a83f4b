#pragma once

// An image: either one of the application's named images (drawn by the shell from its icon
// set) or pixels (a photo from the picker or a downloaded picture), 8-bit RGBA, row-major.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Geometry.h"

namespace kit {

struct Image {
  std::string name;  // set for named images
  int width = 0;     // pixels, for pixel images
  int height = 0;
  std::vector<uint8_t> rgba;       // width * height * 4 bytes
  bool templateRendering = false;  // drawn in the view's tint colour

  static std::shared_ptr<Image> named(std::string name) {
    if (name.empty()) return nullptr;  // no name, no image
    auto image = std::make_shared<Image>();
    image->name = std::move(name);
    return image;
  }
  static std::shared_ptr<Image> pixels(int width, int height, std::vector<uint8_t> rgba) {
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->rgba = std::move(rgba);
    return image;
  }
  std::shared_ptr<Image> withTemplateRendering() const {
    auto copy = std::make_shared<Image>(*this);
    copy->templateRendering = true;
    return copy;
  }
  bool isNamed() const { return !name.empty(); }
  Size size() const { return isNamed() ? Size{24, 24} : Size{double(width), double(height)}; }
};

}  // namespace kit
