/*
 * Real sockets on the loopback address stand in for servers, and small helpers read and write on
 * them. Listener answers connections, while DeafServer fills its own queue until a connection
 * attempt gets no reply. Waits go through WaitReadable, so a silent peer costs a test a few
 * seconds at most and does not hang it.
 */
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr int BACKLOG = 64;            // connections waiting to be accepted
constexpr int WAIT_MS = 3000;
constexpr size_t HEAD_LIMIT = 65536;   // bytes of a request head
}  // namespace

Listener::Listener() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(0, bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address));
  EXPECT_EQ(0, listen(fd_, BACKLOG));
  // The port was left at 0, so bind picked a free one; getsockname tells which.
  socklen_t length = sizeof address;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

Listener::~Listener() { close(fd_); }

int Listener::Accept() const {
  if (!WaitReadable(fd_, WAIT_MS)) return -1;
  return accept(fd_, nullptr, nullptr);
}

int Listener::Waiting() const {
  int n = 0;
  // A timeout of 0 ends the loop as soon as the queue is empty. Connections counted here are gone
  // for a later Accept.
  while (WaitReadable(fd_, 0)) {
    const int peer = accept(fd_, nullptr, nullptr);
    if (peer < 0) break;
    close(peer);
    ++n;
  }
  return n;
}

DeafServer::DeafServer() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 0) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  port_ = ntohs(address.sin_port);
  // A queue of length 0 holds one connection; the kernel drops the opening
  // packets of the next ones. Connect until one stays unanswered.
  for (int i = 0; i < 8 && !ready_; ++i) {
    // Non-blocking, because a blocking connect would hang on the full queue this loop is trying to
    // reach.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    // Stored before connecting, so the destructor closes it on every path.
    fillers_.push_back(fd);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) continue;
    if (errno != EINPROGRESS) return;
    pollfd p = {fd, POLLOUT, 0};
    // A result of 0 means 300 ms went by with neither a connection nor an error: the queue is
    // full.
    ready_ = poll(&p, 1, 300) == 0;
  }
}

DeafServer::~DeafServer() {
  for (int fd : fillers_) close(fd);
  if (listener_ >= 0) close(listener_);
}

bool WaitReadable(int fd, int milliseconds) {
  pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, milliseconds) == 1;
}

void SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer an error return; otherwise SIGPIPE could end the test
    // process.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += size_t(n);
  }
}

std::string ReadRequestHead(int fd) {
  std::string head;
  char buffer[512];
  // The wait starts anew for each chunk, and the limit is checked before a read, so the result can
  // pass it by up to 511 bytes. Bytes that arrive together with the blank line are kept.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < HEAD_LIMIT && WaitReadable(fd, WAIT_MS)) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, size_t(n));
  }
  return head;
}
