#include "PrinterSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace printersim {
namespace {

// Host status: three lines framed by STX and ETX, as the printer's host status answer is laid
// out (paper in, not paused, no label waiting, head closed).
const std::string kHostStatus =
    "\x02"
    "030,0,0,0245,000,0,0,0,000,0,0,0\x03\r\n"
    "\x02"
    "000,0,0,0,0,2,6,0,00000000,1,000\x03\r\n"
    "\x02"
    "1234,0\x03\r\n";
// Extended status: no error, no warning.
const std::string kExtendedStatus =
    "\x02\r\n PRINTER STATUS\r\n   ERRORS:         0 00000000 00000000\r\n"
    "   WARNINGS:       0 00000000 00000000\r\n\x03\r\n";

struct Query {
  const char* text;
  const std::string* answer;
};
const Query kQueries[] = {{"~HQES", &kExtendedStatus}, {"~HS", &kHostStatus}};

}  // namespace

std::string answersTo(const std::string& received) {
  std::string answers;
  for (size_t i = 0; i < received.size(); ++i) {
    for (const auto& query : kQueries) {
      if (received.compare(i, std::char_traits<char>::length(query.text), query.text) == 0) {
        answers += *query.answer;
        i += std::char_traits<char>::length(query.text) - 1;
        break;
      }
    }
  }
  return answers;
}

std::string withoutQueries(const std::string& received) {
  // One pass, left to right, as the queries are answered: copying what is kept instead of
  // erasing each query from the middle, which moved the rest of a large label every time.
  std::string rest;
  rest.reserve(received.size());
  const std::string_view text = received;
  for (size_t i = 0; i < text.size();) {
    size_t matched = 0;
    for (const auto& query : kQueries) {
      if (text.substr(i).starts_with(query.text)) {
        matched = std::char_traits<char>::length(query.text);
        break;
      }
    }
    if (matched == 0) rest += text[i];
    i += matched == 0 ? 1 : matched;
  }
  return rest;
}

PrinterSimulator::PrinterSimulator(int port, std::filesystem::path folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("printer simulator: no socket");
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0) {
    ::close(listener_);
    throw std::runtime_error("printer simulator: cannot listen on port " + std::to_string(port));
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

PrinterSimulator::~PrinterSimulator() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
}

std::vector<std::filesystem::path> PrinterSimulator::labels() const {
  std::lock_guard lock(mutex_);
  return labels_;
}

// One connection at a time, as a printer's raw port takes them.
void PrinterSimulator::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 100) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    handle(client);
    ::close(client);
  }
}

void PrinterSimulator::handle(int client) {
  std::string received;
  size_t scanned = 0;  // bytes already looked at for queries
  char buffer[4096];
  while (!stopping_) {
    pollfd reading{client, POLLIN, 0};
    const int ready = ::poll(&reading, 1, 100);
    if (ready == 0) continue;
    if (ready < 0) break;
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) break;  // the sender closed: the label is whole
    received.append(buffer, static_cast<size_t>(n));
    // Each query is answered once, as soon as it is whole; one cut by the read waits for its end.
    while (scanned < received.size()) {
      bool matched = false;
      bool partial = false;
      for (const auto& query : kQueries) {
        const std::string_view text = query.text;
        const std::string_view here = std::string_view(received).substr(scanned);
        if (here.starts_with(text)) {
          ::send(client, query.answer->data(), query.answer->size(), MSG_NOSIGNAL);
          scanned += text.size();
          matched = true;
          break;
        }
        if (here.size() < text.size() && text.starts_with(here)) partial = true;
      }
      if (matched) continue;
      if (partial) break;
      ++scanned;
    }
  }
  if (withoutQueries(received).empty()) return;
  auto path = fileLabel(received);
  std::printf("label %s (%zu bytes)\n", path.c_str(), received.size());
  std::fflush(stdout);
}

std::filesystem::path PrinterSimulator::fileLabel(const std::string& bytes) {
  std::lock_guard lock(mutex_);
  std::filesystem::path path;
  do {
    char name[32];
    std::snprintf(name, sizeof name, "label-%04d.zpl", next_++);
    path = folder_ / name;
  } while (std::filesystem::exists(path));
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  labels_.push_back(path);
  return path;
}

}  // namespace printersim
