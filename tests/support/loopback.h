// Loopback peers for the tests of the TCP client and the score submission.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  // How many connections wait to be accepted right now (taken and closed).
  int Waiting() const;

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A port on 127.0.0.1 where a server listens but never takes a connection:
// its queue of waiting connections is full, so the opening packet of a new
// one goes unanswered, as with a server that is down or cut off. ready()
// is false when the queue could not be seen to fill.
class DeafServer {
 public:
  DeafServer();
  ~DeafServer();
  DeafServer(const DeafServer&) = delete;
  DeafServer& operator=(const DeafServer&) = delete;
  uint16_t port() const { return port_; }
  bool ready() const { return ready_; }

 private:
  int listener_ = -1;
  std::vector<int> fillers_;  // the connections that fill the queue
  uint16_t port_ = 0;
  bool ready_ = false;
};

// True when fd has something to read (or its peer closed) within the time.
bool WaitReadable(int fd, int milliseconds = 3000);
// Sends all of bytes, or as much as the peer takes before an error.
void SendAll(int fd, const std::string& bytes);
// Reads up to the blank line that ends a request head (at most 64 KiB and
// 3 s of silence).
std::string ReadRequestHead(int fd);
