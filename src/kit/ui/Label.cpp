#include "kit/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/TextMeasurer.h"

namespace kit {

void Label::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  setNeedsLayout();
}

void Label::setFont(Font font) {
  if (font == font_) return;
  font_ = std::move(font);
  setNeedsLayout();
}

void Label::setNumberOfLines(int lines) {
  if (lines == numberOfLines_) return;
  numberOfLines_ = lines;
  setNeedsLayout();
}

namespace {

// The width of the longest paragraph set on one line.
double widestParagraph(const std::string& text, const Font& font) {
  double widest = 0;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string paragraph = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    widest = std::max(widest, TextMeasurer::current().lineSize(paragraph, font).width);
    if (nl == std::string::npos) return widest;
    start = nl + 1;
  }
}

}  // namespace

Size Label::sizeThatFits(Size size) const {
  const auto& measurer = TextMeasurer::current();
  if (text_.empty()) return {0, 0};
  if (numberOfLines_ == 1) {
    Size line = measurer.lineSize(text_, font_);
    return {std::ceil(line.width), std::ceil(line.height)};
  }
  double natural = widestParagraph(text_, font_);
  // A width of 0 asks for the natural width: lines break only at "\n".
  double width = size.width > 0 ? std::min(size.width, natural) : natural;
  double height = measurer.heightForWidth(text_, font_, std::max(width, 1.0));
  if (numberOfLines_ > 0) height = std::min(height, numberOfLines_ * font_.lineHeight());
  return {std::ceil(width), std::ceil(height)};
}

TextAlignment resolvedAlignment(TextAlignment alignment, WritingDirection direction) {
  if (alignment != TextAlignment::natural) return alignment;
  return direction == WritingDirection::rightToLeft ? TextAlignment::right : TextAlignment::left;
}

TextAlignment Label::resolvedTextAlignment() const { return resolvedAlignment(alignment_, writingDirection()); }

double Label::smallestFontSize() const {
  // 9 points is about the least a person reads at arm's length on a phone.
  constexpr double kReadable = 9;
  double smallest = std::max({font_.pointSize / 2, kReadable, font_.pointSize * minimumScaleFactor_});
  return std::min(smallest, font_.pointSize);
}

Font Label::displayFont() const {
  if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty()) return font_;
  double natural = TextMeasurer::current().lineSize(text_, font_).width;
  if (natural <= frame().width() || natural <= 0) return font_;
  const double smallest = smallestFontSize();
  Font shrunk = font_.withSize(std::max(font_.pointSize * frame().width() / natural, smallest));
  // A measurer that sets text in whole pixel sizes rounds a size up as often as down: step down
  // until the text fits, never below the smallest size allowed.
  constexpr double kStep = 0.5;
  while (shrunk.pointSize > smallest && TextMeasurer::current().lineSize(text_, shrunk).width > frame().width()) {
    shrunk = font_.withSize(std::max(shrunk.pointSize - kStep, smallest));
  }
  return shrunk;
}

std::string Label::displayedText() const {
  if (numberOfLines_ != 1 || lineBreakMode_ != LineBreakMode::byTruncatingTail || text_.empty()) return text_;
  return truncatedTail(text_, displayFont(), frame().width());
}

}  // namespace kit
