#include "kit/ui/Nib.h"

#include <map>
#include <optional>

#include "kit/foundation/Console.h"

namespace kit {
namespace {

struct Registered {
  std::optional<std::type_index> ownerType;  // none: the nib takes no owner
  std::function<Nib::Views(const std::any&)> build;
};

std::map<std::string, Registered>& registry() {
  static std::map<std::string, Registered> nibs;
  return nibs;
}

}  // namespace

void Nib::registerNib(const std::string& name, Factory factory) {
  if (!factory) {
    registry().erase(name);
    return;
  }
  registry()[name] = Registered{std::nullopt, [factory = std::move(factory)](const std::any&) { return factory(); }};
}

void Nib::registerEntry(const std::string& name, std::type_index ownerType, Entry entry) {
  registry()[name] = Registered{ownerType, std::move(entry)};
}

bool Nib::exists(const std::string& name) { return registry().count(name) != 0; }

Nib::Views Nib::instantiate() const { return instantiateEntry(typeid(void), {}); }

Nib::Views Nib::instantiateEntry(std::type_index ownerType, const std::any& owner) const {
  auto it = registry().find(name_);
  if (it == registry().end()) {
    console("Warning: Could not load NIB named '" + name_ + "'");
    return {};
  }
  auto entry = it->second;  // the factory may load other nibs
  // A nib without an owner ignores one; a nib with an owner needs one of its type.
  if (entry.ownerType && *entry.ownerType != ownerType) {
    console("Warning: NIB '" + name_ + "' was loaded without the owner it connects");
    return {};
  }
  return entry.build(owner);
}

std::shared_ptr<View> Nib::loadViewFromNib(const std::string& name) {
  auto views = named(name).instantiate();
  for (auto& v : views) {
    if (v) return v;
  }
  return nullptr;
}

void Nib::clearAll() { registry().clear(); }

}  // namespace kit
