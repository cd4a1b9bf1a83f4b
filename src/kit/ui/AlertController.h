#pragma once

// An alert or action sheet: a title, a message, an optional content controller (a wheel) and
// actions. A person taps an action through tapAction(title): the alert is dismissed first,
// then the action's handler runs, as on the platform. Its view is a dimmed full-window view
// holding a panel with a label for the title and the message, the content controller's view
// and one button per action, whose tap goes through tapAction; the shell just draws and clicks.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/ViewController.h"

namespace kit {

class Button;
class Label;

enum class AlertControllerStyle { actionSheet, alert };
enum class AlertActionStyle { defaultStyle, cancel, destructive };

class AlertAction {
 public:
  using Handler = std::function<void(AlertAction&)>;

  static std::shared_ptr<AlertAction> make(std::string title, AlertActionStyle style, Handler handler = {});

  const std::string& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool hasHandler() const { return static_cast<bool>(handler_); }

 private:
  friend class AlertController;
  std::string title_;
  AlertActionStyle style_ = AlertActionStyle::defaultStyle;
  bool enabled_ = true;
  Handler handler_;
};

class AlertController : public ViewController {
 public:
  // A missing title or message is not shown at all; an empty one is shown empty.
  static std::shared_ptr<AlertController> make(std::optional<std::string> title, std::optional<std::string> message,
                                               AlertControllerStyle style);
  AlertController();
  const char* className() const override { return "AlertController"; }

  const std::optional<std::string>& alertTitle() const { return alertTitle_; }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
  AlertControllerStyle preferredStyle() const { return style_; }

  void addAction(std::shared_ptr<AlertAction> action);
  // In the order they were added.
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
  // In the order they are drawn, whatever the order they were added in: in an alert of two
  // actions side by side the cancel-style one comes first (on the left); otherwise (actions
  // stacked, an action sheet) it comes last, and in an action sheet it is set apart below.
  std::vector<std::shared_ptr<AlertAction>> actionsInDisplayOrder() const;
  std::vector<std::string> actionTitles() const;
  std::shared_ptr<AlertAction> actionTitled(const std::string& title) const;

  // A controller shown between the message and the actions, sized by its preferredContentSize
  // (a picker wheel). It becomes a child of the alert.
  const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
  void setContentViewController(std::shared_ptr<ViewController> controller);

  // The panel the alert draws in, inside its full-window dimming view, and its parts (built
  // with the view).
  const std::shared_ptr<View>& panel() const { return panel_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
  // One per action, in display order.
  const std::vector<std::shared_ptr<Button>>& actionButtons() const { return buttons_; }

  // A person taps the first enabled action titled `title`: the alert is dismissed, then the
  // handler runs. Returns false, and does nothing, when the alert is not presented, is covered
  // by something it presents, or has no such enabled action.
  bool tapAction(const std::string& title);

 protected:
  void loadView() override;
  void viewWillAppear(bool animated) override;

 private:
  void layoutPanel();
  bool actionsSideBySide() const { return style_ == AlertControllerStyle::alert && actions_.size() == 2; }

  std::optional<std::string> alertTitle_;
  std::optional<std::string> message_;
  AlertControllerStyle style_ = AlertControllerStyle::alert;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::shared_ptr<ViewController> content_;
  std::shared_ptr<View> panel_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  // The band that sets an action sheet's cancel action apart.
  std::shared_ptr<View> cancelGap_;
};

}  // namespace kit
