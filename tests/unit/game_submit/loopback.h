// Loopback peers and an OS double for the submission tests.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "engine/platform/os_environment.h"

// Counts sleeps without sleeping.
class CountingOs : public OSEnvironment {
 public:
  void OsSleep(uint32_t milliseconds) override {
    ++sleeps;
    if (milliseconds == 60) ++pollSleeps;
  }
  int sleeps = 0;
  int pollSleeps = 0;
};

// A listening socket on 127.0.0.1 and an ephemeral port.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address));
    EXPECT_EQ(0, listen(fd_, 16));
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  uint16_t port() const { return port_; }
  // The next waiting connection, or -1 after 3 s.
  int Accept() const {
    pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, 3000) != 1) return -1;
    return accept(fd_, nullptr, nullptr);
  }
  // How many connections wait to be accepted now (taken and closed).
  int Waiting() const {
    int n = 0;
    for (pollfd p = {fd_, POLLIN, 0}; poll(&p, 1, 0) == 1; p.revents = 0) {
      const int peer = accept(fd_, nullptr, nullptr);
      if (peer < 0) break;
      close(peer);
      ++n;
    }
    return n;
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

inline bool WaitReadable(int fd, int milliseconds = 3000) {
  pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, milliseconds) == 1;
}

// Reads up to the blank line that ends a request head (at most 64 KiB and
// 3 s of silence).
inline std::string ReadRequestHead(int fd) {
  std::string head;
  char buffer[512];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && WaitReadable(fd)) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, size_t(n));
  }
  return head;
}

inline void SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += size_t(n);
  }
}
