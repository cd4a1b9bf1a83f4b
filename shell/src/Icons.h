#pragma once

// The application's named images, drawn by the shell with QPainter shapes in a 24 × 24 box, and
// pixel images. A template image is drawn in the tint colour; other named images in their own
// colours. A name the shell has no drawing for shows a neutral picture frame, so a missing icon
// is visible rather than silently blank.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Image.h"
#include "kit/ui/View.h"

namespace shell {

// Draws `image` into `target` as `mode` says; `tint` colours template images (and named
// images that have no colour of their own).
void drawImage(QPainter& p, const kit::Image& image, const QRectF& target, kit::ContentMode mode, const QColor& tint);

// Fills `rect` with the pattern of a named image (a pattern colour).
void fillPattern(QPainter& p, const QRectF& rect, const std::string& name);

// True when the shell has its own drawing for `name` (".png" ignored).
bool hasIcon(const std::string& name);
// Every name the shell draws.
std::vector<std::string> iconNames();

// The pixels of a kit image as a Qt image, scaled down to cover `wanted` device pixels when
// smaller (kept between frames while the image's pixels stay the same).
QImage pixelImage(const kit::Image& image, QSize wanted = {});

}  // namespace shell
