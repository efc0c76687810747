// The browser tests' copy of the game (build-web/probe): the game itself,
// and, when the page's address asks for it with "probe-clock=stepped", the
// clock the driver (yolkshaper-drive) gives the native game: it moves only
// when the engine sleeps, by exactly the time asked, while the page still
// really sleeps so it stays alive. The same frames then show the same
// pictures in both builds (tests/web/browser_test.js compares them).
//
// With the stepped clock, "probe-hold=N" holds the game once N frames (N
// sleeps) have run: its sleeps go on for real but the clock stands, no
// frame runs, and the canvas keeps frame N. ProbeRun(frames) lets that many
// more frames run and holds again; ProbeRun(-1) lets the game run freely.
// ProbeClock() is the stepped clock's reading (ms), ProbeFrames() the
// frames it has counted.
#include <emscripten.h>

#include <cstdint>

#include "engine/app/app_main.h"
#include "engine/os/os_environment.h"
#include "game/frontend/game_startup.h"

namespace {

constexpr uint32_t HOLD_POLL_MS = 10;  // how often a held game looks whether it may go on

int32_t g_runFrames = -1;  // frames left before the hold; -1 never holds
uint32_t g_frames = 0;

class SteppedClock : public OSEnvironment {
 public:
  uint32_t OsClock() override { return now_; }
  void OsSleep(uint32_t milliseconds) override {
    while (g_runFrames == 0) OSEnvironment::OsSleep(HOLD_POLL_MS);
    if (g_runFrames > 0) --g_runFrames;
    ++g_frames;
    now_ += milliseconds;
    OSEnvironment::OsSleep(milliseconds);
  }
  uint32_t now_ = 1;  // where the driver's clock starts
};

SteppedClock g_clock;
bool g_stepped = false;

}  // namespace

extern "C" void ProbeRun(int frames) { g_runFrames = frames < 0 ? -1 : frames; }
extern "C" uint32_t ProbeClock() { return g_stepped ? g_clock.now_ : 0; }
extern "C" uint32_t ProbeFrames() { return g_frames; }

int main(int argc, char** argv) {
  // 1 when the address asks for the stepped clock; the frames to hold at, or -1.
  g_stepped = EM_ASM_INT({ return /[?&]probe-clock=stepped(&|$)/.test(location.search) ? 1 : 0; }) != 0;
  if (g_stepped) {
    g_runFrames = EM_ASM_INT({
      var m = /[?&]probe-hold=([0-9]+)/.exec(location.search);
      return m ? parseInt(m[1], 10) : -1;
    });
    OsInstall(&g_clock);
  }
  return AppMain(argc, argv, YolkshaperGame());
}
