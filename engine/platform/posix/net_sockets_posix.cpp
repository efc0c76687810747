// The TCP client's socket calls on POSIX: getaddrinfo, non-blocking
// connects watched with poll, send without SIGPIPE, recv without waiting.
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "engine/net/net_sockets.h"

namespace {

// A NetAddress is one addrinfo record of getaddrinfo's list.
NetAddress* AsAddress(addrinfo* record) { return reinterpret_cast<NetAddress*>(record); }
addrinfo* AsRecord(NetAddress* address) { return reinterpret_cast<addrinfo*>(address); }
const addrinfo* AsRecord(const NetAddress* address) { return reinterpret_cast<const addrinfo*>(address); }

NetAddress* Resolve(const char* host, uint16_t port) {
  char service[8];
  std::snprintf(service, sizeof service, "%u", unsigned(port));
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (getaddrinfo(host, service, &hints, &results) != 0) return nullptr;
  return AsAddress(results);
}

NetAddress* Next(NetAddress* address) { return AsAddress(AsRecord(address)->ai_next); }
void Release(NetAddress* first) { freeaddrinfo(AsRecord(first)); }

// Descriptor 0 would read as "no connection", so a socket that lands there
// (standard input closed) moves to a higher number.
int AvoidZero(int fd) {
  if (fd != 0) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
  close(fd);
  return moved;
}

int Connect(const NetAddress* address, bool* connected) {
  const addrinfo* a = AsRecord(address);
  int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
  if (fd < 0) return -1;
  fd = AvoidZero(fd);
  if (fd < 0) return -1;
  if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
    *connected = true;
    return fd;
  }
  // An interrupted connect goes on by itself, as one in progress does.
  if (errno == EINPROGRESS || errno == EINTR) {
    *connected = false;
    return fd;
  }
  close(fd);
  return -1;
}

int WaitWritable(int socket, uint32_t milliseconds) {
  pollfd p = {socket, POLLOUT, 0};
  return poll(&p, 1, milliseconds > uint32_t(INT_MAX) ? INT_MAX : int(milliseconds));
}

int ConnectResult(int socket) {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return -1;
  return error;
}

bool MoveTo(int from, int to) { return dup3(from, to, O_CLOEXEC) >= 0; }

void SetBlocking(int socket, bool blocking) {
  int flags = fcntl(socket, F_GETFL);
  if (flags < 0) return;
  fcntl(socket, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

int64_t Send(int socket, const void* bytes, size_t count, bool wait) {
  return send(socket, bytes, count, wait ? MSG_NOSIGNAL : MSG_NOSIGNAL | MSG_DONTWAIT);
}

int64_t Receive(int socket, void* bytes, size_t count, bool peek) {
  return recv(socket, bytes, count, peek ? MSG_PEEK | MSG_DONTWAIT : MSG_DONTWAIT);
}

void Shutdown(int socket) { shutdown(socket, SHUT_RDWR); }
void Close(int socket) { close(socket); }

}  // namespace

NetSockets NetSocketsBackend() {
  return {Resolve, Next, Release, Connect, WaitWritable, ConnectResult, MoveTo, SetBlocking, Send, Receive,
          Shutdown, Close};
}
