#include "game/scores/score_submit.h"

#include <cstring>

#include "engine/app/app_main.h"
#include "engine/app/main_loop.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/sprite.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/settings_store.h"
#include "protocol/score_check.h"
#include "game/scores/score_table.h"

namespace {

struct ShareAnimation {
  int16_t spriteBase = 0;
  int16_t x = -1;  // off until the screen sets it
  int16_t y = 0;
  int16_t frameCount = 1;
};

ShareAnimation g_animation;
char g_replyLine[SHARE_REPLY_CHARS + 1];

// The screen as it stood when a wait began: every waiting frame starts from
// it, so the animation turns over the whole picture.
struct WaitState {
  int depth = 0;            // nested waits share the outer one's picture
  void* backdrop = nullptr;  // a copy of the screen sprite's pixels, or none
  uint32_t backdropBytes = 0;
  int frame = 0;            // frames shown in this wait, for the animation
};

WaitState g_wait;

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

bool IsIpv6Char(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

const char* OrEmpty(const char* text) { return text == nullptr ? "" : text; }

bool AppendValue(char* dst, size_t capacity, const char* key, const char* value, bool first) {
  char encoded[SCORE_REQUEST_CHARS];
  return TextAppend(dst, capacity, first ? "" : "&") && TextAppend(dst, capacity, key) &&
         TextAppend(dst, capacity, "=") && PercentEncodeValue(encoded, sizeof encoded, OrEmpty(value)) &&
         TextAppend(dst, capacity, encoded);
}

bool AppendNumber(char* dst, size_t capacity, const char* key, int64_t value) {
  char text[32];
  TextFormat(text, sizeof text, "&%s=%lld", key, static_cast<long long>(value));
  return TextAppend(dst, capacity, text);
}

void BeginWait() {
  if (g_wait.depth++ > 0) return;
  g_wait.frame = 0;
  const Sprite* screen = SpriteAt(SPRITE_SCREEN);
  if (!screen || !screen->pixels || screen->pixelBytes <= 0) return;
  g_wait.backdrop = MemAlloc(uint32_t(screen->pixelBytes), 0);
  if (!g_wait.backdrop) return;
  g_wait.backdropBytes = uint32_t(screen->pixelBytes);
  std::memcpy(g_wait.backdrop, screen->pixels, g_wait.backdropBytes);
}

void EndWait() {
  if (--g_wait.depth > 0) return;
  if (g_wait.backdrop) MemFree(g_wait.backdrop);
  g_wait = WaitState();
}

// One frame of a wait: the screen as it stood, the animation and the cursor,
// presented; then one window message. False once the program is closing,
// which ends the wait.
bool ShowWaitingFrame() {
  const Sprite* screen = SpriteAt(SPRITE_SCREEN);
  // A display rebuilt meanwhile (a mode switch) may hold another picture size.
  if (g_wait.backdrop && screen && screen->pixels && uint32_t(screen->pixelBytes) == g_wait.backdropBytes)
    std::memcpy(screen->pixels, g_wait.backdrop, g_wait.backdropBytes);
  const ShareAnimation& a = g_animation;
  if (a.x >= 0) {
    const int frames = a.frameCount > 0 ? a.frameCount : 1;
    DrawSprite(uint32_t(a.spriteBase + g_wait.frame % frames), a.x, a.y, 0, MakeColour(255, 255, 255),
               DRAW_ALPHA_DEFAULT);
  }
  ++g_wait.frame;
  DrawCursor();
  Subsystems().present();
  HandleCloseSignal();
  PumpOneMessage();
  return IsRunning();
}

// Waits for a connection NetConnectStart began; true once it is made. The
// handle is closed when the connection failed, not when the time ran out.
bool AwaitConnection(NetHandle connection) {
  for (int poll = 0; poll < SHARE_CONNECT_POLLS; ++poll) {
    const int state = NetConnectWait(connection, SHARE_POLL_MS);
    if (state == NET_CONNECT_READY) return true;
    if (state == NET_CONNECT_FAILED || !ShowWaitingFrame()) return false;
  }
  return false;
}

// What a reply said: the share code of its first marker line (SHARE_FAILED
// when none came), whether that line also held "[VERIFIED]", and whether
// the status line said the server has no such path.
struct ReplyMarker {
  int32_t status = SHARE_FAILED;
  bool verified = false;
  bool noSuchPath = false;
};

// "HTTP/1.x 404 ...", 405 or 501: the server does not serve the path or
// method at all, so no marker will come.
bool SaysNoSuchPath(const char* line) {
  if (TextFind(line, "HTTP/", true) != 0) return false;
  const int space = TextFind(line, " ", true);
  if (space < 0) return false;
  const int32_t code = ParseInt(line + space + 1);
  return code == 404 || code == 405 || code == 501;
}

// Looks at one reply line: true when it ends the wait (a marker, or with
// stopAtNoPath a status line saying the path is not served).
bool TakeReplyLine(const char* line, int32_t length, bool stopAtNoPath, ReplyMarker* reply) {
  if (length <= 3) return false;
  int32_t status = SHARE_FAILED;
  if (TextFind(line, SCORE_MARKER_OK, true) >= 0)
    status = SHARE_ACCEPTED;
  else if (TextFind(line, SCORE_MARKER_BAD, true) >= 0)
    status = SHARE_REFUSED;
  else if (TextFind(line, SCORE_MARKER_KNOWN, true) >= 0)
    status = SHARE_KNOWN;
  if (status != SHARE_FAILED) {
    reply->status = status;
    reply->verified = TextFind(line, SCORE_MARKER_VERIFIED, true) >= 0;
    return true;
  }
  if (stopAtNoPath && SaysNoSuchPath(line)) {
    reply->noSuchPath = true;
    return true;
  }
  return false;
}

// Looks at the reply every SHARE_CHECK_MS, taking every line that has come,
// and shows a waiting frame every SHARE_POLL_MS. A reply that ends, fails
// or runs past its bounds without a marker ends the wait there and then.
// The reader bounds the reply's bytes and time on the clock; the count of
// looks bounds the wait too where the clock does not move.
ReplyMarker AwaitMarker(NetHandle connection, bool stopAtNoPath) {
  constexpr int CHECKS_PER_FRAME = int(SHARE_POLL_MS / SHARE_CHECK_MS);
  constexpr int CHECKS = SHARE_POLLS * CHECKS_PER_FRAME;
  static NetReplyReader reader;
  NetReplyStart(&reader, connection, g_replyLine, SHARE_REPLY_CHARS, SHARE_REPLY_BYTES, SHARE_REPLY_MS);
  ReplyMarker reply;
  for (int check = 0; check < CHECKS; ++check) {
    int step;
    while ((step = NetReplyNext(&reader)) == NET_REPLY_LINE)
      if (TakeReplyLine(reader.line, reader.length, stopAtNoPath, &reply)) return reply;
    if (step != NET_REPLY_WAITING) return reply;
    if (check % CHECKS_PER_FRAME == 0 && !ShowWaitingFrame()) return reply;
    SleepMs(SHARE_CHECK_MS);
  }
  return reply;
}

int32_t AwaitReply(NetHandle connection) { return AwaitMarker(connection, false).status; }

int32_t VerifyStatusOf(const ReplyMarker& reply) {
  if (reply.noSuchPath) return VERIFY_NONE;
  if (reply.status == SHARE_FAILED) return VERIFY_FAILED;
  // "[BAD] [VERIFIED]": refused because another copy of the entry's replay
  // was verified first; the entry is verified all the same.
  if (reply.verified) return VERIFY_OK;
  return reply.status == SHARE_ACCEPTED ? VERIFY_OK : VERIFY_REFUSED;
}

// Sends the body in what pieces the socket takes, within SHARE_POLLS polls
// of SHARE_POLL_MS, keeping the window alive between them.
bool SendBody(NetHandle connection, const uint8_t* bytes, uint32_t size) {
  uint32_t sent = 0;
  for (int poll = 0; sent < size; ++poll) {
    if (poll == SHARE_POLLS) return false;
    const int64_t n = NetSendSome(connection, bytes + sent, size - sent, SHARE_POLL_MS);
    if (n < 0) return false;
    sent += uint32_t(n);
    if (sent < size && !ShowWaitingFrame()) return false;
  }
  return true;
}

bool BuildRequestLine(char* dst, size_t capacity, const char* method, const char* path, const ScoreSubmission& e,
                      const char* gameName) {
  if (capacity == 0) return false;
  TextClear(dst);
  const uint32_t check = ScoreCheckValue(e.id, e.values[1], e.values[0], e.values[4]);
  const bool built = TextAppend(dst, capacity, method) && TextAppend(dst, capacity, " ") &&
                     TextAppend(dst, capacity, path) && TextAppend(dst, capacity, "?") &&
                     AppendValue(dst, capacity, "g", gameName, true) &&
                     AppendNumber(dst, capacity, "s", e.values[0]) &&
                     AppendValue(dst, capacity, "n", e.texts[0], false) &&
                     AppendNumber(dst, capacity, "l", e.values[1]) &&
                     AppendNumber(dst, capacity, "t", e.values[4]) &&
                     AppendValue(dst, capacity, "p", SCORE_PLATFORM, false) &&
                     AppendNumber(dst, capacity, "x", check) && AppendNumber(dst, capacity, "i", e.id) &&
                     AppendNumber(dst, capacity, "x2", e.values[2]) &&
                     AppendNumber(dst, capacity, "x3", e.values[3]) &&
                     AppendValue(dst, capacity, "d", e.texts[1], false) &&
                     AppendValue(dst, capacity, "d2", e.texts[3], false) &&
                     AppendValue(dst, capacity, "v", e.texts[2], false) &&
                     TextAppend(dst, capacity, " HTTP/1.0\r\n");
  if (!built) TextClear(dst);
  return built;
}

// The replay of an entry the server holds, on a connection of its own
// (HTTP/1.0: one request each). The verify status.
int32_t SendReplay(const ScoreServerAddress& server, const ScoreSubmission& entry, const char* gameName) {
  static char requestLine[SCORE_REQUEST_CHARS];
  if (!BuildReplayRequestLine(requestLine, sizeof requestLine, entry, gameName)) return VERIFY_FAILED;
  const NetHandle connection = NetConnectStart(server.host, server.port);
  if (connection == 0) return VERIFY_FAILED;
  BeginWait();
  int32_t status = VERIFY_FAILED;
  if (AwaitConnection(connection)) {
    char head[sizeof server.hostHeader + 160];
    TextFormat(head, sizeof head,
               "Host: %s\r\nUser-Agent: %s\r\nContent-Type: application/octet-stream\r\n"
               "Content-Length: %u\r\n\r\n",
               server.hostHeader, SCORE_USER_AGENT, unsigned(entry.replaySize));
    // The head is small; a failed send shows as a body that does not go out.
    NetSendText(connection, requestLine);
    NetSendText(connection, head);
    if (SendBody(connection, entry.replay, entry.replaySize)) status = VerifyStatusOf(AwaitMarker(connection, true));
  }
  NetClose(connection);
  EndWait();
  return status;
}

}  // namespace

void SetShareAnimation(int16_t spriteBase, int16_t x, int16_t y, int16_t frameCount) {
  g_animation.spriteBase = spriteBase;
  g_animation.x = x;
  g_animation.y = y;
  g_animation.frameCount = frameCount;
}

bool PercentEncodeValue(char* dst, size_t capacity, const char* text) {
  static const char HEX[] = "0123456789ABCDEF";
  if (capacity == 0) return false;
  size_t length = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(OrEmpty(text)); *p != 0; ++p) {
    const char c = char(*p);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~';
    const size_t need = plain ? 1 : 3;
    if (length + need >= capacity) {
      dst[length] = 0;
      return false;
    }
    if (plain) {
      dst[length++] = c;
    } else {
      dst[length++] = '%';
      dst[length++] = HEX[*p >> 4];
      dst[length++] = HEX[*p & 15];
    }
  }
  dst[length] = 0;
  return true;
}

bool ParseScoreServer(const char* text, ScoreServerAddress* address) {
  char trimmed[sizeof address->hostHeader];
  if (text == nullptr || !TextCopy(trimmed, sizeof trimmed, text)) return false;
  TrimText(trimmed);
  if (trimmed[0] == 0) return false;

  ScoreServerAddress parsed = {};
  const char* portText = nullptr;
  size_t hostLength = 0;
  if (trimmed[0] == '[') {
    const int close = TextFind(trimmed, "]", true);
    if (close < 2) return false;
    for (int i = 1; i < close; ++i)
      if (!IsIpv6Char(trimmed[i])) return false;
    hostLength = size_t(close - 1);
    TextCopyFixed(parsed.host, trimmed + 1, hostLength);
    if (trimmed[close + 1] == ':')
      portText = trimmed + close + 2;
    else if (trimmed[close + 1] != 0)
      return false;
  } else {
    for (const char* p = trimmed; *p != 0; ++p) {
      if (*p == ':') {
        portText = p + 1;
        break;
      }
      if (!IsHostChar(*p)) return false;
      ++hostLength;
    }
    if (hostLength == 0 || hostLength >= sizeof parsed.host) return false;
    TextCopyFixed(parsed.host, trimmed, hostLength);
  }
  parsed.host[hostLength] = 0;

  parsed.port = SCORE_SERVER_PORT;
  if (portText != nullptr) {
    int32_t port = 0;
    int digits = 0;
    for (const char* p = portText; *p != 0; ++p) {
      if (*p < '0' || *p > '9' || ++digits > 5) return false;
      port = port * 10 + (*p - '0');
    }
    if (digits == 0 || port < 1 || port > 65535) return false;
    parsed.port = uint16_t(port);
  }
  TextCopy(parsed.hostHeader, sizeof parsed.hostHeader, trimmed);
  *address = parsed;
  return true;
}

bool BuildScoreRequestLine(char* dst, size_t capacity, const ScoreSubmission& entry, const char* gameName) {
  return BuildRequestLine(dst, capacity, "GET", SCORE_REQUEST_PATH, entry, gameName);
}

bool BuildReplayRequestLine(char* dst, size_t capacity, const ScoreSubmission& entry, const char* gameName) {
  return BuildRequestLine(dst, capacity, "POST", SCORE_REPLAY_PATH, entry, gameName);
}

int32_t AwaitReplayReply(NetHandle connection) {
  BeginWait();
  const int32_t status = VerifyStatusOf(AwaitMarker(connection, true));
  EndWait();
  return status;
}

int32_t AwaitScoreReply(NetHandle connection) {
  BeginWait();
  const int32_t status = AwaitReply(connection);
  EndWait();
  return status;
}

int32_t SubmitScoreEntry(const ScoreSubmission& entry, const char* gameName, int32_t* verifyStatus) {
  int32_t verify = VERIFY_NONE;
  if (verifyStatus) *verifyStatus = verify;
  ScoreServerAddress server;
  if (!ParseScoreServer(SettingGet(SCORE_SERVER_SETTING), &server)) return SHARE_FAILED;
  static char requestLine[SCORE_REQUEST_CHARS];
  if (!BuildScoreRequestLine(requestLine, sizeof requestLine, entry, gameName)) return SHARE_FAILED;
  const NetHandle connection = NetConnectStart(server.host, server.port);
  if (connection == 0) return SHARE_FAILED;

  BeginWait();
  int32_t status = SHARE_FAILED;
  if (AwaitConnection(connection)) {
    char hostLine[sizeof server.hostHeader + 16];
    TextFormat(hostLine, sizeof hostLine, "Host: %s\r\n", server.hostHeader);
    char agentLine[64];
    TextFormat(agentLine, sizeof agentLine, "User-Agent: %s\r\n", SCORE_USER_AGENT);
    // A failed send shows as a missing reply, so the results need no check.
    NetSendText(connection, requestLine);
    NetSendText(connection, hostLine);
    NetSendText(connection, agentLine);
    NetSendText(connection, "\r\n");
    const ReplyMarker reply = AwaitMarker(connection, false);
    status = reply.status;
    if (reply.verified && status == SHARE_KNOWN) verify = VERIFY_OK;
  }
  NetClose(connection);  // nothing when a failed connection was closed already
  const bool held = status == SHARE_ACCEPTED || status == SHARE_KNOWN;
  if (held && verify == VERIFY_NONE && entry.replay && entry.replaySize > 0 &&
      entry.replaySize <= SCORE_REPLAY_BYTES_MAX)
    verify = SendReplay(server, entry, gameName);
  EndWait();
  if (verifyStatus) *verifyStatus = verify;
  return status;
}

int32_t SubmitScore(uint32_t rank, const char* gameName) {
  const ScoreEntry* stored = ScoreEntryAt(rank);
  if (stored == nullptr) return SHARE_NOT_SENT;
  if (stored->id == SCORE_EMPTY || stored->shareStatus != SHARE_NOT_SENT) return stored->shareStatus;
  ScoreSubmission entry;
  static_assert(SCORE_TEXTS == 5 && SCORE_VALUES == 5);
  for (int i = 0; i < 5; ++i) {
    entry.texts[i] = stored->texts[i];
    entry.values[i] = stored->values[i];
  }
  entry.id = stored->id;
  entry.replay = stored->attachment;
  entry.replaySize = stored->attachmentSize;
  int32_t verify = VERIFY_NONE;
  const int32_t status = SubmitScoreEntry(entry, gameName, &verify);
  SetScoreShareStatus(rank, status);
  SetScoreVerifyStatus(rank, verify);
  return status;
}
