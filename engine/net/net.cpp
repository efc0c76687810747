#include "engine/core/clock.h"
#include "engine/net/net.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>


namespace {

struct NetState {
  bool started = false;
  NetHandle slots[NET_MAX_CONNECTIONS] = {};  // 0 = free
};

NetState g_net;

int FindSlot(NetHandle handle) {
  if (handle <= 0) return -1;
  for (int i = 0; i < NET_MAX_CONNECTIONS; ++i)
    if (g_net.slots[i] == handle) return i;
  return -1;
}

void FreeSlot(int slot) {
  close(g_net.slots[slot]);
  g_net.slots[slot] = 0;
}

int FreeSlotIndex() {
  for (int i = 0; i < NET_MAX_CONNECTIONS; ++i)
    if (g_net.slots[i] == 0) return i;
  return -1;
}

// errno values after which the peer is known to be gone.
bool IsLostError(int error) {
  switch (error) {
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ENOTCONN:
    case ESHUTDOWN:
    case ETIMEDOUT:
      return true;
    default:
      return false;
  }
}

// Descriptor 0 would read as "no connection", so a socket that lands there
// (standard input closed) moves to a higher number.
int AvoidZero(int fd) {
  if (fd != 0) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
  close(fd);
  return moved;
}

// One byte without waiting: 1 read, 0 none available yet, -1 the peer has
// closed or the socket failed.
int ReadOneByte(int fd, char* byte) {
  ssize_t got = recv(fd, byte, 1, MSG_DONTWAIT);
  if (got == 1) return 1;
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  return -1;
}

}  // namespace

bool NetStart() {
  g_net.started = true;
  return true;
}

void NetStop() {
  if (!g_net.started) return;
  for (int i = 0; i < NET_MAX_CONNECTIONS; ++i)
    if (g_net.slots[i] != 0) NetClose(g_net.slots[i]);
  g_net.started = false;
}

bool NetStarted() { return g_net.started; }

NetHandle NetConnect(const char* host, uint16_t port) {
  if (!g_net.started || host == nullptr) return 0;
  const int slot = FreeSlotIndex();
  if (slot < 0) return 0;

  char service[8];
  std::snprintf(service, sizeof service, "%u", unsigned(port));
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (getaddrinfo(host, service, &hints, &results) != 0) return 0;

  // "localhost" usually resolves to ::1 first, while a server may listen on
  // 127.0.0.1 only, so every address is tried before giving up.
  int fd = -1;
  for (addrinfo* a = results; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    fd = AvoidZero(fd);
    if (fd < 0) continue;
    int result;
    do {
      result = connect(fd, a->ai_addr, a->ai_addrlen);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(results);
  if (fd < 0) return 0;
  g_net.slots[slot] = fd;
  return fd;
}

NetHandle NetAdopt(int descriptor) {
  if (!g_net.started || descriptor <= 0 || FindSlot(descriptor) >= 0) return 0;
  const int slot = FreeSlotIndex();
  if (slot < 0) return 0;
  g_net.slots[slot] = descriptor;
  return descriptor;
}

bool NetIsConnected(NetHandle handle) {
  int slot = FindSlot(handle);
  if (slot < 0) return false;
  char byte;
  // MSG_DONTWAIT: the test must not hang on a blocking socket with an idle peer.
  ssize_t got = recv(handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (got >= 0) return true;  // a byte, or an orderly end from the peer
  if (!IsLostError(errno)) return true;
  FreeSlot(slot);
  return false;
}

void NetSetBlocking(NetHandle handle, bool blocking) {
  if (FindSlot(handle) < 0) return;
  int flags = fcntl(handle, F_GETFL);
  if (flags < 0) return;
  fcntl(handle, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

int32_t NetSend(NetHandle handle, const void* bytes, size_t count) {
  if (FindSlot(handle) < 0) return NET_ERROR_NOT_OPEN;
  NetSetBlocking(handle, true);
  ssize_t sent;
  do {
    sent = send(handle, bytes, count, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent < 0 ? int32_t(errno) : 0;
}

int32_t NetSendText(NetHandle handle, const char* text) {
  size_t length = 0;
  if (text != nullptr)
    while (text[length] != 0) ++length;
  return NetSend(handle, text == nullptr ? "" : text, length);
}

int32_t NetReceiveLine(NetHandle handle, char* destination, int32_t maximum) {
  if (destination == nullptr) return -1;
  destination[0] = 0;
  if (maximum < 0) maximum = 0;
  if (FindSlot(handle) < 0) return -1;
  NetSetBlocking(handle, false);

  char byte;
  if (recv(handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 1) return -1;
  if (byte == '\r' || byte == '\n') {
    if (ReadOneByte(handle, &byte) < 0) return -1;
  }

  int32_t stored = 0;
  int sleeps = 0;
  while (true) {
    int got = ReadOneByte(handle, &byte);
    if (got < 0) break;  // the peer closed: nothing more will come
    if (got == 0) {
      if (sleeps == NET_WAIT_STEPS) break;
      SleepMs(NET_WAIT_STEP_MS);
      ++sleeps;
      continue;
    }
    if (byte == '\r' || byte == '\n') {
      destination[stored] = 0;
      return stored;
    }
    if (stored < maximum) destination[stored++] = byte;
  }
  destination[stored] = 0;
  return stored > 0 ? stored : -1;
}

void NetClose(NetHandle handle) {
  int slot = FindSlot(handle);
  if (slot < 0) return;
  if (NetIsConnected(handle)) {
    shutdown(handle, SHUT_RDWR);
    FreeSlot(slot);
  }
}

int NetOpenCount() {
  int count = 0;
  for (int i = 0; i < NET_MAX_CONNECTIONS; ++i)
    if (g_net.slots[i] != 0) ++count;
  return count;
}
