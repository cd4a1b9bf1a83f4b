#pragma once

// Settings shared by the libcurl session and the libcurl uploader. The defaults are what the
// application runs with; tests point them at a loopback server of their own.

#include <string>
#include <vector>

namespace kit {

struct CurlOptions {
  // Certificates to trust instead of the system's store (a test's own authority). Peers and
  // host names are verified either way.
  std::string caFile;
  // Fixed name resolutions in libcurl's "host:port:address" form, so a test can give a
  // loopback server a non-loopback name without touching the system's resolver.
  std::vector<std::string> resolve;
  // Where downloads and file-backed upload bodies are written; empty: the system's temporary
  // directory.
  std::string temporaryDirectory;
};

}  // namespace kit
