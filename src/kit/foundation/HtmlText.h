#pragma once

// The plain text of an HTML fragment or page, as a label shows a message body: parsed by
// libxml2's HTML parser (which copes with the broken markup mail-like bodies carry), markup
// dropped, entities decoded, script and style contents left out. Runs of white space collapse
// to one space as a browser shows them (except inside <pre>); <br> is a line break, and the
// start and end of a block (paragraph, div, list item, heading, table row, ...) begin a new
// line. Line breaks at the very start and end are trimmed.
//
// Nothing when the parser cannot make a document of the bytes; an empty text is empty.

#include <optional>
#include <string>
#include <string_view>

namespace kit {

std::optional<std::string> htmlToPlainText(std::string_view html);

}  // namespace kit
