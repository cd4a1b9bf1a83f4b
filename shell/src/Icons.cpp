/*
 * Draws the application's named images as QPainter vector shapes and draws pixel images, scaled to
 * the place they fill. Named images come from a static table of drawing functions, each working in
 * a 24 × 24 box; a name is looked up after any trailing ".png" is dropped. drawImage picks one of
 * two paths: a named image is scaled from the 24 × 24 box into its placed rectangle, while a pixel
 * image goes through pixelImage to get a copy sized for the device pixels it will cover.
 * pixelImage keeps those copies between calls in one static cache bounded by a byte budget.
 */
#include "Icons.h"

#include <QPaintDevice>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

namespace shell {
namespace {

// Each icon draws in a 24 × 24 box with the given main colour.
using IconFn = std::function<void(QPainter&, const QColor&)>;

// One table entry: the drawing function is called with either `own` or the caller's tint, never
// both.
struct Icon {
  QColor own;  // the colour it has when not drawn as a template
  IconFn draw;
};

// Round caps and joins soften the ends and corners of thin strokes; widths are in units of the 24
// × 24 box, so a width of 2 becomes 4 pixels when the icon is drawn at 48.
QPen stroke(const QColor& c, double w = 2) {
  QPen pen(c, w);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Each helper sets both pen and brush, so the state one helper leaves behind never changes how the
// next shape is drawn.
void outline(QPainter& p, const QColor& c, double w = 2) {
  p.setPen(stroke(c, w));
  p.setBrush(Qt::NoBrush);
}

// With no pen, a filled shape keeps its exact outline instead of growing by half a stroke width.
void solid(QPainter& p, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
}

// Drawn as a three-point polyline, not a polygon, so the chevron stays open; its default width of
// 2.4 is heavier than the plain outline's 2.
void chevron(QPainter& p, const QColor& c, QPointF a, QPointF tip, QPointF b, double w = 2.4) {
  outline(p, c, w);
  p.drawPolyline(QPolygonF({a, tip, b}));
}

// The path runs from the tip at (12, 23) up the left side, arcs clockwise over the top of the
// 16-wide circle centred at (12, 9), and comes down the right side back to the tip; the dot goes
// on last in its own colour.
void pinShape(QPainter& p, const QColor& c, const QColor& dot) {
  QPainterPath path;
  path.moveTo(12, 23);
  path.cubicTo(7, 16, 4, 12.5, 4, 9);
  path.arcTo(QRectF(4, 1, 16, 16), 180, -180);
  path.cubicTo(20, 12.5, 17, 16, 12, 23);
  solid(p, c);
  p.drawPath(path);
  solid(p, dot);
  p.drawEllipse(QPointF(12, 9), 3.2, 3.2);
}

// The tail is united with the rounded body so that the outlined form strokes one contour, with no
// seam where the two meet.
void bubble(QPainter& p, const QColor& c, bool filled) {
  QPainterPath path;
  path.addRoundedRect(QRectF(2.5, 3.5, 19, 13.5), 4, 4);
  QPainterPath tail;
  tail.moveTo(7, 16);
  tail.lineTo(6, 21.5);
  tail.lineTo(12, 16.5);
  path = path.united(tail);
  if (filled) {
    solid(p, c);
  } else {
    outline(p, c, 1.8);
  }
  p.drawPath(path);
}

// Two diagonals inset equally from every edge; an inset of 5.5 draws from (5.5, 5.5) to (18.5,
// 18.5).
void crossIn(QPainter& p, const QColor& c, double inset) {
  outline(p, c, 2.4);
  p.drawLine(QPointF(inset, inset), QPointF(24 - inset, 24 - inset));
  p.drawLine(QPointF(24 - inset, inset), QPointF(inset, 24 - inset));
}

// A checked box is filled with no border, because solid replaces the outline's pen; an unchecked
// one is a 1.8 outline. The white tick is drawn only when checked.
void checkBox(QPainter& p, const QColor& c, bool checked, bool round) {
  outline(p, c, 1.8);
  QRectF box(3.5, 3.5, 17, 17);
  if (checked) {
    solid(p, c);
  }
  if (round) {
    p.drawEllipse(box);
  } else {
    p.drawRoundedRect(box, 3, 3);
  }
  if (checked) chevron(p, Qt::white, QPointF(7.5, 12), QPointF(10.8, 15.5), QPointF(16.8, 8.5), 2.2);
}

// The colours and the map are function-local statics, built once on the first call. Because it is
// a std::map, iconNames lists the names in sorted order.
const std::map<std::string, Icon>& icons() {
  static const QColor ink(51, 51, 51);
  static const QColor cyan(0, 183, 217);
  static const QColor pink(247, 0, 119);
  static const std::map<std::string, Icon> table = {
      {"back_aro",
       {ink, [](QPainter& p, const QColor& c) { chevron(p, c, QPointF(15, 4), QPointF(7, 12), QPointF(15, 20)); }}},
      {"dot-bg",
       {ink,
        [](QPainter& p, const QColor& c) {
          solid(p, c);
          // Three dots stacked vertically on the centre line.
          for (double y : {5.0, 12.0, 19.0}) p.drawEllipse(QPointF(12, y), 2.2, 2.2);
        }}},
      {"menu",
       {ink,
        [](QPainter& p, const QColor& c) {
          outline(p, c, 2.2);
          for (double y : {6.0, 12.0, 18.0}) p.drawLine(QPointF(4, y), QPointF(20, y));
        }}},
      {"interface",
       {cyan,
        [](QPainter& p, const QColor& c) {  // home
          QPainterPath roof;
          roof.moveTo(3, 12);
          roof.lineTo(12, 3.5);
          roof.lineTo(21, 12);
          outline(p, c, 2);
          p.drawPath(roof);
          // The walls are an open polyline hanging under the roof; the door is a separate
          // rectangle.
          p.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(6, 20.5), QPointF(18, 20.5), QPointF(18, 10)}));
          p.drawRect(QRectF(10, 14, 4, 6.5));
        }}},
      {"signs",
       {cyan,
        [](QPainter& p, const QColor& c) {  // collected: a clipboard with a tick
          outline(p, c, 1.8);
          p.drawRoundedRect(QRectF(5, 4, 14, 17.5), 2, 2);
          // The clip at the top is filled over the board's outline.
          solid(p, c);
          p.drawRoundedRect(QRectF(9, 2.5, 6, 3.5), 1, 1);
          chevron(p, c, QPointF(8.5, 13), QPointF(11, 15.5), QPointF(15.5, 10), 2);
        }}},
      {"mylocationIcon",
       {QColor(0, 122, 255),
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          p.drawEllipse(QPointF(12, 12), 7, 7);
          // Four short ticks at the compass points, lying outside the ring of radius 7.
          for (auto [a, b] : {std::pair{QPointF(12, 1.5), QPointF(12, 5)},
                              {QPointF(12, 19), QPointF(12, 22.5)},
                              {QPointF(1.5, 12), QPointF(5, 12)},
                              {QPointF(19, 12), QPointF(22.5, 12)}}) {
            p.drawLine(a, b);
          }
          solid(p, c);
          p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
        }}},
      {"(Message)", {cyan, [](QPainter& p, const QColor& c) { bubble(p, c, false); }}},
      {"multimedia-option",
       {cyan,
        [](QPainter& p, const QColor& c) {  // log out: a door and an arrow
          outline(p, c, 1.8);
          p.drawPolyline(QPolygonF({QPointF(13, 4), QPointF(5, 4), QPointF(5, 20), QPointF(13, 20)}));
          p.drawLine(QPointF(10, 12), QPointF(21, 12));
          chevron(p, c, QPointF(17, 8), QPointF(21, 12), QPointF(17, 16), 1.8);
        }}},
      {"Tavu_Laboratories",
       {cyan,
        [](QPainter& p, const QColor& c) {  // the laboratory's mark: a flask
          solid(p, c);
          // The disc fills the whole box; the white flask outline and its filled lower part are
          // drawn on top of it.
          p.drawEllipse(QRectF(0.5, 0.5, 23, 23));
          QPainterPath flask;
          flask.moveTo(10, 5);
          flask.lineTo(14, 5);
          flask.lineTo(14, 10);
          flask.lineTo(18.5, 18);
          flask.lineTo(5.5, 18);
          flask.lineTo(10, 10);
          flask.closeSubpath();
          outline(p, Qt::white, 1.6);
          p.drawPath(flask);
          solid(p, Qt::white);
          // The liquid's top edge at y 14.5 runs roughly along the flask's slanted sides, down to
          // its base at y 18.
          p.drawPolygon(QPolygonF({QPointF(7.6, 14.5), QPointF(16.4, 14.5), QPointF(18.5, 18), QPointF(5.5, 18)}));
        }}},
      {"pin", {QColor(234, 67, 53), [](QPainter& p, const QColor& c) { pinShape(p, c, Qt::white); }}},
      {"location",
       {QColor(0, 122, 255),
        [](QPainter& p, const QColor& c) {  // directions
          solid(p, c);
          p.drawRoundedRect(QRectF(2, 2, 20, 20), 5, 5);
          solid(p, Qt::white);
          p.drawPolygon(QPolygonF({QPointF(6, 13), QPointF(18, 6), QPointF(13, 18), QPointF(12, 13)}));
        }}},
      {"Flag",
       {QColor(52, 199, 89),
        [](QPainter& p, const QColor& c) {
          // The pole is always drawn in a fixed grey, so only the cloth follows the colour passed
          // in.
          outline(p, QColor(80, 80, 80), 1.8);
          p.drawLine(QPointF(6, 3), QPointF(6, 22));
          solid(p, c);
          p.drawPolygon(QPolygonF({QPointF(6.8, 3.5), QPointF(19.5, 7.5), QPointF(6.8, 12.5)}));
        }}},
      {"ic_arrived",
       {ink,
        [](QPainter& p, const QColor& c) {  // arrived: a flag on a base
          outline(p, c, 1.8);
          p.drawLine(QPointF(7, 3), QPointF(7, 20));
          p.drawLine(QPointF(3.5, 20.5), QPointF(14, 20.5));
          solid(p, c);
          p.drawPolygon(QPolygonF({QPointF(7.8, 3.5), QPointF(19, 7), QPointF(7.8, 11)}));
        }}},
      {"close", {Qt::white, [](QPainter& p, const QColor& c) { crossIn(p, c, 5.5); }}},
      // A bare cross: the chips that show it lay it on a white disc of their own and tint it.
      {"close-1", {QColor(247, 0, 119), [](QPainter& p, const QColor& c) { crossIn(p, c, 7); }}},
      {"close-cross-in-circular-outlined-interface-button",
       {ink,
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          p.drawEllipse(QRectF(2, 2, 20, 20));
          crossIn(p, c, 8);
        }}},
      {"messenger", {Qt::white, [](QPainter& p, const QColor& c) { bubble(p, c, false); }}},
      {"chat", {cyan, [](QPainter& p, const QColor& c) { bubble(p, c, true); }}},
      {"gestures",
       {ink,
        [](QPainter& p, const QColor& c) {  // collect: a specimen tube
          outline(p, c, 1.8);
          // Rotation is about the box centre; restore undoes the transform so later drawing is not
          // rotated.
          p.save();
          p.translate(12, 12);
          p.rotate(35);
          p.drawRoundedRect(QRectF(-3.5, -10, 7, 20), 3.5, 3.5);
          solid(p, c);
          p.drawRect(QRectF(-4.5, -11, 9, 3.5));
          p.drawRoundedRect(QRectF(-2.5, 1, 5, 8), 2.5, 2.5);
          p.restore();
        }}},
      {"search",
       {QColor(142, 142, 147),
        [](QPainter& p, const QColor& c) {
          outline(p, c, 2.2);
          p.drawEllipse(QPointF(10, 10), 6, 6);
          p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
        }}},
      {"select_check", {cyan, [](QPainter& p, const QColor& c) { checkBox(p, c, true, false); }}},
      {"unselect_check", {QColor(142, 142, 147), [](QPainter& p, const QColor& c) { checkBox(p, c, false, false); }}},
      {"checked", {cyan, [](QPainter& p, const QColor& c) { checkBox(p, c, true, true); }}},
      {"unchecked", {QColor(142, 142, 147), [](QPainter& p, const QColor& c) { checkBox(p, c, false, true); }}},
      {"down",
       {ink, [](QPainter& p, const QColor& c) { chevron(p, c, QPointF(5, 9), QPointF(12, 16), QPointF(19, 9)); }}},
      {"plus",
       {ink,
        [](QPainter& p, const QColor& c) {
          outline(p, c, 2.4);
          p.drawLine(QPointF(12, 4), QPointF(12, 20));
          p.drawLine(QPointF(4, 12), QPointF(20, 12));
        }}},
      {"camera",
       {ink,
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          QPainterPath body;
          body.addRoundedRect(QRectF(2.5, 7, 19, 13), 2.5, 2.5);
          p.drawPath(body);
          p.drawPolyline(QPolygonF({QPointF(8, 7), QPointF(9.5, 4.5), QPointF(14.5, 4.5), QPointF(16, 7)}));
          p.drawEllipse(QPointF(12, 13.5), 3.8, 3.8);
        }}},
      {"send",
       {ink,
        [](QPainter& p, const QColor& c) {
          solid(p, c);
          p.drawPolygon(QPolygonF({QPointF(2.5, 4), QPointF(21.5, 12), QPointF(2.5, 20), QPointF(5, 12.8),
                                   QPointF(13, 12), QPointF(5, 11.2)}));
        }}},
      {"attach",
       {ink,
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          QPainterPath clip;
          clip.moveTo(15.5, 7);
          clip.lineTo(8.5, 15.5);
          clip.arcTo(QRectF(7, 13, 5, 5), 210, 180);
          clip.lineTo(18, 8.5);
          clip.arcTo(QRectF(14, 3, 7.5, 7.5), 30, 180);
          clip.lineTo(5.5, 14.5);
          clip.arcTo(QRectF(3, 13, 10, 10), 210, 180);
          clip.lineTo(18.5, 13);
          p.drawPath(clip);
        }}},
      {"clock",
       {QColor(110, 110, 115),
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          p.drawEllipse(QPointF(12, 12), 9, 9);
          p.drawPolyline(QPolygonF({QPointF(12, 6.5), QPointF(12, 12), QPointF(16, 14)}));
        }}},
      {"warning",
       {QColor(255, 149, 0),
        [](QPainter& p, const QColor& c) {
          solid(p, c);
          QPainterPath tri;
          tri.moveTo(12, 2.5);
          tri.lineTo(22.5, 21);
          tri.lineTo(1.5, 21);
          tri.closeSubpath();
          p.drawPath(tri);
          // The exclamation mark is always white, whatever colour the triangle is given.
          outline(p, Qt::white, 2.2);
          p.drawLine(QPointF(12, 9), QPointF(12, 14.5));
          solid(p, Qt::white);
          p.drawEllipse(QPointF(12, 18), 1.3, 1.3);
        }}},
      {"phone",
       {QColor(52, 199, 89),
        [](QPainter& p, const QColor& c) {
          solid(p, c);
          QPainterPath handset;
          handset.moveTo(6.5, 3);
          handset.lineTo(9.5, 3.5);
          handset.lineTo(10.5, 8.5);
          handset.lineTo(8.3, 10);
          handset.cubicTo(9.5, 12.8, 11.2, 14.5, 14, 15.7);
          handset.lineTo(15.5, 13.5);
          handset.lineTo(20.5, 14.5);
          handset.lineTo(21, 17.5);
          handset.cubicTo(19.5, 20.5, 16.5, 21.5, 12.5, 19);
          handset.cubicTo(8, 16.5, 5.5, 13, 4, 9.5);
          handset.cubicTo(3, 6.5, 4, 4, 6.5, 3);
          p.drawPath(handset);
        }}},
      {"transfer",
       {QColor(88, 86, 214),
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          p.drawLine(QPointF(4, 8), QPointF(19, 8));
          chevron(p, c, QPointF(15.5, 4.5), QPointF(19, 8), QPointF(15.5, 11.5), 1.8);
          p.drawLine(QPointF(20, 16), QPointF(5, 16));
          chevron(p, c, QPointF(8.5, 12.5), QPointF(5, 16), QPointF(8.5, 19.5), 1.8);
        }}},
      {"back",
       {ink, [](QPainter& p, const QColor& c) { chevron(p, c, QPointF(15, 4), QPointF(7, 12), QPointF(15, 20)); }}},
      {"printer",
       {ink,
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          p.drawRect(QRectF(7, 3, 10, 6));
          p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
          p.drawRect(QRectF(7, 14, 10, 7));
          solid(p, c);
          p.drawEllipse(QPointF(18, 12), 1, 1);
        }}},
      {"gallery",
       {ink,
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
          solid(p, c);
          p.drawEllipse(QPointF(8.5, 9.5), 1.8, 1.8);
          p.drawPolygon(
              QPolygonF({QPointF(5, 17.5), QPointF(10, 12), QPointF(13, 15), QPointF(16, 11.5), QPointF(19.5, 17.5)}));
        }}},
      {"missed_draw",
       {QColor(255, 59, 48),
        [](QPainter& p, const QColor& c) {  // a draw that did not happen
          outline(p, c, 1.8);
          p.drawEllipse(QPointF(12, 12), 9, 9);
          p.drawLine(QPointF(6, 18), QPointF(18, 6));
        }}},
      {"collect_specimen",
       {QColor(52, 199, 89),
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          p.drawRoundedRect(QRectF(8, 2.5, 8, 19), 4, 4);
          chevron(p, c, QPointF(9.5, 13), QPointF(11.5, 15.5), QPointF(15, 10.5), 1.8);
        }}},
      {"filter",
       {ink,
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          p.drawPolygon(QPolygonF(
              {QPointF(3, 5), QPointF(21, 5), QPointF(14, 13), QPointF(14, 20), QPointF(10, 18), QPointF(10, 13)}));
        }}},
      {"refresh",
       {ink,
        [](QPainter& p, const QColor& c) {
          outline(p, c, 2);
          // drawArc takes angles in sixteenths of a degree: it starts at 60° and sweeps 280°,
          // leaving an 80° gap at the upper right where the arrowhead sits.
          p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
          solid(p, c);
          p.drawPolygon(QPolygonF({QPointF(15, 2.5), QPointF(20.5, 6), QPointF(14.5, 9.5)}));
        }}},
      {"status",
       {QColor(0, 183, 217),
        [](QPainter& p, const QColor& c) {
          outline(p, c, 1.8);
          p.drawEllipse(QPointF(12, 12), 8, 8);
          solid(p, c);
          p.drawEllipse(QPointF(12, 12), 4, 4);
        }}},
  };
  return table;
}

// Drops ".png" only when something comes before it: "pin.png" becomes "pin", and ".png" alone is
// kept unchanged.
std::string normalized(const std::string& name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) return name.substr(0, name.size() - 4);
  return name;
}

// The placeholder for a name the table lacks: a framed picture with a sun and hills.
void drawMissing(QPainter& p, const QColor& c) {
  outline(p, c, 1.5);
  p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
  solid(p, c);
  p.drawEllipse(QPointF(8, 9.5), 1.8, 1.8);
  p.drawPolygon(QPolygonF({QPointF(4.5, 18), QPointF(10, 12), QPointF(13, 15), QPointF(16, 11.5), QPointF(19.5, 18)}));
}

// Where content of size `natural` goes in `target`. For a 24 × 24 natural size in a 100 × 50
// target, sx is about 4.17 and sy about 2.08. Fit uses 2.08, giving 50 × 50 at x 25 to 75; fill
// uses 4.17, giving 100 × 100 at y -25 to 75. Center keeps the natural size and may spill past the
// target.
QRectF placed(const QSizeF& natural, const QRectF& target, kit::ContentMode mode) {
  // An empty natural size would divide by zero below, so the target is used as it is.
  if (natural.isEmpty()) return target;
  switch (mode) {
    case kit::ContentMode::scaleToFill: return target;
    case kit::ContentMode::center:
      return QRectF(target.center().x() - natural.width() / 2, target.center().y() - natural.height() / 2,
                    natural.width(), natural.height());
    case kit::ContentMode::scaleAspectFit:
    case kit::ContentMode::scaleAspectFill: {
      double sx = target.width() / natural.width();
      double sy = target.height() / natural.height();
      double s = mode == kit::ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      QSizeF size = natural * s;
      return QRectF(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2, size.width(),
                    size.height());
    }
  }
  // Any mode not named in the switch stretches to the target.
  return target;
}

}  // namespace

bool hasIcon(const std::string& name) { return icons().count(normalized(name)) != 0; }

std::vector<std::string> iconNames() {
  std::vector<std::string> names;
  for (const auto& [name, icon] : icons()) names.push_back(name);
  // Listed alongside the table's names because fillPattern draws it, although the table has no
  // entry for it.
  names.push_back("background-bg");
  return names;
}

QImage pixelImage(const kit::Image& image, QSize wanted) {
  // Keyed by the image and its pixels' address (a new photo in the same Image is new pixels).
  // What is kept is at most what a view draws: a 12-megapixel photo in a small button is held
  // here at the button's size, not as a second 48 MB copy.
  struct Cached {
    const uint8_t* data;
    QImage qimage;
  };
  // The cache's budget, 32 MiB of image bytes.
  constexpr qsizetype kCacheBytes = 32 * 1024 * 1024;
  // Keyed by the Image object's address; each entry also keeps the pixel pointer, so new pixels in
  // the same object are noticed.
  static std::unordered_map<const kit::Image*, Cached> cache;
  static qsizetype cachedBytes = 0;
  // Empty images, and buffers shorter than width × height × 4 bytes, yield a null QImage, which
  // drawImage skips.
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4) {
    return {};
  }
  const QSize full(image.width, image.height);
  // Scaled to cover `wanted`, never up.
  QSize size = full;
  // Scales only when both wanted sides are smaller; the default invalid size means full size. For
  // a 4000 × 3000 image with 200 × 100 wanted, expanding gives 200 × 150, which covers the
  // request.
  if (wanted.isValid() && wanted.width() < full.width() && wanted.height() < full.height()) {
    size = full.scaled(wanted, Qt::KeepAspectRatioByExpanding).boundedTo(full);
  }
  auto it = cache.find(&image);
  // A hit needs the same pixels and a copy at least as large as asked for, so a larger copy cached
  // earlier also serves smaller requests.
  if (it != cache.end() && it->second.data == image.rgba.data() && it->second.qimage.width() >= size.width() &&
      it->second.qimage.height() >= size.height()) {
    return it->second.qimage;
  }
  // A stale or too-small entry is dropped, and its bytes are uncounted, before its replacement is
  // made.
  if (it != cache.end()) {
    cachedBytes -= it->second.qimage.sizeInBytes();
    cache.erase(it);
  }
  // Wraps the kit buffer without copying: four bytes per pixel and rows of width × 4 bytes.
  const QImage view(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
  // A deep copy either way: the kit image may go away while Qt still holds the picture.
  QImage q = size == full ? view.copy() : view.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // When the new copy would pass the budget, the whole cache is emptied rather than evicting
  // single entries; the new copy is still stored afterwards.
  if (cachedBytes + q.sizeInBytes() > kCacheBytes) {
    cache.clear();
    cachedBytes = 0;
  }
  cache[&image] = Cached{image.rgba.data(), q};
  cachedBytes += q.sizeInBytes();
  return q;
}

void drawImage(QPainter& p, const kit::Image& image, const QRectF& target, kit::ContentMode mode, const QColor& tint) {
  // An empty target draws nothing, which also keeps the scale below from working with a zero box.
  if (target.isEmpty()) return;
  // save and restore bracket the clip, transform and render hints set below, so the caller's
  // painter comes back unchanged.
  p.save();
  // Aspect fill spills past the target, so drawing is clipped to it.
  if (mode == kit::ContentMode::scaleAspectFill) p.setClipRect(target, Qt::IntersectClip);
  if (image.isNamed()) {
    // Named icons are placed as 24 × 24 content, so aspect fit in a 48 × 32 target gives a centred
    // 32 × 32 box.
    QRectF box = placed(QSizeF(24, 24), target, mode);
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    p.setRenderHint(QPainter::Antialiasing);
    auto it = icons().find(normalized(image.name));
    if (it == icons().end()) {
      // An unknown name draws the placeholder in grey, or in the tint for a template image.
      drawMissing(p, image.templateRendering ? tint : QColor(142, 142, 147));
    } else {
      it->second.draw(p, image.templateRendering ? tint : it->second.own);
    }
  } else {
    const QRectF box = placed(QSizeF(image.width, image.height), target, mode);
    // The box is mapped through the painter's current transform and multiplied by the device pixel
    // ratio, so the requested size matches the pixels actually covered. A 50 × 50 box at ratio 2
    // asks for 100 × 100, rounded up.
    const QRectF onDevice = p.transform().mapRect(box);
    // With no paint device the ratio is taken as 1.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage q =
        pixelImage(image, QSize(int(std::ceil(onDevice.width() * ratio)), int(std::ceil(onDevice.height() * ratio))));
    if (!q.isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      if (image.templateRendering) {
        // SourceIn keeps each pixel's alpha and replaces its colour with the tint. The copy is
        // converted to a format QPainter can paint into, and the cached image is left untouched.
        QImage tinted = q.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tp(&tinted);
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(tinted.rect(), tint);
        tp.end();
        p.drawImage(box, tinted);
      } else {
        p.drawImage(box, q);
      }
    }
  }
  p.restore();
}

void fillPattern(QPainter& p, const QRectF& rect, const std::string& name) {
  // The side menu's backdrop: a pale wash with a fine diagonal weave.
  if (normalized(name) == "background-bg") {
    // The wash runs top to bottom inside `rect`.
    QLinearGradient wash(rect.topLeft(), rect.bottomLeft());
    wash.setColorAt(0, QColor(232, 246, 250));
    wash.setColorAt(1, QColor(250, 252, 253));
    p.fillRect(rect, wash);
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.setPen(QPen(QColor(0, 183, 217, 18), 1));
    // Lines start one rect-height left of the rect, so 45° lines rising to the right also cover
    // the lower-left corner. They are 14 units apart, very faint at alpha 18, and clipped to
    // `rect`.
    for (double x = rect.left() - rect.height(); x < rect.right(); x += 14) {
      p.drawLine(QPointF(x, rect.bottom()), QPointF(x + rect.height(), rect.top()));
    }
    p.restore();
    return;
  }
  // Any other pattern name fills with a flat light grey.
  p.fillRect(rect, QColor(240, 240, 240));
}

}  // namespace shell
