#pragma once

// User-perceived characters: what a length limit on typed text counts. An emoji with a skin
// tone, a family joined by zero-width joiners, a flag, a letter with combining accents: each is
// one. Counted with ICU's extended grapheme cluster rules; ill-formed UTF-8 counts one per bad
// sequence.

#include <cstddef>
#include <string_view>

namespace kit {

size_t graphemeCount(std::string_view utf8);

}  // namespace kit
