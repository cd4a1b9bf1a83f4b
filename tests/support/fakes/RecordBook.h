#pragma once

// What the recording network fakes share about their records: entries kept by id from the
// first one not yet forgotten, so a long run can drop what is over without renumbering.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kit::recordbook {

// The entry of `id`, or nullptr when it is unknown or forgotten.
template <typename Entry>
Entry* find(std::vector<Entry>& entries, size_t forgotten, size_t id) {
  return id >= forgotten && id - forgotten < entries.size() ? &entries[id - forgotten] : nullptr;
}

// Drops the entries over before the first one still pending; answers how many went.
template <typename Entry, typename IsPending>
size_t forgetOver(std::vector<Entry>& entries, IsPending isPending) {
  auto firstPending = std::find_if(entries.begin(), entries.end(), isPending);
  const auto dropped = static_cast<size_t>(firstPending - entries.begin());
  entries.erase(entries.begin(), firstPending);
  entries.shrink_to_fit();
  return dropped;
}

}  // namespace kit::recordbook
