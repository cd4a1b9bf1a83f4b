#pragma once

// The name a downloaded attachment is saved under in the documents folder. The server's
// "filename" is outside input: only its last path component is kept, with "/", "\" and control
// characters removed, so whatever it holds the file lands directly inside the documents folder.
// A name left empty, ".", or ".." is replaced by "attachment" with the link's extension.

#include <string>
#include <string_view>

std::string attachmentFileName(std::string_view filename, std::string_view link);
