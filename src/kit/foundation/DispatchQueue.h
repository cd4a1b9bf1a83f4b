#pragma once

// Queues for work off the main thread: the global background queue (printer writes) and
// serial queues of one's own (a download session's delegate queue). Results go back with
// MainQueue::main().async.
//
// Tests install a factory whose queues post their tasks to the main queue, so background
// work runs deterministically when the test clock turns the main queue.

#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/ServiceSlot.h"

namespace kit {

class DispatchQueue {
 public:
  using Task = std::function<void()>;
  virtual ~DispatchQueue() = default;
  virtual void async(Task task) = 0;

  // The global background queue (tasks may run concurrently).
  static DispatchQueue& global();
  // A new serial queue: its tasks run one at a time, in order.
  static std::shared_ptr<DispatchQueue> makeSerial(std::string label);

  using Factory = std::function<std::shared_ptr<DispatchQueue>(std::string label, bool serial)>;
  // Replaces how queues are made (and resets the global queue) until the guard goes; an empty
  // factory means the real threads.
  [[nodiscard]] static ServiceInstall installFactory(Factory factory);
  // A factory whose queues run their tasks on the main queue, in order.
  static Factory mainQueueBackedFactory();
};

}  // namespace kit
