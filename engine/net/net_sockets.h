// The socket calls under the TCP client (net.h): one table of entry points.
//
// The client keeps its connection table, its bounded waits and its rules
// about lost peers; this table is only the system's part, so another
// platform fills the same entries (a browser's fetch, for one). The real
// table is the back end's (POSIX sockets, engine/platform/posix); the null
// table has no network at all. Failures report errno values, as the client
// passes them on (NetSend).
#pragma once

#include <cstddef>
#include <cstdint>

// One stream address of a resolver's answer; the back end's own record.
struct NetAddress;

struct NetSockets {
  // The stream addresses of host (a name or a numeric address) at port, in
  // the resolver's order: the first, which owns the whole answer, or null
  // when the name does not resolve. A slow name server can hold this call.
  NetAddress* (*resolve)(const char* host, uint16_t port);
  NetAddress* (*next)(NetAddress* address);  // the one after it in its answer; null at the end
  void (*release)(NetAddress* first);        // the whole answer
  // A socket connecting to address without waiting (closed on exec, never
  // descriptor 0, which reads as "no connection"): its descriptor, with
  // connected telling whether the connection is made already, or -1 when
  // the address cannot be tried or refuses at once. An interrupted connect
  // counts as one in progress.
  int (*connect)(const NetAddress* address, bool* connected);
  // Waits at most milliseconds until socket can be written: above 0 ready,
  // 0 the time ran out, below 0 failed (errno; EINTR when interrupted).
  int (*waitWritable)(int socket, uint32_t milliseconds);
  // How a connection that was in progress ended: 0 made, else not (an errno
  // value, or -1 when that cannot be read).
  int (*connectResult)(int socket);
  // Makes descriptor to name the socket from names (closed on exec); the
  // caller still closes from. False on failure.
  bool (*moveTo)(int from, int to);
  void (*setBlocking)(int socket, bool blocking);
  // Sends without raising SIGPIPE; wait false: without waiting for room.
  // Bytes sent, or -1 (errno; EINTR when interrupted, EAGAIN when no room).
  int64_t (*send)(int socket, const void* bytes, size_t count, bool wait);
  // Reads without waiting; peek leaves the bytes queued. Bytes read, 0 at
  // the peer's orderly end, -1 (errno; EAGAIN when nothing waits).
  int64_t (*receive)(int socket, void* bytes, size_t count, bool peek);
  void (*shutdown)(int socket);  // both ways
  void (*close)(int socket);
};

// The table in use; tests replace it while no connection is open.
NetSockets& NetSocketsTable();
void NetSocketsResetForTest();  // back to the back end's
// The platform back end's entries, defined by the back end linked in.
NetSockets NetSocketsBackend();
// No network: nothing resolves, every call on a socket fails with ENOTCONN.
NetSockets NetSocketsNull();
