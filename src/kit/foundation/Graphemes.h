#pragma once

// User-perceived characters: what a length limit on typed text counts. An emoji with a skin
// tone, a family joined by zero-width joiners, a flag, a letter with combining accents: each is
// one. Counted with ICU's extended grapheme cluster rules; ill-formed UTF-8 counts one per bad
// sequence.

#include <cstddef>
#include <string_view>

namespace kit {

size_t graphemeCount(std::string_view utf8);

// The last boundary between user-perceived characters at or before byte `limit` of `utf8`: the
// length of the longest start of the text that cuts no character in two (the whole text when
// `limit` reaches its end; 0 when its first character runs past `limit`).
size_t graphemeBoundaryAtOrBefore(std::string_view utf8, size_t limit);

}  // namespace kit
