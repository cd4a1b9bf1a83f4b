#pragma once

// Percent-encoding of URL components: every byte outside the component's allowed set becomes
// "%" and two upper-case hexadecimal digits. The sets are those of the platform's URL
// character sets; `unreserved` (letters, digits and "-._~") is the strictest and suits a value
// that must stay one component whatever it holds, such as a phone number placed in a link.

#include <optional>
#include <string>
#include <string_view>

namespace kit {

enum class UrlCharacters {
  unreserved,   // A-Z a-z 0-9 - . _ ~
  path,         // unreserved and ! $ & ' ( ) * + , / : ; = @
  pathSegment,  // as path, without "/"
  query,        // as path, and ?
  fragment,     // as query
  host,         // unreserved and ! $ & ' ( ) * + , : ; = [ ]
  user,         // unreserved and ! $ & ' ( ) * + , ; =
};

std::string percentEncode(std::string_view text, UrlCharacters allowed);

// Decodes every "%XX"; nothing when a "%" is not followed by two hexadecimal digits.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace kit
