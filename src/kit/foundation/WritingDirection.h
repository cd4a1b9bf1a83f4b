#pragma once

// Which way a paragraph of text runs. A paragraph takes the direction of its first strong
// character (a letter of a script with a direction of its own), skipping digits, punctuation and
// blanks, so "12 مختبر" runs right to left and "Lab 12 — مختبر" left to right; a paragraph
// with no strong character runs left to right. Text is drawn in its paragraph's direction: the
// end of a right-to-left line, and the "…" that closes a cut one, lie at its left.

#include <string_view>

namespace kit {

enum class WritingDirection { leftToRight, rightToLeft };

// The direction of the paragraph `utf8` begins with (up to its first "\n").
WritingDirection paragraphDirection(std::string_view utf8);

}  // namespace kit
