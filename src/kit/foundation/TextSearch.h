#pragma once

// Substring search that ignores case and accents, as a search field expects: "jose" finds
// "José", "MULLER" finds "Müller", "strasse" finds "Straße". Both texts are case-folded with
// Unicode's full folding, decomposed, and stripped of their non-spacing marks before they are
// compared. Letters that are not a base letter plus an accent ("ø", "ł") stay themselves.

#include <string>
#include <string_view>

namespace kit {

// False for an empty needle (or one that is nothing but accents), as the platform answers.
bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle);

// The folded form both sides are compared in, as UTF-8; for callers that search one text for
// many needles or many texts for one needle.
std::string foldedForSearch(std::string_view text);

}  // namespace kit
