#include "model/SharedInstances.h"

#include <utility>
#include <vector>

namespace {

struct Entry {
  std::string name;
  std::function<void()> reset;
};

std::vector<Entry>& entries() {
  static std::vector<Entry> all;
  return all;
}

}  // namespace

void registerSharedInstanceReset(const std::string& name, std::function<void()> reset) {
  for (auto& entry : entries()) {
    if (entry.name == name) {
      entry.reset = std::move(reset);
      return;
    }
  }
  entries().push_back({name, std::move(reset)});
}

void resetSharedInstances() {
  // A reset may release objects whose destructors touch other instances; take the list first.
  auto all = entries();
  for (auto& entry : all) {
    if (entry.reset) entry.reset();
  }
}
