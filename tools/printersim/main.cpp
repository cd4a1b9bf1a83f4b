// corvane-printersim: a label printer on a loopback raw port that files what it prints.
//
//   corvane-printersim [--port N] [--folder DIR]
//
// Says "listening on 127.0.0.1:PORT" on its first line, then one line per label filed.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <unistd.h>

#include "PrinterSimulator.h"

int main(int argc, char** argv) {
  int port = 9100;
  std::string folder = "labels";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else {
      std::fprintf(stderr, "usage: corvane-printersim [--port N] [--folder DIR]\n");
      return 2;
    }
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    printersim::PrinterSimulator printer(port, folder);
    std::printf("listening on 127.0.0.1:%d, labels to %s\n", printer.port(), folder.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
