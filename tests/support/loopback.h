// Loopback peers for the tests of the TCP client and the score submission.
#pragma once

#include <cstdint>
#include <string>

// A listening socket on 127.0.0.1 and an ephemeral port (a failed set-up is
// a test failure).
class Listener {
 public:
  Listener();
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  uint16_t port() const { return port_; }
  // The server side of the next waiting connection, or -1 after 3 s.
  int Accept() const;

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// True when fd has something to read (or its peer closed) within the time.
bool WaitReadable(int fd, int milliseconds = 3000);
// Sends all of bytes, or as much as the peer takes before an error.
void SendAll(int fd, const std::string& bytes);
// Reads up to the blank line that ends a request head (at most 64 KiB and
// 3 s of silence).
std::string ReadRequestHead(int fd);
