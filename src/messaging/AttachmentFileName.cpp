/*
 * Cleans the server's file name of control characters and keeps only what follows its last "/" or
 * "\". When nothing usable is left, the name becomes "attachment", plus the link's extension when
 * that extension is short and alphanumeric.
 */
#include "messaging/AttachmentFileName.h"

#include <cctype>
#include <optional>

#include "kit/foundation/URL.h"

namespace {

// C0 controls and DEL as bytes; C1 controls (U+0080 to U+009F) as their two UTF-8 bytes.
std::string withoutControls(std::string_view text) {
  std::string kept;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) continue;
    // 0xC2 followed by 0x80 to 0x9F is the UTF-8 form of U+0080 to U+009F, so both bytes are
    // dropped. A lone 0xC2 at the very end is kept.
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    kept += static_cast<char>(c);
  }
  return kept;
}

bool safeExtension(const std::string& extension) {
  // A link ending in "report.pdf" gives "attachment.pdf". An extension with punctuation, or one
  // longer than 10 characters, adds nothing.
  if (extension.empty() || extension.size() > 10) return false;
  for (char c : extension) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::string attachmentFileName(std::string_view filename, std::string_view link) {
  const std::string clean = withoutControls(filename);
  const size_t cut = clean.find_last_of("/\\");
  std::string name = cut == std::string::npos ? clean : clean.substr(cut + 1);
  // "a/b/.." leaves "..", which falls through to the generated name.
  if (!name.empty() && name != "." && name != "..") return name;
  std::string generated = "attachment";
  if (auto url = kit::URL::fromString(link); url && safeExtension(url->pathExtension())) {
    generated += '.';
    generated += url->pathExtension();
  }
  return generated;
}
