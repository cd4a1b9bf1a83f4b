#pragma once

// Diagnostic console output. Everything the application prints goes through console(), so
// tests can read it and the password never reaches it unnoticed.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Writes one line (a newline is added) to the console sink; thread-safe.
void console(std::string_view line);

// Replaces the sink (standard output by default). An empty function restores it.
void setConsoleSink(std::function<void(std::string_view)> sink);

// Records every console line while it lives, and still passes them on to nothing else.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  std::vector<std::string> lines() const;
  bool contains(std::string_view text) const;
  // Forgets the lines captured so far (a long run keeps only what it still looks at).
  void clear();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace kit
