#pragma once

// application/x-www-form-urlencoded as the WHATWG URL standard writes it, the encoding of every
// form request body: the text's UTF-8 bytes; ASCII letters, digits and "*-._" unchanged; a
// space as "+"; every other byte as "%" and two upper-case hexadecimal digits. Keys and values
// are encoded alike, so "&", "=" and "+" inside a value never split or change a field.
// The standard encodes characters, not bytes: text that is not well-formed UTF-8 has each
// ill-formed sequence replaced by U+FFFD ("%EF%BF%BD"), one for each maximal subpart, as the
// standard's UTF-8 decoder and Unicode's recommended practice replace them ("\xE2\x82x" is
// "%EF%BF%BDx", "\xC0\xAF" is "%EF%BF%BD%EF%BF%BD").
//
//   formEncode("a b&c@lab.example")  -> "a+b%26c%40lab.example"
//   formBody({{"email", "x"}, {"password", "p=w"}}) -> "email=x&password=p%3Dw"
//   formBody({}) -> ""  (a request without fields sends zero bytes)

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

using FormFields = std::vector<std::pair<std::string, std::string>>;

std::string formEncode(std::string_view text);

// Each field as key=value, joined by "&", in the order given.
std::string formBody(const FormFields& fields);

// The reverse, for whoever reads such a body (the stand-in server, tests): fields split on "&",
// empty pieces skipped, key and value split at the first "=", "+" read as a space and "%XX"
// decoded; a "%" not followed by two hexadecimal digits is kept as it is, as the standard says.
std::string formDecode(std::string_view text);
FormFields parseFormBody(std::string_view body);

}  // namespace kit
