#pragma once

// Measures text for layout. kit's default is deterministic so that tests can state sizes:
// every user-perceived character is half the font size wide, a line is 1.2 times the font
// size high, and lines break at the last character that fits (paragraphs at "\n"). The desktop
// shell installs a measurer backed by real fonts.

#include <memory>
#include <string>

#include "kit/foundation/Geometry.h"
#include "kit/foundation/ServiceSlot.h"
#include "kit/ui/Font.h"

namespace kit {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The size of `text` set on one line (no wrapping; "\n" is drawn as nothing).
  virtual Size lineSize(const std::string& text, const Font& font) const = 0;
  // The height `text` needs when wrapped to `width`, with as many lines as it takes.
  virtual double heightForWidth(const std::string& text, const Font& font, double width) const = 0;

  // The measurer in force: the default until another is installed.
  static const TextMeasurer& current();
  // Installs `measurer` until the guard goes; nullptr restores the default.
  [[nodiscard]] static ServiceInstall install(std::shared_ptr<TextMeasurer> measurer);
};

// `text` on one line in `width`: whole when it fits; else cut at the end and closed with "…"
// (blanks before the cut dropped), as long as fits with the "…" by the measurer in force; "…"
// alone when not even one character does. Paragraphs run together with a blank.
std::string truncatedTail(const std::string& text, const Font& font, double width);

class DefaultTextMeasurer : public TextMeasurer {
 public:
  Size lineSize(const std::string& text, const Font& font) const override;
  double heightForWidth(const std::string& text, const Font& font, double width) const override;
  // How many lines `text` takes at `width`: 0 for the empty text.
  int lineCount(const std::string& text, const Font& font, double width) const;
};

}  // namespace kit
