// corvane-labserver --port N --data DIR --log FILE
//
// Serves the laboratory API from the demo data on 127.0.0.1 until interrupted. Port 0 picks a
// free port; the chosen one is announced as "listening on 127.0.0.1:PORT" on standard output.

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>

#include "Args.h"
#include "LabServer.h"

namespace {

void usage(std::ostream& out) {
  out << "usage: corvane-labserver [--port N] [--data DIR] [--log FILE]\n"
         "  --port N    port on 127.0.0.1 (default 8080; 0 picks a free one)\n"
         "  --data DIR  demo data folder (default: the source tree's labserver/data)\n"
         "  --log FILE  where every request is logged, one JSON object a line\n"
         "              (default: corvane-labserver.log in the current folder)\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Upload bodies of a few megabytes pass through each of the many worker threads. With glibc's
  // sliding threshold, once one such body is freed the next are taken from the thread's arena and
  // kept there: some 480 MB held after a few hundred uploads. A fixed threshold maps every large
  // body on its own and gives it back when it is freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  // Every connection waiting its turn holds a descriptor, and an upload in flight another: a
  // crowd of a thousand clients needs more than the usual soft limit of 1,024.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  labserver::LabServerOptions options;
#ifdef CORVANE_LABSERVER_DEFAULT_DATA
  options.dataDir = CORVANE_LABSERVER_DEFAULT_DATA;
#endif
  options.logFile = "corvane-labserver.log";
  int port = 8080;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(std::cout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::cerr << "corvane-labserver: " << arg << " needs a value\n";
      usage(std::cerr);
      return 2;
    }
    std::string value = argv[++i];
    if (arg == "--port") {
      std::optional<int64_t> number = labserver::parseInteger(value);
      if (!number || *number < 0 || *number > 65535) {
        std::cerr << "corvane-labserver: --port wants a number from 0 to 65535\n";
        return 2;
      }
      port = static_cast<int>(*number);
    } else if (arg == "--data") {
      options.dataDir = value;
    } else if (arg == "--log") {
      options.logFile = value;
    } else {
      std::cerr << "corvane-labserver: unknown option " << arg << "\n";
      usage(std::cerr);
      return 2;
    }
  }

  // Signals are taken by one thread that stops the server, so the log is closed cleanly.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  std::unique_ptr<labserver::LabServer> server = labserver::LabServer::create(options, error);
  if (!server) {
    std::cerr << "corvane-labserver: " << error << "\n";
    return 1;
  }
  for (const auto& folder : server->removedUploadFolders()) {
    std::cout << "removed " << folder.path.string() << ": the uploads of a server (process " << folder.pid
              << ") that ended without removing them" << std::endl;
  }
  if (server->bind(port) < 0) {
    std::cerr << "corvane-labserver: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::cout << "listening on 127.0.0.1:" << server->port() << std::endl;

  // serve() also ends on its own when listening fails, so the waiter looks up now and then.
  std::atomic<bool> done = false;
  std::thread waiter([&] {
    timespec pause{0, 200 * 1000 * 1000};
    while (!done) {
      if (sigtimedwait(&signals, nullptr, &pause) > 0) {
        server->stop();
        return;
      }
    }
  });
  bool served = server->serve();
  done = true;
  waiter.join();
  return served ? 0 : 1;
}
