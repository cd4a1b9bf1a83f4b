#pragma once

// Text from outside (a file a person named, a server's address or message) made fit to be
// shown in one line of the console or of a notice in the window: nothing in it can break the
// line, reorder it or arrive as bytes that are no text.
//
//   shownText("bad \xC3( \x1B[2J", 160)  -> "bad \uFFFD( \uFFFD[2J"
//   shownText(longParseError, 160)       -> its first characters, at most 160 bytes, ending in "…"
//
// Each ill-formed UTF-8 sequence (one for each maximal subpart, as the UTF-8 decoders of the
// web replace them) and each control character becomes U+FFFD: the C0 and C1 controls and DEL
// (a line break and a tab among them), the line and paragraph separators, and the bidirectional
// controls (embeddings, overrides, isolates, marks), which would turn the rest of the line
// around. Text longer than `maxBytes` is cut between user-perceived characters, never inside
// one, and ends in "…", the whole no longer than `maxBytes`.

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

inline constexpr size_t kNoTextBound = static_cast<size_t>(-1);

std::string shownText(std::string_view text, size_t maxBytes = kNoTextBound);

}  // namespace kit
