#pragma once

// Trimming as the platform's character sets define it. Whitespace: the tab and every Unicode
// space separator (the no-break space and the ideographic space included). Newlines: line feed,
// vertical tab, form feed, carriage return, U+0085 and the line and paragraph separators.

#include <string>
#include <string_view>

namespace kit {

std::string trimmingWhitespace(std::string_view text);
std::string trimmingWhitespaceAndNewlines(std::string_view text);
// True when nothing is left once whitespace and newlines are trimmed.
bool isBlank(std::string_view text);

}  // namespace kit
