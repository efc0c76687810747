// Reply reading: NetReceiveLine and AwaitScoreReply fed from a socket pair.
//
// Input: byte 0 is the line maximum for the NetReceiveLine pass (0..255);
// the rest is what the server sends before it closes.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/app/app_main.h"
#include "engine/net/net.h"
#include "engine/os/os_environment.h"
#include "game/scores/score_submit.h"

namespace {

// The waits of the reader would only slow the fuzzer down: sleeps return at once.
class NoSleepOs : public OSEnvironment {
 public:
  void OsSleep(uint32_t) override {}
};

void NoPresent() {}

// A connection whose peer has sent bytes and closed; 0 on failure.
NetHandle Feed(const uint8_t* data, size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = send(pair[1], data + done, size - done, MSG_NOSIGNAL);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(pair[1]);
  NetHandle handle = NetAdopt(pair[0]);
  if (handle == 0) close(pair[0]);
  return handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NoSleepOs os;
  static bool ready = false;
  if (!ready) {
    OsInstall(&os);
    Subsystems().present = NoPresent;
    NetStart();
    SetShareAnimation(0, -1, 0, 1);
    ready = true;
  }
  // Well inside a socket pair's buffer, so the writes above never block.
  if (size < 1 || size > 65536) return 0;
  const int32_t maximum = data[0];
  ++data;
  --size;

  NetHandle handle = Feed(data, size);
  if (handle == 0) return 0;
  static char line[256 + 1];
  size_t lines = 0;
  int32_t length;
  while ((length = NetReceiveLine(handle, line, maximum)) >= 0) {
    if (length > maximum || std::strlen(line) > size_t(length)) std::abort();
    if (++lines > size + 1) std::abort();  // every line consumes at least one byte
  }
  NetClose(handle);

  handle = Feed(data, size);
  if (handle == 0) return 0;
  const int32_t status = AwaitScoreReply(handle);
  if (status != SHARE_ACCEPTED && status != SHARE_REFUSED && status != SHARE_KNOWN && status != SHARE_FAILED)
    std::abort();
  NetClose(handle);
  if (NetOpenCount() != 0) std::abort();
  return 0;
}
