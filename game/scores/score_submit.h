// Online score submission: one high-score entry per HTTP/1.0 GET request to
// the score server, the reply watched for a bracketed result marker. An
// entry with a replay that the server then holds (accepted, or known
// already) is verified next: the replay goes in a second request, POST
// /sendreplay.php with the same query and the replay as the body, and the
// server plays it again. Verification is an addition beside the share
// status: whatever it gives, the share status is the one of the GET.
//
// A submission is synchronous: connect, send, poll, close. While it waits
// (for the connection, then for the reply) it keeps the window alive (one
// message per poll, a close signal turned into a close request) and shows
// the screen as it stood when the wait began, with a small animation
// turning next to the entry's score and the cursor on top, a frame every
// SHARE_POLL_MS; no screen logic runs meanwhile. A server that never takes
// the connection is given up after SHARE_CONNECT_POLLS polls. The reply is
// looked at every SHARE_CHECK_MS, every line that has come at once; the
// whole reply may take SHARE_REPLY_MS and SHARE_REPLY_BYTES, and a server
// that closes or resets the connection before a marker has failed there
// and then. The program closing ends a wait at once (status 5).
//
// The server is the setting "ScoreServerHost": a host name or address,
// optionally with ":port" ("scores.example.org", "127.0.0.1:8080",
// "[::1]:8080"); port 80 when none is given. The Host header carries the
// setting as written. Without the setting nothing is sent (status 5).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/net/net.h"

// Share status codes (kept per entry for the run, never saved).
constexpr int32_t SHARE_NOT_SENT = 0;
constexpr int32_t SHARE_ACCEPTED = 1;  // "[OK]"
constexpr int32_t SHARE_REFUSED = 2;   // "[BAD]"
constexpr int32_t SHARE_KNOWN = 3;     // "[BAD_GOT]": the server already has it
constexpr int32_t SHARE_FAILED = 5;    // no connection, or no marker within the polls

// Verification codes (kept per entry for the run, never saved).
constexpr int32_t VERIFY_NONE = 0;     // not checked: no replay, the score not stored, a server that checks none
constexpr int32_t VERIFY_OK = 1;       // the server played the replay again and it gave the entry: verified
constexpr int32_t VERIFY_REFUSED = 2;  // "[BAD]": the server did not verify it
constexpr int32_t VERIFY_FAILED = 5;   // no connection, the body not sent in time, or no marker within the polls

constexpr int SHARE_POLLS = 200;           // waiting frames for a reply at most
constexpr uint32_t SHARE_POLL_MS = 60;     // from one waiting frame to the next
constexpr int SHARE_CONNECT_POLLS = 50;    // waits of SHARE_POLL_MS for the connection (3 s)
constexpr uint32_t SHARE_CHECK_MS = 5;     // sleep between two looks at the reply
constexpr uint32_t SHARE_REPLY_MS = SHARE_POLLS * SHARE_POLL_MS;  // the whole reply at most (12 s)
constexpr uint32_t SHARE_REPLY_BYTES = 65536;  // the whole reply at most
constexpr int32_t SHARE_REPLY_CHARS = 5000;  // longest reply line kept
constexpr uint16_t SCORE_SERVER_PORT = 80;
constexpr const char* SCORE_SERVER_SETTING = "ScoreServerHost";
constexpr const char* SCORE_PLATFORM = "Linux";
constexpr const char* SCORE_USER_AGENT = "Vantor/1.0";
// Longest request line BuildScoreRequestLine writes, terminator included:
// every text of 255 bytes encoded as %XX (765 bytes each) still fits.
constexpr size_t SCORE_REQUEST_CHARS = 4608;

// The waiting animation: sprites base .. base + frames - 1 drawn in turn at
// (x, y) in white while a reply is awaited; x below 0 switches it off.
void SetShareAnimation(int16_t spriteBase, int16_t x, int16_t y, int16_t frameCount);

// Submits the table entry at rank (below the list length) with the game's
// name ("Yolkshaper"), then its replay (its attachment) for verification;
// stores both results as the entry's share and verify statuses and returns
// the share status. An entry outside the table, an empty one, or one
// already submitted in this run is not sent again: its status is returned
// as it is.
int32_t SubmitScore(uint32_t rank, const char* gameName);

// Polls an open connection for a reply line holding a marker; SHARE_FAILED
// when the reply ends, fails or runs past its bounds without one. Does not
// close the connection.
int32_t AwaitScoreReply(NetHandle connection);

// --- the parts, for the table-independent path and for tests ---------------------

// What a submission sends of an entry: its five texts, its five values (as
// stored: the empty marker stays 2147483647), its id, and its replay.
struct ScoreSubmission {
  const char* texts[5];
  int32_t values[5];
  int32_t id;
  const uint8_t* replay = nullptr;  // the entry's attachment; null or none: nothing to verify
  uint32_t replaySize = 0;          // bytes; one over SCORE_REPLAY_BYTES_MAX is not sent
};

// Connects, sends the request and awaits the reply; then, when the server
// holds the entry and it has a replay, verifies it (unless the reply said
// it is verified already). The share status; the verify status in
// *verifyStatus when given. The screen sprite should hold the whole screen:
// the waits show it.
int32_t SubmitScoreEntry(const ScoreSubmission& entry, const char* gameName, int32_t* verifyStatus = nullptr);

// The server address parsed from the setting's text. hostHeader is the
// trimmed text as written. False for an empty text, a port outside 1..65535
// or a host holding anything but letters, digits, ".", "-", "_" (or, in
// brackets, an IPv6 address).
struct ScoreServerAddress {
  char host[256];
  char hostHeader[264];
  uint16_t port;
};
bool ParseScoreServer(const char* text, ScoreServerAddress* address);

// Percent-encodes text as a URL query value: letters, digits, "-", "_", "."
// and "~" stay, every other byte becomes "%XX" (upper-case hex), so no value
// can end the request line, start another field or add a header. False (dst
// cut but terminated) when the result does not fit capacity.
bool PercentEncodeValue(char* dst, size_t capacity, const char* text);

// The request line: "GET /sendscores.php?g=..&s=..&n=..&l=..&t=..&p=..&x=..
// &i=..&x2=..&x3=..&d=..&d2=..&v=.. HTTP/1.0\r\n". False when it does not
// fit capacity.
bool BuildScoreRequestLine(char* dst, size_t capacity, const ScoreSubmission& entry, const char* gameName);
// The same query for the replay: "POST /sendreplay.php?g=.. HTTP/1.0\r\n".
bool BuildReplayRequestLine(char* dst, size_t capacity, const ScoreSubmission& entry, const char* gameName);

// Polls an open connection for the reply to a replay; the verify status. A
// status line that says the server serves no such path (404, 405, 501: a
// server that verifies nothing) ends the wait at once with VERIFY_NONE.
// Does not close the connection.
int32_t AwaitReplayReply(NetHandle connection);
