#pragma once

// Building blocks of a pop-up's card, which every pop-up lays out the same way: a white card,
// rows stacked top to bottom as wide as the card less a margin on each side, a Cancel button
// and a confirming button side by side at the foot, the card centred on the dim when its
// height follows its content, and the same rounded corners once loaded.
//
//   // loadView: the pop-up's view, laid out by a function of the screen, and its card
//   auto root = std::make_shared<PopUpView<MyPopUp>>(sharedAs<MyPopUp>(), "MyPopUpView", layOutMyPopUp);
//   viewPopUp = makePopUpCard();
//   // layOutMyPopUp(MyPopUp& o, kit::View& root), at every layout pass:
//   PopUpColumn column(cardWidth, 20);                     // first row 20 points down
//   column.row(*lblTitle, 24, 8);                          // a row's height, then the gap below
//   column.row(*txtView, 110, 16);
//   column.buttonPair(*btnCancel, *btnSubmit);             // 44 high, 16 apart
//   o.viewPopUp->setFrame(centredCard(root.bounds(), 20, cardWidth, column.y() + 20));
//   // viewDidLoad:
//   showPopUpCard(*this, *viewPopUp, {btnSubmit.get(), btnCancel.get()});

#include <initializer_list>
#include <memory>
#include <utility>

#include "kit/foundation/Geometry.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

// The margin between a card's edges and its rows, and between the two foot buttons.
inline constexpr double kPopUpMargin = 16;
// The height of the foot buttons.
inline constexpr double kPopUpButtonHeight = 44;
// Corner radii of the card and of its buttons.
inline constexpr double kPopUpCardCornerRadius = 15;
inline constexpr double kPopUpButtonCornerRadius = 10;

// A view whose subviews its screen places: every layout pass runs `layOut` with the screen and
// the view, while the screen lives. The view holds the screen weakly, as it lives inside it.
template <typename Owner>
class PopUpView final : public kit::View {
 public:
  using LayOut = void (*)(Owner& owner, kit::View& view);
  PopUpView(std::weak_ptr<Owner> owner, const char* className, LayOut layOut)
      : owner_(std::move(owner)), className_(className), layOut_(layOut) {}
  const char* className() const override { return className_; }
  void layoutSubviews() override {
    if (auto owner = owner_.lock()) layOut_(*owner, *this);
  }

 private:
  std::weak_ptr<Owner> owner_;
  const char* className_;
  LayOut layOut_;
};

// A white card, clipped so that its corner radius rounds what it holds; styleAsPopUpCard makes
// a card of a view of another class.
std::shared_ptr<kit::View> makePopUpCard(kit::Rect frame = {});
void styleAsPopUpCard(kit::View& card);

// Places a card's rows from `top` down, each at the margin and as wide as the card less both
// margins.
class PopUpColumn {
 public:
  PopUpColumn(double cardWidth, double top, double margin = kPopUpMargin)
      : margin_(margin), width_(cardWidth - 2 * margin), y_(top) {}

  // Where the next row goes, and the width of a row.
  double y() const { return y_; }
  double width() const { return width_; }
  double margin() const { return margin_; }

  // `view` as the next row, `height` high; the next row goes `gapBelow` under it.
  void row(kit::View& view, double height, double gapBelow);
  // Moves the next row down by `distance`, for rows a screen places itself.
  void skip(double distance) { y_ += distance; }
  // `left` and `right` side by side as the next row, each half the row less the margin
  // between them; the next row goes right under them.
  void buttonPair(kit::View& left, kit::View& right, double height = kPopUpButtonHeight);

 private:
  double margin_;
  double width_;
  double y_;
};

// A card `height` high and `width` wide at `x`, centred vertically in `bounds` but never less
// than 20 points from its top.
kit::Rect centredCard(const kit::Rect& bounds, double x, double width, double height);

// What every pop-up does once its view has loaded: the dim behind the card, the animation in,
// then the corners of the card and of its buttons rounded.
void showPopUpCard(kit::ViewController& popup, kit::View& card, std::initializer_list<kit::View*> buttons);
