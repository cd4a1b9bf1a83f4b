#pragma once

// A row of a table. Subclasses build their parts in the constructor (or their factory) and
// add them to contentView(); the table sizes the cell to its row. A cell that goes out of view
// waits in the table's reuse pool and gets prepareForReuse() before it is handed out again, so
// a row's configuration must set every element it shows.

#include <memory>
#include <string>

#include "kit/foundation/Geometry.h"
#include "kit/ui/View.h"

namespace kit {

class Label;

enum class TableViewCellStyle { defaultStyle, value1, value2, subtitle };
enum class TableViewCellSelectionStyle { none, blue, gray, defaultStyle };
enum class TableViewCellAccessoryType { none, disclosureIndicator, detailButton, checkmark };

class TableViewCell : public View {
 public:
  static constexpr double defaultHeight = 44;

  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::defaultStyle, std::string reuseIdentifier = {});
  ~TableViewCell() override;
  const char* className() const override { return "TableViewCell"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  TableViewCellStyle style() const { return style_; }

  // The view that holds the cell's parts; it fills the cell.
  const std::shared_ptr<View>& contentView() const;
  // The default style's title label, made on first use.
  const std::shared_ptr<Label>& textLabel() const;

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type) { accessoryType_ = type; }
  // Where the separator under the cell is drawn; a left inset as wide as the cell hides it.
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets insets) { separatorInset_ = insets; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected, bool animated = false);

  // Called before the table hands the cell out again.
  virtual void prepareForReuse() {}

  void layoutSubviews() override;
  // The height a self-sizing row gives the cell: the lowest edge of the content's parts, or
  // the text label's wrapped height with margins, and 44 when there is nothing to measure.
  Size sizeThatFits(Size size) const override;

 private:
  friend class TableView;
  void attachContentView() const;

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  mutable std::shared_ptr<Label> textLabel_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::defaultStyle;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::none;
  EdgeInsets separatorInset_{0, 16, 0, 0};
  bool selected_ = false;
};

}  // namespace kit
