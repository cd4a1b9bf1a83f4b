/*
 * Keeps every storyboard in one function-local static map that owns it, so named() can hand out
 * references that stay valid. Each storyboard maps identifiers to factories, and instantiate calls
 * the matching factory to build a controller.
 */
#include "kit/ui/Storyboard.h"

#include "kit/foundation/Console.h"

namespace kit {
namespace {

std::map<std::string, std::unique_ptr<Storyboard>>& registry() {
  static std::map<std::string, std::unique_ptr<Storyboard>> boards;
  return boards;
}

}  // namespace

Storyboard& Storyboard::named(const std::string& name) {
  auto& boards = registry();
  auto it = boards.find(name);
  // The constructor is private, so the board is created with new inside this member rather than
  // through make_shared.
  if (it == boards.end()) it = boards.emplace(name, std::unique_ptr<Storyboard>(new Storyboard(name))).first;
  return *it->second;
}

void Storyboard::registerController(const std::string& identifier, Factory factory) {
  if (factory) {
    // Registering again under an identifier replaces its factory, and an empty factory removes it.
    factories_[identifier] = std::move(factory);
  } else {
    factories_.erase(identifier);
  }
}

std::shared_ptr<ViewController> Storyboard::instantiate(const std::string& identifier) {
  auto it = factories_.find(identifier);
  if (it == factories_.end()) {
    console("Warning: Storyboard (" + name_ + ") doesn't contain a view controller with identifier '" + identifier +
            "'");
    return nullptr;
  }
  auto factory = it->second;  // a factory may register others while it runs
  auto controller = factory(*this);
  // A controller that already carries a storyboard, for example one set by a nested instantiate,
  // keeps it.
  if (controller && !controller->storyboard_) controller->storyboard_ = this;
  return controller;
}

void Storyboard::clearAll() {
  // Only registrations are dropped; the boards stay, so references from named() remain valid.
  for (auto& [name, board] : registry()) board->factories_.clear();
}

}  // namespace kit
