#include "engine/net/net.h"

#include <cerrno>

#include "engine/core/clock.h"
#include "engine/net/net_sockets.h"

namespace {

// A connection still being made: the resolver's answer, kept so that an
// address that refuses can hand over to the next.
struct Connecting {
  NetAddress* addresses = nullptr;  // owned; none once connected
  NetAddress* next = nullptr;       // the address to try when the current one refuses
};

struct NetState {
  bool started = false;
  NetHandle slots[NET_MAX_CONNECTIONS] = {};  // 0 = free
  Connecting connecting[NET_MAX_CONNECTIONS];
};

NetState g_net;
NetSockets g_sockets = NetSocketsBackend();

int FindSlot(NetHandle handle) {
  if (handle <= 0) return -1;
  for (int i = 0; i < NET_MAX_CONNECTIONS; ++i)
    if (g_net.slots[i] == handle) return i;
  return -1;
}

void ForgetAddresses(int slot) {
  Connecting& c = g_net.connecting[slot];
  if (c.addresses) g_sockets.release(c.addresses);
  c = Connecting();
}

void FreeSlot(int slot) {
  g_sockets.close(g_net.slots[slot]);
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

// Starts connecting to a and the addresses after it, up to the first that
// can be tried; a moves past it.
int StartFrom(NetAddress*& a, bool* connected) {
  for (; a != nullptr; a = g_sockets.next(a)) {
    const int fd = g_sockets.connect(a, connected);
    if (fd >= 0) {
      a = g_sockets.next(a);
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
  const int64_t got = g_sockets.receive(fd, byte, 1, false);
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

  NetAddress* results = g_sockets.resolve(host, port);
  if (results == nullptr) return 0;

  // "localhost" usually resolves to ::1 first, while a server may listen on
  // 127.0.0.1 only, so every address is tried before giving up.
  NetAddress* next = results;
  bool connected = false;
  const int fd = StartFrom(next, &connected);
  if (fd < 0) {
    g_sockets.release(results);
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
  const int ready = g_sockets.waitWritable(handle, milliseconds);
  if (ready == 0 || (ready < 0 && errno == EINTR)) return NET_CONNECT_PENDING;
  if (ready > 0 && g_sockets.connectResult(handle) == 0) {
    FinishConnecting(slot);
    return NET_CONNECT_READY;
  }
  // Refused: the next address, on the same descriptor number, which is the
  // caller's handle.
  bool connected = false;
  const int fd = StartFrom(c.next, &connected);
  if (fd < 0 || !g_sockets.moveTo(fd, handle)) {
    if (fd >= 0) g_sockets.close(fd);
    FreeSlot(slot);
    return NET_CONNECT_FAILED;
  }
  g_sockets.close(fd);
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
  const int64_t got = g_sockets.receive(handle, &byte, 1, true);
  if (got >= 0) return true;  // a byte, or an orderly end from the peer
  if (!IsLostError(errno)) return true;
  FreeSlot(slot);
  return false;
}

void NetSetBlocking(NetHandle handle, bool blocking) {
  if (FindSlot(handle) < 0) return;
  g_sockets.setBlocking(handle, blocking);
}

int32_t NetSend(NetHandle handle, const void* bytes, size_t count) {
  if (FindSlot(handle) < 0) return NET_ERROR_NOT_OPEN;
  NetSetBlocking(handle, true);
  int64_t sent;
  do {
    sent = g_sockets.send(handle, bytes, count, true);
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
  const int ready = g_sockets.waitWritable(handle, milliseconds);
  if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
  if (ready < 0) return -1;
  int64_t sent;
  do {
    sent = g_sockets.send(handle, bytes, count, false);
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
  if (g_sockets.receive(handle, &byte, 1, true) != 1) return -1;
  if (byte == '\r' || byte == '\n') {
    if (ReadOneByte(handle, &byte) < 0) return -1;
  }

  int32_t stored = 0;
  int sleeps = 0;
  // A peer sending bytes without end would otherwise keep the call reading.
  int64_t readable = int64_t(maximum) + NET_LINE_DROP_BYTES;
  while (readable > 0) {
    int got = ReadOneByte(handle, &byte);
    if (got < 0) break;  // the peer closed: nothing more will come
    if (got == 0) {
      if (sleeps == NET_WAIT_STEPS) break;
      SleepMs(NET_WAIT_STEP_MS);
      ++sleeps;
      continue;
    }
    --readable;
    if (byte == '\r' || byte == '\n') {
      destination[stored] = 0;
      return stored;
    }
    if (stored < maximum) destination[stored++] = byte;
  }
  destination[stored] = 0;
  return stored > 0 ? stored : -1;
}

void NetReplyStart(NetReplyReader* reader, NetHandle handle, char* line, int32_t maximum, uint32_t byteLimit,
                   uint32_t milliseconds) {
  if (reader == nullptr) return;
  // Field by field: the chunk needs no clearing.
  reader->handle = handle;
  reader->line = line;
  reader->maximum = maximum < 0 ? 0 : maximum;
  reader->length = 0;
  reader->bytesRead = 0;
  reader->byteLimit = byteLimit;
  reader->startedAt = ElapsedMs();
  reader->milliseconds = milliseconds;
  reader->lastByteAt = reader->startedAt;
  reader->begun = false;
  reader->handed = false;
  reader->afterCR = false;
  reader->end = line == nullptr ? NET_REPLY_LOST : NET_REPLY_WAITING;
  reader->chunkAt = reader->chunkEnd = 0;
  if (line != nullptr) line[0] = 0;
}

namespace {

// Hands over the line in the reader (whole, or begun when the reply ends).
int HandLine(NetReplyReader* r) {
  r->line[r->length] = 0;
  r->begun = false;
  r->handed = true;
  return NET_REPLY_LINE;
}

// The reply has ended: a begun line goes first, the end on the next call.
int EndReply(NetReplyReader* r, int end) {
  r->end = end;
  return r->begun ? HandLine(r) : end;
}

}  // namespace

int NetReplyNext(NetReplyReader* r) {
  if (r == nullptr) return NET_REPLY_LOST;
  if (r->handed) {
    r->handed = false;
    r->length = 0;
    r->line[0] = 0;
  }
  if (r->end < 0) return r->end;
  if (FindSlot(r->handle) < 0) return EndReply(r, NET_REPLY_LOST);
  while (true) {
    while (r->chunkAt < r->chunkEnd) {
      const char byte = char(r->chunk[r->chunkAt++]);
      if (r->afterCR) {
        r->afterCR = false;
        if (byte == '\n') continue;
      }
      if (byte == '\r' || byte == '\n') {
        r->afterCR = byte == '\r';
        return HandLine(r);
      }
      r->begun = true;
      if (r->length < r->maximum) r->line[r->length++] = byte;
    }
    const uint32_t now = ElapsedMs();
    if (now - r->startedAt >= r->milliseconds) return EndReply(r, NET_REPLY_TIMED_OUT);
    int64_t got;
    if (r->bytesRead >= r->byteLimit) {
      // Only the end may come now: anything more is past the limit.
      uint8_t probe;
      got = g_sockets.receive(r->handle, &probe, 1, true);
      if (got > 0) return EndReply(r, NET_REPLY_TOO_LONG);
    } else {
      uint32_t want = r->byteLimit - r->bytesRead;
      if (want > NET_REPLY_CHUNK) want = NET_REPLY_CHUNK;
      got = g_sockets.receive(r->handle, r->chunk, want, false);
    }
    if (got > 0) {
      r->bytesRead += uint32_t(got);
      r->chunkAt = 0;
      r->chunkEnd = uint32_t(got);
      r->lastByteAt = now;
      continue;
    }
    if (got == 0) return EndReply(r, NET_REPLY_ENDED);
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return EndReply(r, NET_REPLY_LOST);
    // Nothing more for now. A begun line that has stood still for the
    // line wait goes as it is.
    if (r->begun && now - r->lastByteAt >= NET_WAIT_STEPS * NET_WAIT_STEP_MS) return HandLine(r);
    return NET_REPLY_WAITING;
  }
}

void NetClose(NetHandle handle) {
  int slot = FindSlot(handle);
  if (slot < 0) return;
  if (NetIsConnected(handle)) {
    g_sockets.shutdown(handle);
    FreeSlot(slot);
  }
}

int NetOpenCount() {
  int count = 0;
  for (int i = 0; i < NET_MAX_CONNECTIONS; ++i)
    if (g_net.slots[i] != 0) ++count;
  return count;
}

// --- the socket table ------------------------------------------------------------

NetSockets& NetSocketsTable() { return g_sockets; }
void NetSocketsResetForTest() { g_sockets = NetSocketsBackend(); }

namespace {

NetAddress* NoAddress(const char*, uint16_t) { return nullptr; }
NetAddress* NoNext(NetAddress*) { return nullptr; }
void NoRelease(NetAddress*) {}
int NoConnect(const NetAddress*, bool*) {
  errno = ENETUNREACH;
  return -1;
}
int NotConnected() {
  errno = ENOTCONN;
  return -1;
}
int NoWait(int, uint32_t) { return NotConnected(); }
int NoResult(int) { return -1; }
bool NoMove(int, int) { return false; }
void NoBlocking(int, bool) {}
int64_t NoSend(int, const void*, size_t, bool) { return NotConnected(); }
int64_t NoReceive(int, void*, size_t, bool) { return NotConnected(); }
void NoShutdown(int) {}
void NoClose(int) {}

}  // namespace

NetSockets NetSocketsNull() {
  return {NoAddress, NoNext, NoRelease, NoConnect, NoWait, NoResult, NoMove, NoBlocking, NoSend, NoReceive,
          NoShutdown, NoClose};
}
