// The navigation bar and toolbars.

#include <QPainterPath>
#include <cmath>

#include "Fonts.h"
#include "Icons.h"
#include "Renderer.h"
#include "ShellLayout.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Toolbar.h"

namespace shell::draw {
namespace {

// Scales the colour's existing alpha: 0.5 alpha at opacity 0.5 gives 0.25.
QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(float(c.alphaF() * opacity));
  return c;
}

// A bar button item in `rect`, in `tint` (its own tint wins).
double luminance(const QColor& c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); }
// Luminance uses the BT.709 weights on the channel values; two colours count as low-contrast when
// they differ by less than 0.25, as white against the default bar grey does.
bool lowContrast(const QColor& a, const QColor& b) { return std::abs(luminance(a) - luminance(b)) < 0.25; }

// Spaces draw nothing, then a custom view wins, then an image, and otherwise the title. A disabled
// item is always grey, whatever its tint.
void barItem(DrawContext& ctx, const kit::BarButtonItem& item, const QRectF& rect, const kit::Color& barTint,
             Qt::Alignment align, const QColor& background) {
  if (item.isSpace()) return;
  QColor tint = qcolor(item.tintColor().value_or(barTint));
  if (!item.isEnabled()) tint = QColor(142, 142, 147);
  tint = withOpacity(tint, ctx.opacity);
  if (item.customView()) {
    ctx.renderer.drawDetached(ctx, *item.customView(),
                              QPointF(rect.left(), rect.center().y() - item.customView()->frame().height() / 2));
    return;
  }
  if (item.image()) {
    // Bar images are drawn as templates in the tint, as the platform does.
    kit::Image image = *item.image();
    image.templateRendering = true;
    // A 24-point square, centred in the item's rect.
    QRectF box(rect.center().x() - 12, rect.center().y() - 12, 24, 24);
    if (lowContrast(tint, background)) {
      // A light item on a light bar would vanish: it gets a dark outline to stay findable.
      QColor halo(0, 0, 0, int(110 * ctx.opacity));
      // Four copies, each shifted a point left, right, up or down, form the outline under the
      // tinted image.
      for (QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
        drawImage(ctx.p, image, box.translated(d), kit::ContentMode::scaleAspectFit, halo);
      }
    }
    drawImage(ctx.p, image, box, kit::ContentMode::scaleAspectFit, tint);
    return;
  }
  // Bold when the item's style or its system item is done.
  bool bold = item.style() == kit::BarButtonItemStyle::done ||
              item.systemItem() == std::optional<kit::BarButtonSystemItem>(kit::BarButtonSystemItem::done);
  ctx.p.setPen(tint);
  ctx.p.setFont(qtFont(bold ? kit::Font::boldSystem(17) : kit::Font::system(17)));
  ctx.p.drawText(rect, align | Qt::AlignVCenter, qstr(item.title()));
}

void navigationBar(DrawContext& ctx, kit::NavigationBar& bar, const QRectF& bounds) {
  QPainter& p = ctx.p;
  // The backdrop is filled only when the bar's own background colour is fully transparent.
  QColor background = bar.barTintColor() ? qcolor(*bar.barTintColor()) : QColor(249, 249, 249);
  if (bar.backgroundColor().a <= 0) {
    // The bar's backdrop reaches up under the status bar, as on the phone.
    p.fillRect(QRectF(0, -bar.frame().y(), bounds.width(), bounds.height() + bar.frame().y()),
               withOpacity(background, ctx.opacity));
  }
  // A half-point hairline along the bar's bottom edge.
  p.setPen(QPen(withOpacity(QColor(0, 0, 0, 77), ctx.opacity), 0.5));
  p.drawLine(QPointF(0, bounds.bottom()), QPointF(bounds.right(), bounds.bottom()));
  NavBarLayout layout = navBarLayout(bar);
  auto top = bar.topItem();
  const kit::Color tint = bar.tintColor();
  if (top) {
    QColor titleColor = bar.titleTextColor() ? qcolor(*bar.titleTextColor()) : QColor(0, 0, 0);
    p.setPen(withOpacity(titleColor, ctx.opacity));
    p.setFont(qtFont(kit::Font::boldSystem(17)));
    // The title is elided at its right end to fit the title slot.
    QString title =
        qtMetrics(kit::Font::boldSystem(17)).elidedText(qstr(top->title()), Qt::ElideRight, layout.title.width());
    p.drawText(layout.title, Qt::AlignCenter, title);
    // An item is drawn only when the layout gave it a slot and the top item has one.
    if (layout.left && top->leftBarButtonItem())
      barItem(ctx, *top->leftBarButtonItem(), *layout.left, tint, Qt::AlignLeft, background);
    if (layout.right && top->rightBarButtonItem()) {
      barItem(ctx, *top->rightBarButtonItem(), *layout.right, tint, Qt::AlignRight, background);
    }
  }
  // The back chevron and the back title are both drawn in the bar's tint.
  if (layout.back) {
    QColor c = withOpacity(qcolor(tint), ctx.opacity);
    QPointF mid(layout.back->left() + 8, layout.back->center().y());
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({mid + QPointF(6, -10), mid + QPointF(-3, 0), mid + QPointF(6, 10)}));
    p.setFont(qtFont(kit::Font::system(17)));
    p.drawText(layout.back->adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, layout.backTitle);
  }
}

void toolbar(DrawContext& ctx, kit::Toolbar& bar, const QRectF& bounds) {
  QPainter& p = ctx.p;
  // Any style other than the default counts as dark.
  bool dark = bar.barStyle() != kit::BarStyle::defaultStyle;
  // Translucent bars get a slightly transparent default background.
  QColor background = bar.barTintColor() ? qcolor(*bar.barTintColor())
                                         : (dark ? QColor(28, 28, 30, bar.isTranslucent() ? 235 : 255)
                                                 : QColor(247, 247, 247, bar.isTranslucent() ? 245 : 255));
  if (bar.backgroundColor().a <= 0) p.fillRect(bounds, withOpacity(background, ctx.opacity));
  p.setPen(QPen(withOpacity(QColor(0, 0, 0, 60), ctx.opacity), 0.5));
  // Drawn at y 0.25, so the half-point pen lies inside the bar.
  p.drawLine(QPointF(0, 0.25), QPointF(bounds.right(), 0.25));
  auto frames = bar.itemFrames();
  const auto& items = bar.items();
  kit::Color tint = bar.tintColor();
  // Stops at whichever of items and frames runs out first.
  for (size_t i = 0; i < items.size() && i < frames.size(); ++i) {
    // On a dark bar, items without their own tint are drawn white.
    barItem(ctx, *items[i], qrect(frames[i]), dark && !items[i]->tintColor() ? kit::Color::white() : tint,
            Qt::AlignHCenter, background);
  }
}

}  // namespace

// Returns true only for the two bar kinds, which ends content's search.
bool bars(DrawContext& ctx, kit::View& view, const QRectF& bounds) {
  if (auto* nav = dynamic_cast<kit::NavigationBar*>(&view)) {
    navigationBar(ctx, *nav, bounds);
    return true;
  }
  if (auto* tb = dynamic_cast<kit::Toolbar*>(&view)) {
    toolbar(ctx, *tb, bounds);
    return true;
  }
  return false;
}

}  // namespace shell::draw
