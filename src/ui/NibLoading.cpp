#include "ui/NibLoading.h"

#include "kit/ui/Nib.h"

std::shared_ptr<kit::View> loadViewFromNib(const std::string& name) {
  auto objects = kit::Nib::named(name).instantiate();
  // A nib's top-level objects that are not views come back as empty entries.
  if (objects.empty()) return nullptr;
  return objects.front();
}
