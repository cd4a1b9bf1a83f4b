// Form encoding of a large field value: a note or a pasted message body may be long, and every
// form request is encoded on the caller's thread. Mixed ASCII (letters, spaces, punctuation)
// and non-ASCII text, so both the unchanged and the %XX paths are exercised.

#include <benchmark/benchmark.h>

#include <string>

#include "kit/foundation/FormEncoding.h"

namespace {

std::string mixedText(size_t bytes) {
  static const std::string kPieces[] = {
      "Patient refused draw; ",
      "note: fasting since 08:00 & re-test = yes. ",
      "Müller-Lüdenscheid ",
      "José Ñúñez ",
      "東京都 ",
      "100% done + 2 tubes ",
      "😀 ",
      "a_b-c.d*e ",
  };
  std::string text;
  text.reserve(bytes + 64);
  for (size_t i = 0; text.size() < bytes; ++i) text += kPieces[i % std::size(kPieces)];
  text.resize(bytes);
  return text;
}

void BM_FormEncodeOneMegabyte(benchmark::State& state) {
  const std::string value = mixedText(1 << 20);
  for (auto _ : state) {
    std::string encoded = kit::formEncode(value);
    benchmark::DoNotOptimize(encoded.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(value.size()));
}
BENCHMARK(BM_FormEncodeOneMegabyte)->Unit(benchmark::kMicrosecond);

void BM_FormBodyOneMegabyteField(benchmark::State& state) {
  const kit::FormFields fields = {{"tech_id", "42"}, {"notes", mixedText(1 << 20)}, {"latitude", "45.0"}};
  size_t bytes = 0;
  for (const auto& [k, v] : fields) bytes += k.size() + v.size();
  for (auto _ : state) {
    std::string body = kit::formBody(fields);
    benchmark::DoNotOptimize(body.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FormBodyOneMegabyteField)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
