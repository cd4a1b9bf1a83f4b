/*
 * Each prompt's completion is parked until the test answers. answerPrompts swaps the whole list
 * out under the lock and answers outside it, so prompts that arrive during the answering wait for
 * the next call.
 */
#include "support/fakes/FakePushKit.h"

namespace kit {

void FakePushKit::prompt(std::function<void(bool)> completion) {
  std::lock_guard lock(promptMutex_);
  prompts_.push_back(std::move(completion));
}

size_t FakePushKit::pendingPrompts() const {
  std::lock_guard lock(promptMutex_);
  return prompts_.size();
}

void FakePushKit::answerPrompts(bool accepted) {
  std::vector<std::function<void(bool)>> waiting;
  {
    std::lock_guard lock(promptMutex_);
    waiting.swap(prompts_);
  }
  for (auto& completion : waiting) answerPrompt(std::move(completion), accepted);
}

}  // namespace kit
