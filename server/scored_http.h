// The score server's HTTP front end: libmicrohttpd, event-driven, on a
// pool of request threads, behind the front door of connection_gate.h. It
// turns each request into a ScoreRequest and serves what the handler
// answers, and it bounds what clients can hold:
//
// - every connection is accepted at once by the gate, and has one deadline
//   from that moment to the last byte of its reply, not only per read, so
//   a client that trickles its request or never reads the reply is
//   dropped when it passes;
// - open connections in all and from one client (an address, or an IPv6
//   /64) are capped, and when every place is taken a newcomer takes the
//   place of a waiting connection of the client holding most
//   (client_shares.h);
// - a request's head is checked before the library reads it
//   (request_head.h): one whose framing readers could disagree on is
//   refused with a well-formed reply of the gate's own;
// - a connection serves one request, and is closed after its reply;
// - a request body (a replay) is at most SCORED_REPLAY_MAX bytes: a larger
//   one is refused with 413 and "[BAD]" before it is read;
// - the bodies held in memory at once (uploads as announced, replay
//   downloads) are at most bodyMemory bytes in all: a request that would
//   pass it is answered 503 before its body is read, and what a request
//   held is freed when it ends;
// - a request that plays a replay (ScoreRequestIsCheck) is handled on the
//   checks' own pool (check_pool.h), its connection set aside meanwhile:
//   past the pool's queue it is answered 503, past its client's share of
//   the pool 429 (both without a marker, so the game tries again later).
//
// Waiting connections cost no thread: a request thread only works for a
// request whose head (and body) are in, and never for a check. One log
// line per request (scored_log.h) goes to the log descriptor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/check_pool.h"
#include "server/score_request.h"

constexpr int SCORED_WORKERS_MAX = 1024;
constexpr int SCORED_CONNECTIONS_DEFAULT = 4096;
constexpr int SCORED_CONNECTIONS_MAX = 1000000;
// A club behind one NAT address fits; an IPv6 /64 is one address here. A
// connection the server has just closed still counts until its thread
// next cleans up, so clients that reconnect back to back reach the cap at
// about half this many at once.
constexpr int SCORED_PER_ADDRESS_DEFAULT = 128;
constexpr int SCORED_REQUEST_SECONDS_DEFAULT = 10;
constexpr int SCORED_REQUEST_SECONDS_MAX = 3600;
// Bytes of request and reply bodies held at once: 128 uploads of the
// largest replay, some 20,000 of a ten-minute game's.
constexpr int SCORED_BODY_MEMORY_MB_DEFAULT = 128;
constexpr int SCORED_BODY_MEMORY_MB_MAX = 65536;
// Descriptors the process keeps for itself besides its connections (the
// database, its log, the listening socket, the library's own).
constexpr int SCORED_SPARE_DESCRIPTORS = 64;

struct ScoredHttpLimits {
  int workers = 0;                                        // request threads, 1 .. SCORED_WORKERS_MAX; 0: the default
  int maxConnections = SCORED_CONNECTIONS_DEFAULT;        // open at once, in all
  int maxPerAddress = SCORED_PER_ADDRESS_DEFAULT;         // from one address or /64; 0: no cap (behind a proxy)
  int requestSeconds = SCORED_REQUEST_SECONDS_DEFAULT;    // the deadline of one request, 1 .. 3600
  int64_t bodyMemory = int64_t(SCORED_BODY_MEMORY_MB_DEFAULT) << 20;  // bytes of bodies held at once
  CheckPoolLimits checks;                                 // the replay checks' threads and queue
};

// The default number of request threads: a quarter of the cores, 2 to 4.
// Writes to the database take turns, so more threads only queue at its
// lock, and the unlucky ones wait long (200 clients on 15 cores: p99
// 28-38 ms with 3 or 4 threads, 45-57 ms with 7, over 100 ms with 15, at
// the same rate); replay checks run on threads of their own.
int ScoredDefaultWorkers();

using ScoredHandler = std::function<ScoreReply(const ScoreRequest&)>;

struct ScoredHttpServer;

// Starts serving on listenFd, a bound, listening TCP socket, which the
// server owns from here on (closed by ScoredHttpStop, or at once on
// failure). handler runs on the request threads, several at once, and on
// the check threads for the requests that play a replay; each request
// carries its client (ClientKeyText). One log line per request goes to
// logFd (-1: none). Returns nullptr with a reason in *error on failure.
ScoredHttpServer* ScoredHttpStart(int listenFd, const ScoredHttpLimits& limits, ScoredHandler handler, int logFd,
                                  std::string* error);

// Stops accepting, answers the checks still queued that the server is
// going away, waits for the running ones, closes every connection, waits
// for the request threads and frees server. Null is ignored.
void ScoredHttpStop(ScoredHttpServer* server);
