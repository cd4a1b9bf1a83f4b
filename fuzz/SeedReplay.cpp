// A fuzz target over its seed inputs without libFuzzer, so that every build of the suite runs the
// seeds: each file named, and each file of each folder named (in name order), is read whole into
// a buffer of its own size and handed to the target once, as `fuzz_NAME FILE...` does.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A seed is a small file; one past this is not read (libFuzzer's own runs stay far below it).
constexpr std::uintmax_t kMaxSeedBytes = 16u << 20;

bool collect(const std::filesystem::path& path, std::vector<std::filesystem::path>& files) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    std::vector<std::filesystem::path> inside;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      if (entry.is_regular_file(error)) inside.push_back(entry.path());
    }
    if (error) return false;
    std::sort(inside.begin(), inside.end());
    files.insert(files.end(), inside.begin(), inside.end());
    return true;
  }
  if (!std::filesystem::is_regular_file(path, error)) return false;
  files.push_back(path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    if (!collect(argv[i], files)) {
      std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
      return 2;
    }
  }
  if (files.empty()) {
    std::fputs("no seed inputs\n", stderr);
    return 2;
  }
  for (const auto& file : files) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kMaxSeedBytes) {
      std::fprintf(stderr, "%s: unreadable, or larger than a seed may be\n", file.c_str());
      return 2;
    }
    // Exactly the input's size, so a read past its end is one the sanitizer sees.
    auto data = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(data.get()), static_cast<std::streamsize>(size))) {
      std::fprintf(stderr, "%s: could not be read\n", file.c_str());
      return 2;
    }
    std::fprintf(stderr, "%s\n", file.c_str());
    LLVMFuzzerTestOneInput(data.get(), static_cast<size_t>(size));
  }
  std::printf("%zu seeds passed\n", files.size());
  return 0;
}
