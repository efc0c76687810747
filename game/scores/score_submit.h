// Online score submission: one high-score entry per HTTP/1.0 GET request to
// the score server, the reply watched for a bracketed result marker.
//
// A submission is synchronous: connect, send, poll, close. While it waits
// (for the connection, then for the reply) it keeps the window alive (one
// message per poll) and shows the screen as it stood when the wait began,
// with a small animation turning next to the entry's score and the cursor
// on top; no screen logic runs meanwhile. A server that never takes the
// connection is given up after SHARE_CONNECT_POLLS polls; one that takes it
// and never answers, after SHARE_POLLS. The program closing ends a wait at
// once (status 5).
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

constexpr int SHARE_POLLS = 200;           // reply lines read at most one per poll
constexpr uint32_t SHARE_POLL_MS = 60;     // sleep after each poll
constexpr int SHARE_CONNECT_POLLS = 50;    // waits of SHARE_POLL_MS for the connection (3 s)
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
// name ("Yolkshaper"), stores the result as the entry's share status and
// returns it. An entry outside the table, an empty one, or one already
// submitted in this run is not sent again: its status is returned as it is.
int32_t SubmitScore(uint32_t rank, const char* gameName);

// Polls an open connection for a reply line holding a marker; SHARE_FAILED
// after SHARE_POLLS polls without one. Does not close the connection.
int32_t AwaitScoreReply(NetHandle connection);

// --- the parts, for the table-independent path and for tests ---------------------

// What a submission sends of an entry: its five texts, its five values (as
// stored: the empty marker stays 2147483647) and its id.
struct ScoreSubmission {
  const char* texts[5];
  int32_t values[5];
  int32_t id;
};

// Connects, sends the request and awaits the reply; the share status. The
// screen sprite should hold the whole screen: the waits show it.
int32_t SubmitScoreEntry(const ScoreSubmission& entry, const char* gameName);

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
