#pragma once

// Storyboards stand in for the platform's layout files: a storyboard is a named registry of
// identifier -> factory. The application registers one factory per screen at start-up; a
// factory builds the controller (its outlets are built when its view loads, in loadView or
// viewDidLoad). Instantiating stamps the controller with its storyboard, so a screen can
// instantiate its neighbours "from its own storyboard".
//
//   Storyboard::named("Main").registerController<HomeVC>("HomeVC");
//   Storyboard::named("Main").registerController("HomeNavigation", [](Storyboard& s) {
//     return NavigationController::withRootViewController(s.instantiate("HomeVC"));
//   });
//   auto home = Storyboard::named("Main").instantiate<HomeVC>("HomeVC");

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

namespace kit {

class Storyboard {
 public:
  using Factory = std::function<std::shared_ptr<ViewController>(Storyboard&)>;

  // The storyboard of that name; made empty on first use and never destroyed, so references
  // to it stay valid.
  static Storyboard& named(const std::string& name);

  const std::string& name() const { return name_; }

  void registerController(const std::string& identifier, Factory factory);
  template <typename T>
  void registerController(const std::string& identifier) {
    registerController(identifier, [](Storyboard&) { return std::make_shared<T>(); });
  }
  bool hasController(const std::string& identifier) const { return factories_.count(identifier) != 0; }

  // A new controller for `identifier`, or nullptr (with a console warning) when none is
  // registered under it.
  std::shared_ptr<ViewController> instantiate(const std::string& identifier);
  // As above, and nullptr when the controller is not a `T`.
  template <typename T>
  std::shared_ptr<T> instantiate(const std::string& identifier) {
    return std::dynamic_pointer_cast<T>(instantiate(identifier));
  }

  // Drops every registration of every storyboard (used between tests).
  static void clearAll();

 private:
  explicit Storyboard(std::string name) : name_(std::move(name)) {}

  std::string name_;
  std::map<std::string, Factory> factories_;
};

}  // namespace kit
