// One HTTP/1.0 request to the score server carried over many frames without
// ever waiting: each poll takes the next step that is ready (the
// connection, as much of the request as the socket takes, the reply's lines
// as they come) and returns at once, so a screen can go on drawing while a
// seed, the day's table or the day's entry is on its way.
//
// The waits are those of sharing (score_submit.h), counted on the engine
// clock from the step's start: the connection within SHARE_CONNECT_POLLS *
// SHARE_POLL_MS (3 s), the request sent within SHARE_REPLY_MS, the whole
// reply within SHARE_REPLY_MS and SHARE_REPLY_BYTES (the reader's bounds,
// net.h). A peer that closes or resets the connection fails the request
// there and then.
//
// Nothing touches the network before the first poll: a request started
// and never polled sends nothing. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/net/net.h"
#include "game/scores/score_submit.h"

enum OnlineRequestState : uint8_t {
  ONLINE_IDLE = 0,     // nothing started (or stopped)
  ONLINE_QUEUED,       // started, not polled yet: no connection made
  ONLINE_CONNECTING,
  ONLINE_SENDING,
  ONLINE_READING,
  ONLINE_DONE,         // the whole reply came: status and body below
  ONLINE_FAILED,       // no connection, the request not sent, or no whole reply in time
};

constexpr size_t ONLINE_HEAD_CHARS = 1024;               // the request line and headers, terminator included
constexpr uint32_t ONLINE_BODY_CHARS = SHARE_REPLY_BYTES;  // of the reply's body kept

struct OnlineRequest {
  OnlineRequestState state = ONLINE_IDLE;
  ScoreServerAddress server = {};
  NetHandle handle = 0;
  uint32_t stepStartedAt = 0;       // ElapsedMs when the current step began
  char head[ONLINE_HEAD_CHARS] = "";
  uint32_t headLength = 0, headSent = 0;
  const uint8_t* body = nullptr;    // the caller's, kept by it until the request ends; or none
  uint32_t bodySize = 0, bodySent = 0;
  NetReplyReader reader;
  char line[ONLINE_BODY_CHARS + 1];
  // The reply.
  int32_t status = 0;               // the status line's code; 0 before it came
  bool inBody = false;              // the blank line after the headers has come
  int64_t contentLength = -1;       // the header's value, -1 without one
  uint32_t bodyTaken = 0;           // reply body bytes counted, a line end as one
  char replyBody[ONLINE_BODY_CHARS + 1];
  uint32_t replyLength = 0;         // characters in replyBody (lines joined by "\n"), cut at ONLINE_BODY_CHARS
};

// Prepares method target (the path and query, already encoded) to server
// with body (may be null) as application/octet-stream; the caller keeps the
// body's bytes until the request is done, failed or stopped. False (state
// FAILED) when the head does not fit. A request under way is stopped first.
bool OnlineRequestStart(OnlineRequest* request, const ScoreServerAddress& server, const char* method,
                        const char* target, const uint8_t* body, uint32_t bodySize);
// The next step that is ready, never waiting; the state after it. DONE and
// FAILED stay until the request is started again or stopped; the connection
// is closed by then.
OnlineRequestState OnlineRequestPoll(OnlineRequest* request);
// True while started and neither done nor failed.
bool OnlineRequestBusy(const OnlineRequest& request);
// Drops whatever is under way (closes the connection); state IDLE.
void OnlineRequestStop(OnlineRequest* request);

// The reply's first body line holding marker (case-sensitive, anywhere in
// the line), copied into out (cut to capacity); false without one.
bool OnlineReplyLineWith(const OnlineRequest& request, const char* marker, char* out, size_t capacity);
