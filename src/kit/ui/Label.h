#pragma once

// Shows one line (or several) of text. Setting the same value again does nothing, so callers
// may configure a reused cell unconditionally. sizeThatFits measures with TextMeasurer.
// A label takes no touches unless told to: a tap on it reaches what lies below.

#include <string>

#include "kit/foundation/Color.h"
#include "kit/foundation/WritingDirection.h"
#include "kit/ui/Font.h"
#include "kit/ui/View.h"

namespace kit {

enum class TextAlignment { natural, left, center, right, justified };
// `alignment`, with natural resolved to the side a text running in `direction` starts from: a
// right-to-left text lies against the right edge. Labels and the text inputs place text by it.
TextAlignment resolvedAlignment(TextAlignment alignment, WritingDirection direction);

enum class LineBreakMode {
  byWordWrapping,
  byCharWrapping,
  byClipping,
  byTruncatingHead,
  byTruncatingTail,
  byTruncatingMiddle
};

class Label : public View {
 public:
  Label() { setUserInteractionEnabled(false); }
  explicit Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
  const char* className() const override { return "Label"; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const Font& font() const { return font_; }
  void setFont(Font font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = std::move(color); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  // The direction the text runs in: its first paragraph's (paragraphDirection).
  WritingDirection writingDirection() const { return paragraphDirection(text_); }
  // Where the lines lie: textAlignment, with natural (the default) resolved to the side the text
  // starts from, so a right-to-left name lies against the right edge.
  TextAlignment resolvedTextAlignment() const;
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);  // 0: as many as the text needs
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode m) {
    lineBreakMode_ = m;
    lineBreakModeChosen_ = true;
  }
  // Whether the screen chose how the text breaks: a label that chose byTruncatingTail declares
  // that a text longer than its room ends in "…" on purpose (the default mode cuts the same way,
  // but as the platform's default, not as the screen's design).
  bool lineBreakModeChosen() const { return lineBreakModeChosen_; }
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool a) { adjustsFontSize_ = a; }
  double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double f) { minimumScaleFactor_ = f; }

  // The text's size: one line for numberOfLines 1, else wrapped to the given width (limited to
  // numberOfLines when that is not 0).
  Size sizeThatFits(Size size) const override;
  // The least size a shrinking label goes down to, so that what it shows stays readable: half
  // its font or 9 points, whichever is larger, or its font scaled by minimumScaleFactor when that
  // is larger still; never more than its font.
  double smallestFontSize() const;
  // The font the text is drawn with: shrunk to fit the width when adjustsFontSizeToFitWidth
  // (as the measurer in force measures it), never below smallestFontSize().
  Font displayFont() const;
  // The text a one-line label shows in its width, in displayFont(): the text itself, or, when
  // the label truncates its tail and the text is wider (a shrinking label: even at its least
  // size), its start closed with "…" (truncatedTail). The "…" ends the text in reading order:
  // drawn in writingDirection(), it lies at the left of a right-to-left line. Other labels: the
  // text itself.
  std::string displayedText() const;

 private:
  std::string text_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::natural;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::byTruncatingTail;
  bool lineBreakModeChosen_ = false;
  bool adjustsFontSize_ = false;
  double minimumScaleFactor_ = 0;
};

}  // namespace kit
