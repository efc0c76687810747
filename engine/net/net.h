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
// Bytes past a line's maximum that one NetReceiveLine call reads and drops
// at most.
constexpr int32_t NET_LINE_DROP_BYTES = 65536;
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
// Bytes past maximum are read and dropped up to the line end, but one call
// reads at most maximum + NET_LINE_DROP_BYTES bytes, so a peer that sends
// without end cannot hold it. Returns the stored length; -1 at once when
// nothing is waiting, and -1 when the line's first byte never came within
// the wait. A line cut short by the wait, by that limit or by the peer
// closing gives what was stored.
int32_t NetReceiveLine(NetHandle handle, char* destination, int32_t maximum);
// --- a reply read as it arrives ---------------------------------------------------
//
// A reader takes a reply off a connection line by line without ever
// waiting, so a loop that draws frames (or a frame of the main loop) can
// poll it: each call hands over the next whole line that has arrived, or
// says there is none yet, or how the reply ended. With NetConnectStart,
// NetConnectWait with 0 ms and NetSendSome, a whole request can be spread
// over frames that never block. The whole reply is
// bounded: at most byteLimit bytes are read, and the reply is given up
// once milliseconds have passed on the engine clock (ElapsedMs) since
// NetReplyStart, however steadily bytes arrive. Bytes are taken off the
// socket NET_REPLY_CHUNK at a time.
//
// Lines end in CR LF, LF or CR alone (the end is not stored). A line longer
// than maximum is cut to it; the rest up to its end is read and dropped. A
// line that has begun and then gets no byte for NET_WAIT_STEPS *
// NET_WAIT_STEP_MS is handed over as it stands, as NetReceiveLine does; so
// is the begun line when the reply ends in any way. After an end the same
// end is given on every later call.
constexpr uint32_t NET_REPLY_CHUNK = 1024;
constexpr int NET_REPLY_LINE = 1;        // a whole line is in the reader's line
constexpr int NET_REPLY_WAITING = 0;     // no whole line yet: call again later
constexpr int NET_REPLY_ENDED = -1;      // the peer closed its side: every line was handed over
constexpr int NET_REPLY_LOST = -2;       // the connection was reset or failed, or the handle is not in the table
constexpr int NET_REPLY_TOO_LONG = -3;   // byteLimit bytes came and the reply went on
constexpr int NET_REPLY_TIMED_OUT = -4;  // the time ran out before the reply ended

// The reader's state, owned by the caller; NetReplyStart fills it.
struct NetReplyReader {
  NetHandle handle = 0;
  char* line = nullptr;    // the caller's buffer of maximum + 1 bytes; always terminated
  int32_t maximum = 0;
  int32_t length = 0;      // characters of the line in line
  uint32_t bytesRead = 0;  // of the whole reply
  uint32_t byteLimit = 0;
  uint32_t startedAt = 0;  // ElapsedMs at NetReplyStart
  uint32_t milliseconds = 0;
  uint32_t lastByteAt = 0;  // ElapsedMs when the begun line last grew
  bool begun = false;       // some byte of the next line has come
  bool handed = false;      // line holds a line handed over; cleared on the next call
  bool afterCR = false;     // the last line ended in CR: an LF next belongs to it
  int end = NET_REPLY_WAITING;  // once below 0: how the reply ended
  uint32_t chunkAt = 0, chunkEnd = 0;
  uint8_t chunk[NET_REPLY_CHUNK];  // bytes taken off the socket and not yet looked at
};

// Starts reading a reply from handle into line (maximum + 1 bytes).
void NetReplyStart(NetReplyReader* reader, NetHandle handle, char* line, int32_t maximum, uint32_t byteLimit,
                   uint32_t milliseconds);
// The next step of the reply, never waiting: NET_REPLY_LINE with the line in
// reader->line (reader->length characters), NET_REPLY_WAITING, or one of the
// ends (below 0). Does not close the connection.
int NetReplyNext(NetReplyReader* reader);

// Shuts a still-connected socket down both ways, closes it, frees the slot.
void NetClose(NetHandle handle);

// Number of handles in the table (tests and diagnostics).
int NetOpenCount();
