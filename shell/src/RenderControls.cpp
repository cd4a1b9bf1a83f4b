// Buttons, images, spinners, progress bars, table cells and the table's own drawing (separators
// and a swiped row's actions), and the dispatch of every kind's content.

#include <QPainterPath>
#include <cmath>

#include "Fonts.h"
#include "Icons.h"
#include "Renderer.h"
#include "ShellLayout.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

namespace shell::draw {
namespace {

// Scales the colour's existing alpha by the opacity.
QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(float(c.alphaF() * opacity));
  return c;
}

// Eight spokes run from 45% of the radius out to the full radius, rotated by the turn at ctx.now.
// Spoke i has opacity 0.25 + 0.75·i/7, so spoke 0 is at 0.25 and spoke 7 at 1.
void spinner(DrawContext& ctx, QPointF centre, double radius, const QColor& color) {
  const double turn = Renderer::spinnerTurn(ctx.now, 8);
  for (int i = 0; i < 8; ++i) {
    double a = (i / 8.0 + turn) * 2 * M_PI;
    QColor spoke = withOpacity(color, (0.25 + 0.75 * i / 7.0) * ctx.opacity);
    ctx.p.setPen(QPen(spoke, std::max(1.5, radius / 4.5), Qt::SolidLine, Qt::RoundCap));
    ctx.p.drawLine(centre + QPointF(std::cos(a), std::sin(a)) * radius * 0.45,
                   centre + QPointF(std::cos(a), std::sin(a)) * radius);
  }
  // Registers the box 2 points beyond the radius as moving, due to change at the next spin step,
  // so the widget repaints it then.
  ctx.renderer.markMoving(ctx.p, QRectF(centre, centre).adjusted(-radius - 2, -radius - 2, radius + 2, radius + 2),
                          Renderer::spinnerStepIn(ctx.now, 8));
}

void button(DrawContext& ctx, kit::Button& b, const QRectF& bounds) {
  if (auto background = b.currentBackgroundImage()) {
    drawImage(ctx.p, *background, bounds, kit::ContentMode::scaleToFill, qcolor(b.tintColor()));
  }
  const QColor tint = withOpacity(qcolor(b.tintColor()), ctx.opacity);
  QPainter& p = ctx.p;
  // Only these two types get a glyph, in a 22-point circle; every other type draws nothing here
  // beyond its background image.
  switch (b.buttonType()) {
    case kit::ButtonType::detailDisclosure: {
      QRectF circle(bounds.center().x() - 11, bounds.center().y() - 11, 22, 22);
      p.setPen(QPen(tint, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(circle);
      p.setFont(qtFont(kit::Font::boldSystem(14)));
      p.drawText(circle, Qt::AlignCenter, QStringLiteral("i"));
      break;
    }
    case kit::ButtonType::contactAdd: {
      QRectF circle(bounds.center().x() - 11, bounds.center().y() - 11, 22, 22);
      p.setPen(QPen(tint, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(circle);
      p.drawLine(circle.center() - QPointF(5, 0), circle.center() + QPointF(5, 0));
      p.drawLine(circle.center() - QPointF(0, 5), circle.center() + QPointF(0, 5));
      break;
    }
    default: break;
  }
}

void imageView(DrawContext& ctx, kit::ImageView& view, const QRectF& bounds) {
  const auto& image = view.displayedImage();
  if (!image) return;
  // Saving and restoring the painter keeps the opacity from reaching later drawing.
  ctx.p.save();
  ctx.p.setOpacity(ctx.opacity);
  drawImage(ctx.p, *image, bounds, view.contentMode(), qcolor(view.tintColor()));
  ctx.p.restore();
}

void progressView(DrawContext& ctx, kit::ProgressView& view, const QRectF& bounds) {
  // The track is at most 4 tall and centred; the bar style has square ends and other styles round
  // them by half the height. The fill is the track width times progress, so 0.25 on 200 points is
  // 50.
  double h = std::min(bounds.height(), 4.0);
  QRectF track(0, (bounds.height() - h) / 2, bounds.width(), h);
  QColor trackColor = view.trackTintColor() ? qcolor(*view.trackTintColor()) : QColor(229, 229, 234);
  QColor barColor = view.progressTintColor() ? qcolor(*view.progressTintColor()) : qcolor(view.tintColor());
  double radius = view.style() == kit::ProgressViewStyle::bar ? 0 : h / 2;
  QPainterPath t;
  t.addRoundedRect(track, radius, radius);
  ctx.p.fillPath(t, withOpacity(trackColor, ctx.opacity));
  QPainterPath fill;
  fill.addRoundedRect(QRectF(track.left(), track.top(), track.width() * view.progress(), h), radius, radius);
  ctx.p.fillPath(fill, withOpacity(barColor, ctx.opacity));
}

void tableCell(DrawContext& ctx, kit::TableViewCell& cell, const QRectF& bounds) {
  // The selection grey is skipped when the cell's selection style is none.
  if (cell.isSelected() && cell.selectionStyle() != kit::TableViewCellSelectionStyle::none) {
    ctx.p.fillRect(bounds, withOpacity(QColor(209, 209, 214), ctx.opacity));
  }
  QPainter& p = ctx.p;
  // Accessories are centred 20 points from the cell's right edge.
  QPointF mid(bounds.right() - 20, bounds.center().y());
  switch (cell.accessoryType()) {
    case kit::TableViewCellAccessoryType::disclosureIndicator:
      p.setPen(QPen(withOpacity(QColor(196, 196, 199), ctx.opacity), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({mid + QPointF(-3, -6), mid + QPointF(3, 0), mid + QPointF(-3, 6)}));
      break;
    case kit::TableViewCellAccessoryType::checkmark:
      p.setPen(
          QPen(withOpacity(qcolor(cell.tintColor()), ctx.opacity), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({mid + QPointF(-6, 0), mid + QPointF(-2, 5), mid + QPointF(6, -6)}));
      break;
    case kit::TableViewCellAccessoryType::detailButton: {
      QRectF circle(mid.x() - 10, mid.y() - 10, 20, 20);
      p.setPen(QPen(withOpacity(qcolor(cell.tintColor()), ctx.opacity), 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(circle);
      p.setFont(qtFont(kit::Font::boldSystem(13)));
      p.drawText(circle, Qt::AlignCenter, QStringLiteral("i"));
      break;
    }
    case kit::TableViewCellAccessoryType::none: break;
  }
}

}  // namespace

// Returns true for every kind it knows, even when it draws nothing, such as a stopped activity
// indicator.
bool controls(DrawContext& ctx, kit::View& view, const QRectF& bounds) {
  if (auto* b = dynamic_cast<kit::Button*>(&view)) {
    button(ctx, *b, bounds);
    return true;
  }
  if (auto* iv = dynamic_cast<kit::ImageView*>(&view)) {
    imageView(ctx, *iv, bounds);
    return true;
  }
  if (auto* ai = dynamic_cast<kit::ActivityIndicator*>(&view)) {
    if (ai->isAnimating()) {
      // The radius is half the shorter side, less 1.
      spinner(ctx, bounds.center(), std::min(bounds.width(), bounds.height()) / 2 - 1, qcolor(ai->color()));
    }
    return true;
  }
  if (auto* pv = dynamic_cast<kit::ProgressView*>(&view)) {
    progressView(ctx, *pv, bounds);
    return true;
  }
  if (auto* rc = dynamic_cast<kit::RefreshControl*>(&view)) {
    const auto& pull = ctx.state.pull;
    // The pull belongs to this control when the pulled view is the control's superview.
    bool pulled = pull && rc->superview() && pull->view.lock() == rc->superview();
    if (pulled && !rc->isRefreshing()) {
      // While pulled: a spinner that fills in as the pull nears the point where it refreshes.
      double share = std::clamp(pull->distance / kit::RefreshControl::height, 0.0, 1.0);
      QPointF c(bounds.center().x(), bounds.center().y() - 6);
      int spokes = int(std::lround(8 * share));
      for (int i = 0; i < spokes; ++i) {
        double a = (i / 8.0 - 0.25) * 2 * M_PI;
        ctx.p.setPen(QPen(withOpacity(QColor(142, 142, 147), ctx.opacity), 2.4, Qt::SolidLine, Qt::RoundCap));
        ctx.p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 5, c + QPointF(std::cos(a), std::sin(a)) * 11);
      }
    }
    // While refreshing, a fixed 11-point spinner replaces the partial one, 6 points above the
    // centre.
    if (rc->isRefreshing())
      spinner(ctx, QPointF(bounds.center().x(), bounds.center().y() - 6), 11, QColor(142, 142, 147));
    if (rc->attributedTitle()) {
      QColor c = rc->attributedTitle()->color ? qcolor(*rc->attributedTitle()->color) : QColor(142, 142, 147);
      ctx.p.setPen(withOpacity(c, ctx.opacity));
      ctx.p.setFont(qtFont(kit::Font::system(12)));
      // The title sits in a 16-point strip that ends 2 points above the bottom.
      ctx.p.drawText(QRectF(0, bounds.bottom() - 18, bounds.width(), 16), Qt::AlignCenter,
                     qstr(rc->attributedTitle()->text));
    }
    return true;
  }
  if (auto* cell = dynamic_cast<kit::TableViewCell*>(&view)) {
    tableCell(ctx, *cell, bounds);
    return true;
  }
  return false;
}

// Tries each drawer in turn, and the first that claims the view stops the search; maps gets
// whatever is left. Because the checks use dynamic_cast, a view matching an earlier kind never
// reaches a later one.
void content(DrawContext& ctx, kit::View& view, const QRectF& bounds) {
  if (label(ctx, view, bounds)) return;
  if (textInput(ctx, view, bounds)) return;
  if (controls(ctx, view, bounds)) return;
  if (bars(ctx, view, bounds)) return;
  if (pickers(ctx, view, bounds)) return;
  maps(ctx, view, bounds);
}

// A table gets only its separators and swipe actions and returns early, so the highlight check
// below never runs for it.
void overlay(DrawContext& ctx, kit::View& view, const QRectF& visible) {
  if (auto* table = dynamic_cast<kit::TableView*>(&view)) {
    tableOverlay(ctx, *table, visible);
    return;
  }
  // An alert's actions are parted from the message and from each other by hairlines.
  if (auto owner = view.superview() ? view.superview()->owningViewController() : nullptr) {
    auto* alert = dynamic_cast<kit::AlertController*>(owner.get());
    if (alert && alert->panel().get() == &view) {
      ctx.p.setPen(QPen(QColor(60, 60, 67, int(75 * ctx.opacity)), 0.5));
      for (const auto& b : alert->actionButtons()) {
        QRectF f = qrect(b->frame());
        ctx.p.drawLine(QPointF(f.left(), f.top()), QPointF(f.right(), f.top()));
        if (f.left() > 0.5) ctx.p.drawLine(QPointF(f.left(), f.top()), QPointF(f.left(), f.bottom()));
      }
    }
  }
  // A pressed button darkens while the finger is on it.
  if (auto* b = dynamic_cast<kit::Button*>(&view); b && b->isHighlighted()) {
    QPainterPath path;
    QRectF r(visible.topLeft(), visible.size());
    path.addRoundedRect(r, b->layer().cornerRadius, b->layer().cornerRadius);
    ctx.p.fillPath(path, QColor(0, 0, 0, int(40 * ctx.opacity)));
  }
}

void tableDecorations(DrawContext& ctx, kit::TableView& table);

// Children of a pulled view move down by the pull distance. The swiped row's cell moves left for a
// trailing swipe and right for a leading one: a trailing offset of 80 gives (-80, 0).
QPointF childShift(const DrawContext& ctx, const kit::View& parent, const kit::View& child) {
  if (ctx.state.pull && ctx.state.pull->view.lock().get() == &parent) return QPointF(0, ctx.state.pull->distance);
  const auto& swipe = ctx.state.swipe;
  if (!swipe || swipe->offset == 0) return {};
  auto table = swipe->table.lock();
  if (table.get() != &parent) return {};
  auto* cell = dynamic_cast<const kit::TableViewCell*>(&child);
  if (!cell || table->indexPathForCell(*cell) != swipe->row) return {};
  return QPointF(swipe->edge == kit::SwipeEdge::trailing ? -swipe->offset : swipe->offset, 0);
}

void tableOverlay(DrawContext& ctx, kit::TableView& table, const QRectF& visible) {
  QPainter& p = ctx.p;
  (void)visible;
  // A pulled list draws its separators and actions with its rows.
  p.save();
  // The same shift that childShift gives the rows, so separators and actions move with them.
  if (ctx.state.pull && ctx.state.pull->view.lock().get() == &table) p.translate(0, ctx.state.pull->distance);
  tableDecorations(ctx, table);
  p.restore();
}

void tableDecorations(DrawContext& ctx, kit::TableView& table) {
  QPainter& p = ctx.p;
  // Separators are drawn only for the single-line style, under each visible cell, inside its
  // insets and 0.25 above its bottom. A separator is skipped when the insets leave no length.
  if (table.separatorStyle() == kit::TableViewCellSeparatorStyle::singleLine) {
    QColor line = withOpacity(qcolor(table.separatorColor()), ctx.opacity);
    p.setPen(QPen(line, 0.5));
    for (const auto& sub : table.subviews()) {
      auto* cell = dynamic_cast<kit::TableViewCell*>(sub.get());
      if (!cell || cell->isHidden()) continue;
      QRectF f = qrect(cell->frame());
      kit::EdgeInsets inset = cell->separatorInset();
      double left = f.left() + inset.left;
      double right = f.right() - inset.right;
      if (right > left) p.drawLine(QPointF(left, f.bottom() - 0.25), QPointF(right, f.bottom() - 0.25));
    }
  }
  const auto& swipe = ctx.state.swipe;
  // Actions are drawn only for a positive offset on this table, with actions set.
  if (!swipe || swipe->offset <= 0 || !swipe->actions || swipe->table.lock().get() != &table) return;
  QRectF row = qrect(table.rectForRow(swipe->row));
  if (row.isEmpty()) return;
  const double full = swipeActionsWidth(*swipe->actions);
  // The strip the row uncovered: offset-wide, on the edge it was swiped from.
  QRectF uncovered = swipe->edge == kit::SwipeEdge::trailing
                         ? QRectF(row.right() - swipe->offset, row.top(), swipe->offset, row.height())
                         : QRectF(row.left(), row.top(), swipe->offset, row.height());
  p.save();
  p.setClipRect(uncovered, Qt::IntersectClip);
  // While the row is pulled partway, the buttons are squeezed into what is uncovered.
  p.translate(uncovered.left(), 0);
  // With no width the scale stays 1 instead of dividing by zero.
  p.scale(full > 0 ? uncovered.width() / full : 1, 1);
  p.translate(-(swipe->edge == kit::SwipeEdge::trailing ? row.right() - full : row.left()), 0);
  auto rects = swipeActionRects(row, *swipe->actions, swipe->edge);
  const auto& actions = swipe->actions->actions();
  // Stops at whichever of actions and rects runs out first.
  for (size_t i = 0; i < actions.size() && i < rects.size(); ++i) {
    p.fillRect(rects[i], withOpacity(qcolor(actions[i]->backgroundColor()), ctx.opacity));
    QRectF text = rects[i];
    // An image takes a 24-point square just above the centre, and the title moves to a 20-point
    // strip starting 6 points below it.
    if (actions[i]->image()) {
      drawImage(p, *actions[i]->image(), QRectF(text.center().x() - 12, text.center().y() - 20, 24, 24),
                kit::ContentMode::scaleAspectFit, Qt::white);
      text.setTop(text.center().y() + 6);
      text.setHeight(20);
    }
    p.setPen(withOpacity(Qt::white, ctx.opacity));
    p.setFont(qtFont(kit::Font::system(15)));
    p.drawText(text, Qt::AlignCenter, qstr(actions[i]->title()));
  }
  p.restore();
}

}  // namespace shell::draw
