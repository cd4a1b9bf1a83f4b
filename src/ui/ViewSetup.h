#pragma once

// One-call set-up of views that a screen builds in code (the message compose screen and the
// message cells build their whole layout this way), and a few looks shared by many screens.
// Each function sets what it is given, in the order listed, and keeps no state of its own.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Color.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/Geometry.h"
#include "kit/foundation/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"

// Frame; title colour and title for the normal state; background colour; clips to bounds.
void setUpButton(kit::Button& button, kit::Rect frame, kit::Color titleColor, std::string title,
                 kit::Color backgroundColor);

// Frame; background colour; corner radius, border colour and border width; clips to bounds.
void setUpView(kit::View& view, kit::Rect frame, kit::Color backgroundColor, double cornerRadius,
               kit::Color borderColor, double borderWidth);

// Frame; background colour; text; text colour; font; alignment; clips to bounds.
void setUpLabel(kit::Label& label, kit::Rect frame, kit::Color backgroundColor, std::string text, kit::Color textColor,
                kit::Font font, kit::TextAlignment alignment);

// Frame; text colour; background colour.
void setFrameAndColors(kit::TextField& field, kit::Rect frame, kit::Color textColor, kit::Color backgroundColor);

// An empty left view `width` wide and as high as the field is now, always shown.
void setLeftPadding(kit::TextField& field, double width);

// Frame; background colour; the text set to `firstText` and then to `secondText` (so the second
// remains); text colour; corner radius; clips to bounds.
void setUpTextView(kit::TextView& textView, kit::Rect frame, kit::Color backgroundColor, std::string firstText,
                   std::string secondText, kit::Color textColor, double cornerRadius);

// Frame; image; clips to bounds; aspect fit.
void setUpImageView(kit::ImageView& imageView, kit::Rect frame, std::shared_ptr<kit::Image> image);

// Frame; background colour; corner radius, border colour and border width; image; clips to bounds.
void setUpBorderedImageView(kit::ImageView& imageView, kit::Rect frame, kit::Color backgroundColor, double cornerRadius,
                            kit::Color borderColor, double borderWidth, std::shared_ptr<kit::Image> image);

// Frame; background colour; text colour; text; alignment; corner radius; clips to bounds.
void setUpRoundedLabel(kit::Label& label, kit::Rect frame, kit::Color backgroundColor, kit::Color textColor,
                       std::string text, kit::TextAlignment alignment, double cornerRadius);

// The current image, if any, becomes the same image drawn as a template; the tint becomes `color`.
void setImageTint(kit::ImageView& imageView, kit::Color color);

// Adds a dashed rounded-rectangle outline as a new sublayer, drawn with the bounds the view has
// now. Each call adds another layer.
void addDashedBorder(kit::View& view, kit::Color strokeColor, std::vector<double> dashPattern, double lineWidth,
                     double cornerRadius);

// The shadow of that look alone: unclipped, dark grey shadow of opacity 0.5, offset (1, 1) and
// radius 3.
void addRaisedShadow(kit::View& view);

// The raised look of cards and pop-up buttons: unclipped layer, dark grey shadow of opacity 0.5,
// offset (1, 1) and radius 3, corner radius 10, rasterised at the screen's scale when `scale`,
// else at scale 1.
void dropShadow(kit::View& view, bool scale);

// Links fields by their return keys: every field but the last gets "next" and its return moves
// to the following field; the last gets "done" and its return ends its editing. An empty list
// is left alone.
void chainTextFields(const std::vector<std::shared_ptr<kit::TextField>>& fields);

// The text of HTML bytes (UTF-8) as the message thread shows it; nothing, after printing
// "error:" and the reason, when the bytes cannot be read as an HTML document.
std::optional<std::string> htmlAttributedString(const kit::Data& data);
