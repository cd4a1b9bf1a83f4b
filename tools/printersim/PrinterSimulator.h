#pragma once

// A label printer on a loopback raw port, for the desk and for tests: it takes one connection
// at a time, keeps every label it is sent as a file in its folder (label-0001.zpl, ...; the
// bytes exactly as they came), and answers the host status queries a label printer answers
// (~HS, ~HQES). A connection that carries only queries, or nothing (someone checking that the
// port answers), leaves no file.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace printersim {

class PrinterSimulator {
 public:
  // Listens on 127.0.0.1:`port` (0: a free one) and files labels into `folder` (made when
  // missing). Throws std::runtime_error when it cannot listen.
  PrinterSimulator(int port, std::filesystem::path folder);
  ~PrinterSimulator();
  PrinterSimulator(const PrinterSimulator&) = delete;
  PrinterSimulator& operator=(const PrinterSimulator&) = delete;

  int port() const { return port_; }
  // The labels filed so far, in order.
  std::vector<std::filesystem::path> labels() const;

 private:
  void serve();
  void handle(int client);
  std::filesystem::path fileLabel(const std::string& bytes);

  std::filesystem::path folder_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> labels_;
  int next_ = 1;
  std::thread thread_;
};

// What the printer answers to the queries in `received` (empty when there are none), and the
// bytes left once the queries are taken out.
std::string answersTo(const std::string& received);
std::string withoutQueries(const std::string& received);

}  // namespace printersim
