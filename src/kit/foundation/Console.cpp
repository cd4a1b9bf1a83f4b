/*
 * Sends every console line through one process-wide sink, guarded by a single mutex, and falls
 * back to standard output when no sink is set. ConsoleCapture installs a sink that appends to its
 * own shared state. It restores the previously installed sink when destroyed, so captures must end
 * in the reverse order they began. The sink is called with the mutex held, so it must not call
 * console or setConsoleSink itself.
 */
#include "kit/foundation/Console.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

namespace kit {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::function<void(std::string_view)>& sink() {
  static std::function<void(std::string_view)> s;
  return s;
}

}  // namespace

void console(std::string_view line) {
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    sink()(line);
    return;
  }
  // Writes by size, so zero bytes inside a line are printed too; the flush keeps the output
  // ordered with other writers.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void setConsoleSink(std::function<void(std::string_view)> s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

struct ConsoleCapture::State {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::function<void(std::string_view)> previous;
};

ConsoleCapture::ConsoleCapture() : state_(std::make_shared<State>()) {
  std::lock_guard lock(sinkMutex());
  state_->previous = sink();
  auto state = state_;
  sink() = [state](std::string_view line) {
    std::lock_guard l(state->mutex);
    state->lines.emplace_back(line);
  };
}

ConsoleCapture::~ConsoleCapture() {
  std::lock_guard lock(sinkMutex());
  sink() = state_->previous;
}

std::vector<std::string> ConsoleCapture::lines() const {
  std::lock_guard l(state_->mutex);
  return state_->lines;
}

void ConsoleCapture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
  state_->lines.shrink_to_fit();
}

bool ConsoleCapture::contains(std::string_view text) const {
  std::lock_guard l(state_->mutex);
  return std::any_of(state_->lines.begin(), state_->lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace kit
