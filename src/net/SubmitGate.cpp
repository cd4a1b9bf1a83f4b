/*
 * Each begin() raises the shared flag and bumps a shared generation count, and only the end
 * holding the latest generation lowers the flag; track() wraps a request's onFinished in such an
 * end.
 */
#include "net/SubmitGate.h"

#include <utility>

std::function<void()> SubmitGate::begin() {
  *inFlight_ = true;
  const unsigned mine = ++*generation_;
  return [inFlight = inFlight_, generation = generation_, mine] {
    if (*generation == mine) *inFlight = false;
  };
}

FormRequestOptions SubmitGate::track(FormRequestOptions options) {
  options.onFinished = [end = begin(), then = std::move(options.onFinished)] {
    end();
    if (then) then();
  };
  return options;
}
