#pragma once

// The yardstick the reply benchmarks compare with: the bare parse of the same bytes, with no
// checks, decoding or screen work.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

inline void bareJsonParse(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    auto parsed = nlohmann::json::parse(bytes);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
