#pragma once

// kit's text measuring on real fonts: what the shell draws is what layout measured. Installed
// at start by the shell; it needs a QGuiApplication. Results are cached per font and text.

#include <string>
#include <unordered_map>

#include "kit/ui/TextMeasurer.h"

namespace shell {

class QtTextMeasurer : public kit::TextMeasurer {
 public:
  kit::Size lineSize(const std::string& text, const kit::Font& font) const override;
  double heightForWidth(const std::string& text, const kit::Font& font, double width) const override;

  // Installs a QtTextMeasurer as kit's measurer until the guard goes.
  [[nodiscard]] static kit::ServiceInstall install();

 private:
  static constexpr size_t kCacheLimit = 20000;
  mutable std::unordered_map<std::string, double> widths_;
  mutable std::unordered_map<std::string, double> heights_;
};

}  // namespace shell
