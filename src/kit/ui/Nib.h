#pragma once

// Nibs stand in for the platform's view layout files: a named factory of top-level views.
// A nib loaded with an owner (the "file's owner") gets the owner passed to its factory, which
// connects the owner's outlets and actions while it builds the views.
//
//   Nib::registerNib("MarkerInfoView", [] { return Nib::Views{MarkerInfoView::make()}; });
//   Nib::registerNib<CustomDetailsView>("CustomDetailsView", [](CustomDetailsView& owner) {
//     owner.lblTitle = Label::make(); ... return Nib::Views{contentView};
//   });
//   auto marker = Nib::loadViewFromNib("MarkerInfoView");        // first top-level view or nullptr
//   auto views = Nib::named("CustomDetailsView").instantiate(*this);

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class Nib {
 public:
  using Views = std::vector<std::shared_ptr<View>>;
  using Factory = std::function<Views()>;

  static void registerNib(const std::string& name, Factory factory);
  template <typename Owner>
  static void registerNib(const std::string& name, std::function<Views(Owner&)> factory) {
    registerEntry(name, typeid(Owner), [factory = std::move(factory)](const std::any& owner) {
      return factory(*std::any_cast<Owner*>(owner));
    });
  }
  static bool exists(const std::string& name);

  // A handle on a registered nib (also for registering collection supplementary views).
  static Nib named(const std::string& name) { return Nib(name); }
  const std::string& name() const { return name_; }

  // The top-level views of a new copy; empty (with a console warning) when no nib has this
  // name, or when the nib wants an owner and none, or one of another type, is given.
  Views instantiate() const;
  template <typename Owner>
  Views instantiate(Owner& owner) const {
    return instantiateEntry(typeid(Owner), std::any(&owner));
  }

  // The first top-level view of a new copy, or nullptr.
  static std::shared_ptr<View> loadViewFromNib(const std::string& name);

  // Drops every registration (used between tests).
  static void clearAll();

 private:
  using Entry = std::function<Views(const std::any&)>;
  explicit Nib(std::string name) : name_(std::move(name)) {}
  static void registerEntry(const std::string& name, std::type_index ownerType, Entry entry);
  Views instantiateEntry(std::type_index ownerType, const std::any& owner) const;

  std::string name_;
};

}  // namespace kit
