#pragma once

// A layout constraint reduced to what screens change at run time: a settable constant that
// layout code reads. The headless tree lays out by frames; a view whose layoutSubviews reads
// a constraint registers itself with setView() and is marked for layout when the constant
// changes, and the shell can observe changes through the change handler.

#include <functional>
#include <memory>
#include <string>

#include "kit/ui/View.h"

namespace kit {

class LayoutConstraint {
 public:
  explicit LayoutConstraint(double constant = 0, std::string identifier = {})
      : constant_(constant), identifier_(std::move(identifier)) {}

  double constant() const { return constant_; }
  void setConstant(double constant) {
    if (constant == constant_) return;
    constant_ = constant;
    changed();
  }
  bool isActive() const { return active_; }
  void setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    changed();
  }
  const std::string& identifier() const { return identifier_; }

  // The view whose layout reads this constraint.
  std::shared_ptr<View> view() const { return view_.lock(); }
  void setView(std::weak_ptr<View> view) { view_ = std::move(view); }
  void setChangeHandler(std::function<void(const LayoutConstraint&)> handler) { onChange_ = std::move(handler); }

 private:
  void changed() {
    if (auto v = view()) v->setNeedsLayout();
    if (onChange_) onChange_(*this);
  }

  double constant_;
  bool active_ = true;
  std::string identifier_;
  std::weak_ptr<View> view_;
  std::function<void(const LayoutConstraint&)> onChange_;
};

}  // namespace kit
