#pragma once

// Building blocks of a pop-up's card, which every pop-up lays out the same way: a white card,
// rows stacked top to bottom as wide as the card less a margin on each side, a Cancel button
// and a confirming button side by side at the foot, the card centred on the dim when its
// height follows its content, and the same rounded corners once loaded.
//
// PopUpScreen is the base of a pop-up made of those blocks: it builds the full-screen view, the
// card, the title and the two buttons, shows them on the dim, and sends what Submit sends, so a
// pop-up names only its rows, how they are laid out and what its Submit does:
//
//   class MyPopUp : public PopUpScreen<MyPopUp> { ... };
//   // loadView: the card, the title, the rows in order, then Cancel and Submit
//   auto parts = buildPopUp({.className = "MyPopUpView", .layOut = layOutMyPopUp,
//                            .title = PopUpTitle{.text = "My Pop-Up"}, .submit = &MyPopUp::btnSubmitAction},
//                           {lblMessage, txtView});
//   viewPopUp = parts.card; btnCancel = parts.cancel; btnSubmit = parts.submit;
//   // layOutMyPopUp(MyPopUp& o, kit::View& root), at every layout pass:
//   PopUpColumn column(cardWidth, 20);                     // first row 20 points down
//   column.row(*o.lblMessage, 24, 8);                      // a row's height, then the gap below
//   column.row(*o.txtView, 110, 16);
//   column.buttonPair(*o.btnCancel, *o.btnSubmit);         // 44 high, 16 apart
//   o.viewPopUp->setFrame(centredCard(root.bounds(), 20, cardWidth, column.y() + 20));
//   // popUpDidLoad (the base's sealed viewDidLoad runs it after the dim, the animation in and
//   // the corners): the pop-up's own set-up
//   // What Submit sends, made from what the pop-up holds now (the base asks for it again as the
//   // reply comes: a reply acts on the pop-up only while it still holds what was sent), the
//   // record it sets named:
//   PopUpRequest submitRequest() const { return {"endpoint", {naming("order_id", id), {"note", note()}}}; }
//   // Submit:
//   sendPopUpRequest([](MyPopUp& self, const ServerReply& reply, const FormAnswer& form) {
//     if (auto on = form.sayOn(reply.isOK())) ...     // the toast, where it happened
//     if (!reply.isOK()) return;
//     form.succeeded({.onTheForm = [&] { self.closePopUp(); },        // only while it holds what it sent
//                     .serverNowHolds = [&] { ...the screen beneath reloads... }});  // always
//   });

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kit/foundation/Color.h"
#include "kit/foundation/Geometry.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "net/FormField.h"
#include "net/MultipartUpload.h"
#include "net/RequestInFlight.h"
#include "net/ServerReply.h"
#include "net/ServerRequest.h"
#include "ui/FormSend.h"
#include "ui/Palette.h"
#include "ui/PopUpAppearance.h"
#include "ui/Wiring.h"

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

// ---- The base of a pop-up screen

// A pop-up's title label. Without a frame the pop-up's layout places it.
struct PopUpTitle {
  std::string text = {};
  double fontSize = 18;  // bold
  bool centred = true;
  bool wraps = false;  // as many lines as its text needs
  std::optional<kit::Rect> frame = std::nullopt;
};

// The frame of a title that stands `top` points down a card as wide as the screen less 20
// points on each side, 20 points in from each of its edges.
kit::Rect popUpTitleFrame(double top);

// How the card and its buttons are finished once the pop-up has loaded. The card is rounded
// either way; the buttons when `buttonCornerRadius` is more than 0, or by their raised shadow
// (which rounds them as well).
struct PopUpFinish {
  double cardCornerRadius = kPopUpCardCornerRadius;
  double buttonCornerRadius = kPopUpButtonCornerRadius;
  bool buttonShadows = false;
};

// What a pop-up's base builds. With `cardFrame` the card stands there, kept in the middle as
// the screen's margins change, and `layOut` (if any) places the rows inside it; without, the
// full-screen view is laid out by `layOut`, which places the card too. `className` is the class
// name of the view `layOut` is given.
template <typename Self>
struct PopUpShape {
  const char* className = "PopUpView";
  void (*layOut)(Self& owner, kit::View& view) = nullptr;
  std::optional<kit::Rect> cardFrame = std::nullopt;
  std::optional<PopUpTitle> title = std::nullopt;
  const char* submitTitle = "Submit";
  kit::Color submitColor = Palette::brandBlue();
  void (Self::*submit)() = nullptr;
  void (Self::*cancel)() = nullptr;  // none: Cancel closes the pop-up
  PopUpFinish finish = {};
};

// What the base built, for the pop-up's outlets.
struct PopUpParts {
  std::shared_ptr<kit::View> card;
  std::shared_ptr<kit::Label> title;  // none when the shape has no title
  std::shared_ptr<kit::Button> cancel;
  std::shared_ptr<kit::Button> submit;
};

// A title label as `title` describes it.
std::shared_ptr<kit::Label> makePopUpTitle(const PopUpTitle& title);

// The card's contents in the order they lie: the title, `rows`, Cancel, then the confirming
// button, which ends the editing before its action (makeConfirmButton); the buttons are not
// wired yet.
PopUpParts fillPopUpCard(std::shared_ptr<kit::View> card, const std::optional<PopUpTitle>& title,
                         std::initializer_list<std::shared_ptr<kit::View>> rows, const char* submitTitle,
                         kit::Color submitColor);

// The dim, the animation in, then the corners (and shadows) of the card and its buttons.
void finishPopUp(kit::ViewController& popup, kit::View& card, kit::View* cancel, kit::View* submit,
                 const PopUpFinish& finish);

// What a pop-up's Submit sends: its endpoint, its fields and its photos (ui/FormSend.h).
using PopUpRequest = FormSubmission;

template <typename Self>
class PopUpScreen : public kit::ViewController {
 public:
  // The dim, the animation in and the card's finish, then the pop-up's own set-up
  // (popUpDidLoad). Sealed: a pop-up sets itself up in popUpDidLoad and cannot leave the base's
  // part out.
  void viewDidLoad() final {
    if (auto card = card_.lock()) finishPopUp(*this, *card, cancel_.lock().get(), submit_.lock().get(), finish_);
    popUpDidLoad();
  }

 protected:
  // What the pop-up sets up once its view has loaded, after the base has finished the card:
  // its pickers, notes, the values it shows and the requests it starts.
  virtual void popUpDidLoad() {}

  // For loadView: the full-screen view with its card, the card's title, `rows` (in order) and
  // the two buttons, wired: a tap on Submit ends the editing first, so that it reads what the
  // fields show. The view becomes the screen's view.
  PopUpParts buildPopUp(const PopUpShape<Self>& shape, std::initializer_list<std::shared_ptr<kit::View>> rows) {
    auto self = sharedAs<Self>();
    auto root = shape.cardFrame || !shape.layOut
                    ? kit::View::make(kit::Screen::bounds())
                    : std::make_shared<PopUpView<Self>>(self, shape.className, shape.layOut);
    root->setFrame(kit::Screen::bounds());
    root->setAutoresizingMask(kit::flexibleWidth | kit::flexibleHeight);
    std::shared_ptr<kit::View> card;
    if (shape.cardFrame) {
      if (shape.layOut) {
        card = std::make_shared<PopUpView<Self>>(self, shape.className, shape.layOut);
        card->setFrame(*shape.cardFrame);
        styleAsPopUpCard(*card);
      } else {
        card = makePopUpCard(*shape.cardFrame);
      }
      card->setAutoresizingMask(kit::flexibleLeftMargin | kit::flexibleRightMargin | kit::flexibleTopMargin |
                                kit::flexibleBottomMargin);
    } else {
      card = makePopUpCard();
    }
    root->addSubview(card);
    auto parts = fillPopUpCard(card, shape.title, rows, shape.submitTitle, shape.submitColor);
    if (shape.submit) wire(*parts.submit, *self, shape.submit);
    if (shape.cancel) {
      wire(*parts.cancel, *self, shape.cancel);
    } else {
      wire(*parts.cancel, *self, &PopUpScreen::closePopUp);
    }
    card_ = card;
    cancel_ = parts.cancel;
    submit_ = parts.submit;
    finish_ = shape.finish;
    setView(root);
    return parts;
  }

  // What the pop-up holds now, as the content of the request its Submit would send: the
  // pop-up's submitRequest(), its photos as their pixels.
  RequestContent heldRequest() const { return static_cast<const Self&>(*this).submitRequest().content(); }

  // Sends Submit's form request, the pop-up's submitRequest(), by the forms' send path
  // (ui/FormSend.h): while the same request is on its way the pop-up joins it, while another of
  // the same record is, it waits its turn (and is told either); the pop-up stays alive until
  // `onReply` has run. `onReply` declares a success as what it does to the pop-up and what it
  // tells the screens beneath, apart (form.succeeded), and says the outcome where form.sayOn
  // says: a pop-up closed before its reply still tells the screens beneath, and is not acted on.
  void sendPopUpRequest(std::function<void(Self& self, const ServerReply& reply, const FormAnswer& form)> onReply) {
    auto self = sharedAs<Self>();
    PopUpRequest request = self->submitRequest();
    sendForm(SendingForm<Self>{self, &PopUpScreen::heldBy}, request.endpoint, std::move(request.fields),
             [self, onReply = std::move(onReply)](const ServerReply& reply, const FormAnswer& form) {
               onReply(*self, reply, form);
             });
  }

  // The same for Submit's upload, made from submitRequest() (its photos compressed at
  // `quality`) and dressed as `look` is; only a success reaches `onSuccess` (the road shows the
  // failures, where form.sayOn says).
  void uploadPopUpRequest(MultipartUpload look, double quality,
                          std::function<void(Self& self, const UploadReply& reply, const FormAnswer& form)> onSuccess) {
    auto self = sharedAs<Self>();
    uploadForm(SendingForm<Self>{self, &PopUpScreen::heldBy}, self->submitRequest().upload(std::move(look), quality),
               [self, onSuccess = std::move(onSuccess)](const UploadReply& reply, const FormAnswer& form) {
                 onSuccess(*self, reply, form);
               });
  }

  // What Cancel does unless the shape names another action.
  void closePopUp() { dismissPopUpAnimated(*this); }

 private:
  static RequestContent heldBy(const Self& self) { return self.heldRequest(); }

  std::weak_ptr<kit::View> card_;
  std::weak_ptr<kit::View> cancel_;
  std::weak_ptr<kit::View> submit_;
  PopUpFinish finish_;
};
