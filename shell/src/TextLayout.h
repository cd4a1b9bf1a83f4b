#pragma once

// Where the text inputs draw their text, so that drawing, a click placing the caret and the
// caret keys agree: a text field's and a search bar's one line, and a text view's lines wrapped
// as the renderer wraps them. Coordinates are the input's bounds; offsets are bytes of its UTF-8
// text, as kit's selection counts them.

#include <QRectF>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Font.h"
#include "kit/ui/Label.h"

namespace kit {
class SearchBar;
class TextField;
class TextView;
class View;
}  // namespace kit

namespace shell::draw {

Qt::Alignment horizontal(kit::TextAlignment a);
Qt::LayoutDirection qtDirection(kit::WritingDirection d);
// A bullet per character, as secure text shows.
QString secure(const std::string& text);

// A one-line input's text: the text area, where the text starts, its width, what is shown
// (bullets for secure text, the placeholder when empty; not being edited, cut as kit cut it) and
// the direction it is drawn in (its text's, as a label's).
struct FieldText {
  QRectF area;
  double x;
  double width;
  QString shown;
  kit::Font font;
  bool secure = false;
  Qt::LayoutDirection direction = Qt::LeftToRight;
};
FieldText fieldText(const kit::TextField& field);
FieldText searchText(const kit::SearchBar& bar);
// The x at which the caret before byte `offset` of `text` is drawn (in a right-to-left line the
// text's end lies at its left), and the caret position nearest to `x`.
double lineOffsetX(const FieldText& laid, const std::string& text, size_t offset);
size_t lineOffsetAt(const FieldText& laid, const std::string& text, double x);
double fieldOffsetX(const kit::TextField& field, const FieldText& laid, size_t offset);
size_t fieldOffsetAt(const kit::TextField& field, double x);

// A text view's lines: each one's first byte, the byte after the last one it shows (blanks at a
// wrap and the "\n" are on no line), how far the caret goes on it (the last line of a paragraph
// also takes the blanks typed at its end) and where it starts across.
struct ViewLine {
  size_t start;
  size_t end;
  size_t caretEnd;
  double x;
};
struct ViewText {
  std::vector<ViewLine> lines;  // at least one
  double top;                   // the first line's top
  kit::Font font;
  double lineHeight() const { return font.lineHeight(); }
};
ViewText viewText(const kit::TextView& view);
// The line the caret at `offset` is drawn on (the last one starting at or before it).
size_t viewLineOf(const ViewText& laid, size_t offset);
double viewOffsetX(const ViewText& laid, const std::string& text, size_t offset);
// The caret position on `line` nearest to `x`, and the one nearest to a point.
size_t viewOffsetAt(const ViewText& laid, const std::string& text, size_t line, double x);
size_t viewOffsetAt(const kit::TextView& view, QPointF point);

// The caret position nearest to `local` (bounds coordinates) in any of the text inputs; nothing
// for another view.
std::optional<size_t> caretOffsetAt(const kit::View& view, QPointF local);

}  // namespace shell::draw
