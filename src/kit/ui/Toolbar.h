#pragma once

// A bar of items, typically above a keyboard or a picker: Cancel, a flexible space, Done.
// Items are laid out left to right, spaces sharing what is left over; the shell draws them in
// the frames itemFrames() gives and taps them with tapItem().

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/View.h"

namespace kit {

enum class BarStyle { defaultStyle, black, blackTranslucent };

class Toolbar : public View {
 public:
  static constexpr double height = 44;

  Toolbar() = default;
  explicit Toolbar(Rect frame) : View(frame) {}
  const char* className() const override { return "Toolbar"; }

  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style) { barStyle_ = style; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  const std::optional<Color>& barTintColor() const { return barTintColor_; }
  void setBarTintColor(Color color) { barTintColor_ = std::move(color); }

  // The bar's height, and the screen's width while the bar has none.
  Size sizeThatFits(Size size) const override;

  // Where each item sits, in the bar's coordinates, in item order.
  std::vector<Rect> itemFrames() const;
  // A person taps the first item titled `title` (system items answer to "Done", "Cancel").
  // Returns whether an action ran: not for a disabled item, a space, or a hidden or
  // non-interactive bar.
  bool tapItem(const std::string& title);

 private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
  BarStyle barStyle_ = BarStyle::defaultStyle;
  bool translucent_ = true;
  std::optional<Color> barTintColor_;
};

}  // namespace kit
