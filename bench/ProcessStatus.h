#pragma once

// A field of /proc/self/status in kB (VmRSS, VmHWM), or -1 when it cannot be read: what the
// memory benchmarks count.

#include <fstream>
#include <string>

inline long statusKB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}
