// TCP client for the score server.
//
// A blocking-send, polling-receive client over the platform's sockets
// (net_sockets.h: POSIX sockets on Linux). Connections
// live in a table of NET_MAX_CONNECTIONS slots; the socket descriptor itself
// is the caller's handle, and 0 means "no connection". Every operation on a
// handle that is not in the table does nothing and reports failure.
//
// Writes never raise SIGPIPE: a send to a peer that has gone fails with
// EPIPE instead of ending the process. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

using NetHandle = int32_t;  // a socket descriptor; 0 = none

constexpr int NET_MAX_CONNECTIONS = 32;
// NetReceiveLine waits at most this many sleeps of NET_WAIT_STEP_MS per call
// for the rest of a line that has started arriving.
constexpr int NET_WAIT_STEPS = 10;
constexpr uint32_t NET_WAIT_STEP_MS = 100;
// NetSend's result for a handle not in the table; other failures give errno.
constexpr int32_t NET_ERROR_NOT_OPEN = 1;
// NetConnect gives a connection this many waits of NET_WAIT_STEP_MS (3 s).
constexpr int NET_CONNECT_WAIT_STEPS = 30;
// NetConnectWait's results.
constexpr int NET_CONNECT_READY = 1;
constexpr int NET_CONNECT_PENDING = 0;
constexpr int NET_CONNECT_FAILED = -1;

// Starts the socket layer; always ready.
bool NetStart();
// Closes every open connection, then stops the socket layer if it started.
void NetStop();
bool NetStarted();

// Resolves host (a name or a numeric address) and connects to port, trying
// each stream address the resolver gives in turn, for at most
// NET_CONNECT_WAIT_STEPS waits of NET_WAIT_STEP_MS in all: a server that
// never answers cannot hold the caller longer. 0 when the network is not
// started, the table is full, the name does not resolve, no address accepts
// the connection or the time runs out.
NetHandle NetConnect(const char* host, uint16_t port);
// The same without waiting: resolves host (a slow name server can still
// hold this) and starts the connection. The handle of a connection being
// made, which NetConnectWait finishes; 0 as NetConnect fails.
NetHandle NetConnectStart(const char* host, uint16_t port);
// Waits at most milliseconds for a connection NetConnectStart began; an
// address that refuses hands over to the resolver's next one. NET_CONNECT_READY
// once connected (at once for a handle that is), NET_CONNECT_PENDING while
// it is still being made, NET_CONNECT_FAILED when no address took it (the
// handle is then closed and its slot freed) or the handle is not in the table.
int NetConnectWait(NetHandle handle, uint32_t milliseconds);
// Puts a socket connected by other means (one end of a socket pair, a test
// peer) into the table; the table then owns it. 0 when the network is not
// started, the table is full, descriptor is not above 0 or already held.
NetHandle NetAdopt(int descriptor);
// Peeks without waiting. False (and the connection closed and its slot
// freed) when the socket reports the connection reset, aborted, timed out or
// shut down; true otherwise, also while nothing has arrived yet.
bool NetIsConnected(NetHandle handle);
void NetSetBlocking(NetHandle handle, bool blocking);
// Switches to blocking mode and sends the bytes in one call (a short send is
// not repeated). 0 on success, NET_ERROR_NOT_OPEN for a handle not in the
// table, else the errno of the failed send.
int32_t NetSend(NetHandle handle, const void* bytes, size_t count);
// NetSend of the text's bytes, without its terminator.
int32_t NetSendText(NetHandle handle, const char* text);
// Sends as much of the bytes as the socket takes, waiting at most
// milliseconds for room and never blocking past that: the count sent (0 when
// no room came in time), -1 when the handle is not in the table or the send
// failed. For bodies larger than a socket's buffer, sent in a loop that
// keeps its own time limit.
int64_t NetSendSome(NetHandle handle, const void* bytes, size_t count, uint32_t milliseconds);
// Reads one line ending in CR or LF (the end is consumed, not stored) into
// destination, which must hold maximum + 1 bytes; it is always terminated.
// A line end left from the previous line (the LF of CR LF) is skipped first.
// Bytes past maximum are read and dropped up to the line end. Returns the
// stored length; -1 at once when nothing is waiting, and -1 when the line's
// first byte never came within the wait. A line cut short by the wait or by
// the peer closing gives what was stored.
int32_t NetReceiveLine(NetHandle handle, char* destination, int32_t maximum);
// Shuts a still-connected socket down both ways, closes it, frees the slot.
void NetClose(NetHandle handle);

// Number of handles in the table (tests and diagnostics).
int NetOpenCount();
