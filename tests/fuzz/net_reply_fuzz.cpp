// Reply reading: NetReceiveLine, the reply reader (NetReplyNext) and
// AwaitScoreReply fed the way a real socket feeds them, in pieces that
// arrive while the reader waits.
//
// Input: byte 0 is the line maximum for the NetReceiveLine and reader
// passes (0..255); bit 0 of byte 1 set means the server closes after its
// last piece (clear: it stays connected and silent); bits 1..7 of byte 1
// times 64 are the reader pass's byte limit. The rest is the server's
// schedule, one piece per sleep of the reader (the clock moves only by
// the sleeps): a length byte n and n bytes (n = 0 is a pause in which
// nothing arrives). Nothing has arrived before the first sleep, as with a
// reply that has not started.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/app/app_main.h"
#include "engine/core/clock.h"
#include "engine/net/net.h"
#include "engine/os/os_environment.h"
#include "game/scores/score_submit.h"

namespace {

// The server's side of the connection and where it is in its schedule.
struct Server {
  int socket = -1;  // -1 once closed
  const uint8_t* schedule = nullptr;
  size_t size = 0;
  size_t at = 0;
  bool closesAtEnd = false;
};

Server g_server;

bool ScheduleDone() { return g_server.at >= g_server.size; }

// One sleep of the reader: the next piece arrives; after the last one the
// server closes or stays silent.
void NextPiece() {
  Server& s = g_server;
  if (s.socket < 0) return;
  if (ScheduleDone()) {
    if (s.closesAtEnd) {
      close(s.socket);
      s.socket = -1;
    }
    return;
  }
  size_t n = s.schedule[s.at++];
  if (n > s.size - s.at) n = s.size - s.at;
  // Well inside a socket pair's buffer, so the writes never block.
  for (size_t done = 0; done < n;) {
    const ssize_t sent = send(s.socket, s.schedule + s.at + done, n - done, MSG_NOSIGNAL);
    if (sent <= 0) break;
    done += size_t(sent);
  }
  s.at += n;
}

// The waits of the reader are where time passes for the server; nothing
// really sleeps.
class ServerClockOs : public OSEnvironment {
 public:
  uint32_t OsClock() override { return now; }
  void OsSleep(uint32_t milliseconds) override {
    now += milliseconds;
    NextPiece();
  }
  uint32_t now = 0;
};

void NoPresent() {}

// A connection to a server at the start of its schedule; 0 on failure.
NetHandle Connect(const uint8_t* schedule, size_t size, bool closesAtEnd) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  g_server = Server();
  g_server.socket = pair[1];
  g_server.schedule = schedule;
  g_server.size = size;
  g_server.closesAtEnd = closesAtEnd;
  const NetHandle handle = NetAdopt(pair[0]);
  if (handle == 0) close(pair[0]);
  return handle;
}

void Hangup() {
  if (g_server.socket >= 0) close(g_server.socket);
  g_server.socket = -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ServerClockOs os;
  static bool ready = false;
  if (!ready) {
    OsInstall(&os);
    Subsystems().present = NoPresent;
    NetStart();
    SetShareAnimation(0, -1, 0, 1);
    ready = true;
  }
  if (size < 2 || size > 65536) return 0;
  const int32_t maximum = data[0];
  const bool closesAtEnd = (data[1] & 1) != 0;
  const uint32_t byteLimit = uint32_t(data[1] >> 1) * 64;
  data += 2;
  size -= 2;

  // A caller reading line after line, polling again after a sleep whenever
  // nothing is there yet, until the server has sent everything.
  NetHandle handle = Connect(data, size, closesAtEnd);
  if (handle == 0) return 0;
  static char line[256 + 1];
  // Every round reads a line (at least one byte) or lets one piece arrive.
  const size_t rounds = 2 * size + 4;
  size_t round = 0;
  for (; round < rounds; ++round) {
    const int32_t length = NetReceiveLine(handle, line, maximum);
    if (length >= 0) {
      if (length > maximum || std::strlen(line) > size_t(length)) std::abort();
      continue;
    }
    if (ScheduleDone() && (g_server.socket < 0 || !closesAtEnd)) break;
    SleepMs(SHARE_POLL_MS);
  }
  if (round == rounds) std::abort();
  NetClose(handle);
  Hangup();

  // The reply reader against the same server from the start: it never
  // waits, hands over lines no longer than the maximum, reads no more than
  // its limit, and comes to an end within its time.
  handle = Connect(data, size, closesAtEnd);
  if (handle == 0) return 0;
  static NetReplyReader reader;
  NetReplyStart(&reader, handle, line, maximum, byteLimit, SHARE_REPLY_MS);
  const uint32_t start = ElapsedMs();
  int step = NET_REPLY_WAITING;
  for (round = 0; round < rounds + SHARE_REPLY_MS && step >= 0; ++round) {
    const uint32_t before = ElapsedMs();
    step = NetReplyNext(&reader);
    if (ElapsedMs() != before) std::abort();
    if (step == NET_REPLY_LINE &&
        (reader.length > maximum || std::strlen(line) > size_t(reader.length) || line[reader.length] != 0))
      std::abort();
    if (reader.bytesRead > byteLimit || reader.bytesRead > size) std::abort();
    if (step == NET_REPLY_WAITING) SleepMs(1);
  }
  if (step >= 0 || ElapsedMs() - start > SHARE_REPLY_MS) std::abort();
  if (NetReplyNext(&reader) != step) std::abort();  // an end stays
  if (step == NET_REPLY_TOO_LONG && reader.bytesRead != byteLimit) std::abort();
  NetClose(handle);
  Hangup();

  // The waiting loop against the same server from the start.
  handle = Connect(data, size, closesAtEnd);
  if (handle == 0) return 0;
  const int32_t status = AwaitScoreReply(handle);
  if (status != SHARE_ACCEPTED && status != SHARE_REFUSED && status != SHARE_KNOWN && status != SHARE_FAILED)
    std::abort();
  NetClose(handle);
  Hangup();
  if (NetOpenCount() != 0) std::abort();
  return 0;
}
