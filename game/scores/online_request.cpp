/*
 * Carries an HTTP/1.0 exchange forward in small steps. OnlineRequestStart resets the request and
 * builds its head; from then on OnlineRequestPoll picks the step by state, from connecting through
 * sending to reading, and a step either moves the state on with NextStep, ends it with Finish or
 * leaves it for the next poll. All progress lives in the OnlineRequest, so separate requests share
 * nothing here. TakeLine sorts the reply's lines into status, headers and body, and
 * OnlineReplyLineWith searches that body afterwards.
 */
#include "game/scores/online_request.h"

#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/text.h"

namespace {

constexpr uint32_t CONNECT_MS = SHARE_CONNECT_POLLS * SHARE_POLL_MS;

// Zeroing the handle keeps a second call from closing the connection again, and the caller's body
// is let go. Status and reply text stay readable.
void Finish(OnlineRequest* r, OnlineRequestState state) {
  if (r->handle != 0) NetClose(r->handle);
  r->handle = 0;
  r->body = nullptr;
  r->state = state;
}

// The clock starts anew, so time spent connecting is not taken off the limit for sending.
void NextStep(OnlineRequest* r, OnlineRequestState state) {
  r->state = state;
  r->stepStartedAt = ElapsedMs();
}

// "HTTP/1.x NNN ...": the code, 0 when the line is no status line.
int32_t StatusCodeOf(const char* line) {
  if (TextFind(line, "HTTP/", true) != 0) return 0;
  // In "HTTP/1.0 200 OK" the first space is at 8, so the number is read from 9 on and gives 200.
  const int space = TextFind(line, " ", true);
  if (space < 0) return 0;
  const int32_t code = ParseInt(line + space + 1);
  return code >= 100 && code <= 999 ? code : 0;
}

// One line of the reply: the status line, a header, or a line of the body.
void TakeLine(OnlineRequest* r, const char* line, int32_t length) {
  // A line that yields no code leaves status at 0, so the next line is tried; if none does,
  // PollReading fails the request.
  if (r->status == 0) {
    r->status = StatusCodeOf(line);
    return;
  }
  if (!r->inBody) {
    if (length == 0) {
      r->inBody = true;
    } else if (TextFind(line, "Content-Length:", false) == 0) {
      // 15 is the length of "Content-Length:".
      const char* value = line + 15;
      while (*value == ' ' || *value == '\t') ++value;
      int64_t n = 0;
      int digits = 0;
      // Ten digits at most keep n far inside the range of int64_t.
      for (; *value >= '0' && *value <= '9' && digits < 10; ++value, ++digits) n = n * 10 + (*value - '0');
      if (digits > 0) r->contentLength = n;
    }
    return;
  }
  // The line break goes in front of each body line but the first, so the last line gets none after
  // it. Testing bodyTaken and not replyLength keeps a leading empty line: an empty line and then
  // "a" become "\na".
  if (r->bodyTaken > 0 && r->replyLength < ONLINE_BODY_CHARS) r->replyBody[r->replyLength++] = '\n';
  for (int32_t i = 0; i < length && r->replyLength < ONLINE_BODY_CHARS; ++i) r->replyBody[r->replyLength++] = line[i];
  r->replyBody[r->replyLength] = 0;
  // Counted in full even when replyBody has no room left, since it is measured against
  // contentLength: lines of 3 and 2 characters count 7.
  r->bodyTaken += uint32_t(length) + 1;
}

void PollConnecting(OnlineRequest* r) {
  const int state = NetConnectWait(r->handle, 0);
  if (state == NET_CONNECT_FAILED) {
    r->handle = 0;  // closed by the wait
    Finish(r, ONLINE_FAILED);
  } else if (state == NET_CONNECT_READY) {
    NextStep(r, ONLINE_SENDING);
  } else if (ElapsedMs() - r->stepStartedAt >= CONNECT_MS) {
    Finish(r, ONLINE_FAILED);
  }
}

// Sends what the socket takes of the head, then of the body.
void PollSending(OnlineRequest* r) {
  // A partial send only moves headSent, so the next poll goes on at the first unsent byte.
  while (r->headSent < r->headLength) {
    const int64_t n = NetSendSome(r->handle, r->head + r->headSent, r->headLength - r->headSent, 0);
    if (n < 0) return Finish(r, ONLINE_FAILED);
    if (n == 0) break;
    r->headSent += uint32_t(n);
  }
  // The body waits until the whole head is out; without a body its size is 0 and the loop is
  // passed over.
  while (r->headSent == r->headLength && r->bodySent < r->bodySize) {
    const int64_t n = NetSendSome(r->handle, r->body + r->bodySent, r->bodySize - r->bodySent, 0);
    if (n < 0) return Finish(r, ONLINE_FAILED);
    if (n == 0) break;
    r->bodySent += uint32_t(n);
  }
  if (r->headSent == r->headLength && r->bodySent == r->bodySize) {
    NextStep(r, ONLINE_READING);
    NetReplyStart(&r->reader, r->handle, r->line, int32_t(ONLINE_BODY_CHARS), SHARE_REPLY_BYTES, SHARE_REPLY_MS);
  } else if (ElapsedMs() - r->stepStartedAt >= SHARE_REPLY_MS) {
    Finish(r, ONLINE_FAILED);
  }
}

void PollReading(OnlineRequest* r) {
  int step;
  // With a Content-Length of 0 the blank line already completes the reply, as 0 bytes taken are
  // enough.
  while ((step = NetReplyNext(&r->reader)) == NET_REPLY_LINE) {
    TakeLine(r, r->reader.line, r->reader.length);
    // A reply with a length is whole once its body came, closed or not.
    if (r->inBody && r->contentLength >= 0 && int64_t(r->bodyTaken) >= r->contentLength)
      return Finish(r, ONLINE_DONE);
  }
  if (step == NET_REPLY_WAITING) return;
  // A body without a length ends with the connection; anything cut short
  // by the bounds, a reset, or a reply without a status line is no reply.
  const bool whole = step == NET_REPLY_ENDED && r->status != 0 &&
                     (r->contentLength < 0 ? true : int64_t(r->bodyTaken) + 1 >= r->contentLength);
  Finish(r, whole ? ONLINE_DONE : ONLINE_FAILED);
}

}  // namespace

bool OnlineRequestStart(OnlineRequest* r, const ScoreServerAddress& server, const char* method, const char* target,
                        const uint8_t* body, uint32_t bodySize) {
  OnlineRequestStop(r);
  r->server = server;
  r->status = 0;
  r->inBody = false;
  r->contentLength = -1;
  r->bodyTaken = 0;
  r->replyLength = 0;
  r->replyBody[0] = 0;
  r->headSent = r->bodySent = 0;
  r->bodySize = 0;
  // Stays empty without a body, so the head then carries no content headers.
  char lengthLine[64] = "";
  if (body && bodySize > 0)
    TextFormat(lengthLine, sizeof lengthLine, "Content-Type: application/octet-stream\r\nContent-Length: %u\r\n",
               unsigned(bodySize));
  char* head = r->head;
  const size_t capacity = sizeof r->head;
  TextClear(head);
  const bool built = TextAppend(head, capacity, method) && TextAppend(head, capacity, " ") &&
                     TextAppend(head, capacity, target) && TextAppend(head, capacity, " HTTP/1.0\r\nHost: ") &&
                     TextAppend(head, capacity, server.hostHeader) && TextAppend(head, capacity, "\r\nUser-Agent: ") &&
                     TextAppend(head, capacity, SCORE_USER_AGENT) && TextAppend(head, capacity, "\r\n") &&
                     TextAppend(head, capacity, lengthLine) && TextAppend(head, capacity, "\r\n");
  // The stop above left no connection to close, so the state is set directly.
  if (!built) {
    r->state = ONLINE_FAILED;
    return false;
  }
  r->headLength = uint32_t(TextLength(head));
  if (body && bodySize > 0) {
    r->body = body;
    r->bodySize = bodySize;
  }
  r->state = ONLINE_QUEUED;
  return true;
}

OnlineRequestState OnlineRequestPoll(OnlineRequest* r) {
  switch (r->state) {
    case ONLINE_QUEUED:
      r->handle = NetConnectStart(r->server.host, r->server.port);
      if (r->handle == 0) {
        Finish(r, ONLINE_FAILED);
        break;
      }
      NextStep(r, ONLINE_CONNECTING);
      PollConnecting(r);
      break;
    case ONLINE_CONNECTING:
      PollConnecting(r);
      break;
    case ONLINE_SENDING:
      PollSending(r);
      break;
    case ONLINE_READING:
      PollReading(r);
      break;
    default:
      break;
  }
  // A step that is ready at once goes on in the same poll.
  if (r->state == ONLINE_SENDING) PollSending(r);
  if (r->state == ONLINE_READING) PollReading(r);
  return r->state;
}

bool OnlineRequestBusy(const OnlineRequest& r) {
  return r.state != ONLINE_IDLE && r.state != ONLINE_DONE && r.state != ONLINE_FAILED;
}

void OnlineRequestStop(OnlineRequest* r) {
  Finish(r, ONLINE_IDLE);
}

bool OnlineReplyLineWith(const OnlineRequest& r, const char* marker, char* out, size_t capacity) {
  const char* at = r.replyBody;
  while (*at) {
    const char* end = std::strchr(at, '\n');
    const size_t length = end ? size_t(end - at) : TextLength(at);
    // A line is cut to SHARE_REPLY_CHARS before the search, so a marker beyond that is not found.
    char line[SHARE_REPLY_CHARS + 1];
    const size_t kept = length < sizeof line - 1 ? length : sizeof line - 1;
    std::memcpy(line, at, kept);
    line[kept] = 0;
    if (TextFind(line, marker, true) >= 0) {
      TextCopy(out, capacity, line);
      return true;
    }
    if (!end) break;
    at = end + 1;
  }
  return false;
}
