#include "engine/core/clock.h"
#include "engine/net/net.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>

namespace {

// A connection still being made: the resolver's answer, kept so that an
// address that refuses can hand over to the next.
struct Connecting {
  addrinfo* addresses = nullptr;  // owned; none once connected
  addrinfo* next = nullptr;       // the address to try when the current one refuses
};

struct NetState {
  bool started = false;
  NetHandle slots[NET_MAX_CONNECTIONS] = {};  // 0 = free
  Connecting connecting[NET_MAX_CONNECTIONS];
};

NetState g_net;

int FindSlot(NetHandle handle) {
  if (handle <= 0) return -1;
  for (int i = 0; i < NET_MAX_CONNECTIONS; ++i)
    if (g_net.slots[i] == handle) return i;
  return -1;
}

void ForgetAddresses(int slot) {
  Connecting& c = g_net.connecting[slot];
  if (c.addresses) freeaddrinfo(c.addresses);
  c = Connecting();
}

void FreeSlot(int slot) {
  close(g_net.slots[slot]);
  g_net.slots[slot] = 0;
  ForgetAddresses(slot);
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

// A socket connecting to one address without waiting: its descriptor, with
// connected telling whether that already happened, or -1 when the address
// cannot be tried or refuses at once.
int StartConnecting(const addrinfo* a, bool* connected) {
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

// StartConnecting on a and the addresses after it, up to the first that can
// be tried; a moves past it.
int StartFrom(addrinfo*& a, bool* connected) {
  for (; a != nullptr; a = a->ai_next) {
    const int fd = StartConnecting(a, connected);
    if (fd >= 0) {
      a = a->ai_next;
      return fd;
    }
  }
  return -1;
}

// The connection in slot is made: a plain blocking connection from now on.
void FinishConnecting(int slot) {
  ForgetAddresses(slot);
  NetSetBlocking(g_net.slots[slot], true);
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

NetHandle NetConnectStart(const char* host, uint16_t port) {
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
  addrinfo* next = results;
  bool connected = false;
  const int fd = StartFrom(next, &connected);
  if (fd < 0) {
    freeaddrinfo(results);
    return 0;
  }
  g_net.slots[slot] = fd;
  g_net.connecting[slot] = {results, next};
  if (connected) FinishConnecting(slot);
  return fd;
}

int NetConnectWait(NetHandle handle, uint32_t milliseconds) {
  const int slot = FindSlot(handle);
  if (slot < 0) return NET_CONNECT_FAILED;
  Connecting& c = g_net.connecting[slot];
  if (c.addresses == nullptr) return NET_CONNECT_READY;
  pollfd p = {handle, POLLOUT, 0};
  const int ready = poll(&p, 1, milliseconds > uint32_t(INT_MAX) ? INT_MAX : int(milliseconds));
  if (ready == 0 || (ready < 0 && errno == EINTR)) return NET_CONNECT_PENDING;
  int error = 0;
  socklen_t length = sizeof error;
  if (ready > 0 && getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
    FinishConnecting(slot);
    return NET_CONNECT_READY;
  }
  // Refused: the next address, on the same descriptor number, which is the
  // caller's handle.
  bool connected = false;
  const int fd = StartFrom(c.next, &connected);
  if (fd < 0 || dup3(fd, handle, O_CLOEXEC) < 0) {
    if (fd >= 0) close(fd);
    FreeSlot(slot);
    return NET_CONNECT_FAILED;
  }
  close(fd);
  if (!connected) return NET_CONNECT_PENDING;
  FinishConnecting(slot);
  return NET_CONNECT_READY;
}

NetHandle NetConnect(const char* host, uint16_t port) {
  const NetHandle handle = NetConnectStart(host, port);
  if (handle == 0) return 0;
  for (int step = 0; step < NET_CONNECT_WAIT_STEPS; ++step) {
    const int state = NetConnectWait(handle, NET_WAIT_STEP_MS);
    if (state == NET_CONNECT_READY) return handle;
    if (state == NET_CONNECT_FAILED) return 0;
  }
  NetClose(handle);
  return 0;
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

int64_t NetSendSome(NetHandle handle, const void* bytes, size_t count, uint32_t milliseconds) {
  if (FindSlot(handle) < 0) return -1;
  if (count == 0) return 0;
  pollfd p = {handle, POLLOUT, 0};
  const int ready = poll(&p, 1, milliseconds > uint32_t(INT_MAX) ? INT_MAX : int(milliseconds));
  if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
  if (ready < 0) return -1;
  ssize_t sent;
  do {
    sent = send(handle, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  return int64_t(sent);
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
