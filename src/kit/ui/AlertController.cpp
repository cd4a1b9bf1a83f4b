/*
 * Builds and lays out an alert or action sheet by hand. A dimmed root view holds a panel, and
 * layoutPanel stacks the title and message labels, the optional content view and the action
 * buttons in it from top to bottom. layoutPanel runs when the view loads and before each
 * appearance. It also runs when an action or a content controller is added to an alert whose view
 * is loaded, and it rebuilds every button each time. The buttons hold the alert weakly and send
 * taps through tapAction, which dismisses the alert before the handler runs.
 */
#include "kit/ui/AlertController.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/View.h"

namespace kit {
namespace {

// An alert is at least this wide; a content controller that is wider widens the alert.
constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
// The inset of the text from the panel's sides, and the space above the title and below the text
// and content block.
constexpr double kMargin = 16;
constexpr double kCancelGap = 8;

// A missing or empty text takes no height, so an empty title leaves no gap even though its label
// stays visible. Otherwise the height is the measured height at the panel width less both margins,
// plus 4 points.
double textHeight(const std::optional<std::string>& text, const Font& font, double width) {
  if (!text || text->empty()) return 0;
  return TextMeasurer::current().heightForWidth(*text, font, width - 2 * kMargin) + 4;
}

}  // namespace

std::shared_ptr<AlertAction> AlertAction::make(std::string title, AlertActionStyle style, Handler handler) {
  auto action = std::make_shared<AlertAction>();
  action->title_ = std::move(title);
  action->style_ = style;
  action->handler_ = std::move(handler);
  return action;
}

AlertController::AlertController() { setModalPresentationStyle(ModalPresentationStyle::overFullScreen); }

std::shared_ptr<AlertController> AlertController::make(std::optional<std::string> title,
                                                       std::optional<std::string> message, AlertControllerStyle style) {
  auto alert = std::make_shared<AlertController>();
  // The controller's own title follows the alert title only when there is one.
  if (title) alert->setTitle(*title);
  alert->alertTitle_ = std::move(title);
  alert->message_ = std::move(message);
  alert->style_ = style;
  return alert;
}

// A null action is ignored. Layout runs again only once the view is loaded, since loadView lays
// out the panel itself.
void AlertController::addAction(std::shared_ptr<AlertAction> action) {
  if (!action) return;
  actions_.push_back(std::move(action));
  if (isViewLoaded()) layoutPanel();
}

std::vector<std::string> AlertController::actionTitles() const {
  std::vector<std::string> titles;
  for (const auto& a : actions_) titles.push_back(a->title());
  return titles;
}

// Works on a copy with stable_partition, so actions of the same kind keep the order they were
// added in. For example, a two-action alert added as [OK, Cancel] draws [Cancel, OK], and a sheet
// added as [Cancel, OK, Delete] draws [OK, Delete, Cancel].
std::vector<std::shared_ptr<AlertAction>> AlertController::actionsInDisplayOrder() const {
  auto ordered = actions_;
  auto isCancel = [](const auto& a) { return a->style() == AlertActionStyle::cancel; };
  if (actionsSideBySide()) {
    std::stable_partition(ordered.begin(), ordered.end(), isCancel);
  } else {
    std::stable_partition(ordered.begin(), ordered.end(), [&](const auto& a) { return !isCancel(a); });
  }
  return ordered;
}

// Returns the first action with that title, enabled or not, or nullptr when there is none.
std::shared_ptr<AlertAction> AlertController::actionTitled(const std::string& title) const {
  for (const auto& a : actions_) {
    if (a->title() == title) return a;
  }
  return nullptr;
}

// Setting the same controller again does nothing. The old content's view is taken out, and the old
// content hears willMove(nullptr) before it is removed. The new content becomes a child, is laid
// out if the view is loaded, and only then hears didMove.
void AlertController::setContentViewController(std::shared_ptr<ViewController> controller) {
  if (controller == content_) return;
  if (content_) {
    if (auto v = content_->viewIfLoaded()) v->removeFromSuperview();
    content_->willMoveToParentViewController(nullptr);
    content_->removeFromParentViewController();
  }
  content_ = std::move(controller);
  if (content_) {
    addChildViewController(content_);
    if (isViewLoaded()) layoutPanel();
    content_->didMoveToParentViewController(this);
  }
}

bool AlertController::tapAction(const std::string& title) {
  // Only a shown alert that nothing covers can be tapped.
  if (!presentingViewController() || presentedViewController()) return false;
  std::shared_ptr<AlertAction> action;
  for (const auto& a : actions_) {
    if (a->title() == title && a->isEnabled()) {
      action = a;
      break;
    }
  }
  if (!action) return false;
  // Keeps the alert alive for the rest of this call, because dismissing may drop its last other
  // owner. The handler gets the action through the captured pointer, so the action outlives the
  // alert.
  auto keepAlive = shared_from_this();
  dismissViewController(true, [action] {
    if (action->handler_) action->handler_(*action);
  });
  return true;
}

// The dimming view takes the screen's bounds. Both labels are centred and have no line limit, and
// layoutPanel runs last, once the panel exists.
void AlertController::loadView() {
  auto dim = View::make(Screen::bounds());
  dim->setBackgroundColor(Color::black().withAlpha(0.2));
  setView(dim);
  panel_ = View::make();
  panel_->setBackgroundColor(Color::white(0.97));
  panel_->layer().cornerRadius = 14;
  panel_->setClipsToBounds(true);
  dim->addSubview(panel_);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::boldSystem(17));
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setFont(Font::system(13));
  for (const auto& label : {titleLabel_, messageLabel_}) {
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::center);
    panel_->addSubview(label);
  }
  layoutPanel();
}

void AlertController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // setMessage does not lay out again, so a message changed after loading shows from the next
  // appearance.
  layoutPanel();
}

// Does nothing until both the view and the panel exist. A sheet spans the area less 8 points on
// each side; for example, in a 375-wide area it is 359 wide with 327 for text. An alert is 270
// wide, or the content's width when that is wider.
void AlertController::layoutPanel() {
  auto root = viewIfLoaded();
  if (!root || !panel_) return;
  Rect area = root->bounds();
  bool sheet = style_ == AlertControllerStyle::actionSheet;
  Size contentSize = content_ ? content_->preferredContentSize() : Size{};
  double width = sheet ? area.width() - 2 * 8 : std::max(kAlertWidth, contentSize.width);
  double textWidth = width - 2 * kMargin;

  double y = kMargin;
  titleLabel_->setText(alertTitle_.value_or(""));
  titleLabel_->setHidden(!alertTitle_);
  double titleHeight = textHeight(alertTitle_, titleLabel_->font(), width);
  titleLabel_->setFrame(Rect{kMargin, y, textWidth, titleHeight});
  y += titleHeight;
  messageLabel_->setText(message_.value_or(""));
  messageLabel_->setHidden(!message_);
  double messageHeight = textHeight(message_, messageLabel_->font(), width);
  messageLabel_->setFrame(Rect{kMargin, y, textWidth, messageHeight});
  y += messageHeight;
  if (content_) {
    auto contentView = content_->view();
    // The content is centred across the panel and added to it only when it is not already there.
    contentView->setFrame(Rect{(width - contentSize.width) / 2, y, contentSize.width, contentSize.height});
    if (contentView->superview() != panel_) panel_->addSubview(contentView);
    y += contentSize.height;
  }
  y += kMargin;

  // One button per action, in display order: two alert actions sit side by side, anything else
  // one per row, with an action sheet's cancel action below a gap.
  for (const auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  if (cancelGap_) cancelGap_->removeFromSuperview();
  const bool sideBySide = actionsSideBySide();
  const auto ordered = actionsInDisplayOrder();
  // The alert owns the panel and the buttons, so a button that captured the alert strongly would
  // keep it alive for ever.
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  double rowY = y;
  for (size_t i = 0; i < ordered.size(); ++i) {
    const auto& action = ordered[i];
    // The gap only appears in a sheet, and never above the first row.
    if (sheet && i > 0 && action->style() == AlertActionStyle::cancel) {
      if (!cancelGap_) {
        cancelGap_ = View::make();
        cancelGap_->setBackgroundColor(Color::black().withAlpha(0.08));
      }
      cancelGap_->setFrame(Rect{0, rowY, width, kCancelGap});
      panel_->addSubview(cancelGap_);
      rowY += kCancelGap;
    }
    // Side by side, both buttons sit on row y, each half the width; at 270 they start at x 0 and x
    // 135.
    Rect frame =
        sideBySide ? Rect{double(i) * width / 2, y, width / 2, kButtonHeight} : Rect{0, rowY, width, kButtonHeight};
    if (!sideBySide) rowY += kButtonHeight;
    auto button = std::make_shared<Button>(frame, ButtonType::system);
    button->setTitle(action->title(), ControlState::normal);
    if (action->style() == AlertActionStyle::destructive)
      button->setTitleColor(Color::systemRed(), ControlState::normal);
    if (action->style() == AlertActionStyle::cancel) button->titleLabel()->setFont(Font::boldSystem(17));
    button->setEnabled(action->isEnabled());
    std::string title = action->title();
    button->addAction(
        "tapAction",
        [weakSelf, title] {
          // The tap goes back through tapAction by title, so with two actions of the same title
          // either button fires the first enabled one.
          if (auto self = std::static_pointer_cast<AlertController>(weakSelf.lock())) self->tapAction(title);
        },
        ControlEvent::touchUpInside);
    panel_->addSubview(button);
    buttons_.push_back(std::move(button));
  }
  // For example, with title and message heights of 22 and 20, y is 16+22+20+16 = 74. Two
  // side-by-side buttons make the panel 118 high, and three stacked ones make it 74+132 = 206.
  double height = sideBySide ? y + kButtonHeight : rowY;
  // A sheet sits 8 points plus half the status bar height above the bottom of the area; an alert
  // is centred vertically.
  double top = sheet ? area.maxY() - height - 8 - Screen::statusBarHeight / 2 : area.midY() - height / 2;
  panel_->setFrame(Rect{area.midX() - width / 2, top, width, height});
}

}  // namespace kit
