// Presenting one 800 x 600 frame: converting sprite 0 into the streaming
// texture and showing it, on SDL's dummy video driver with the software
// renderer (no GPU, so the figure is the CPU cost of a frame).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/app/app_main.h"
#include "engine/app/display_settings.h"
#include "engine/core/engine_settings.h"
#include "engine/graphics/sprite.h"
#include "engine/os/os_environment.h"
#include "engine/platform/display.h"
#include "engine/platform/window_state.h"

namespace {

class NoSleep : public OSEnvironment {
 public:
  void OsSleep(uint32_t) override {}
};

// A picture with every colour channel moving, so no path can shortcut.
void PaintTestPicture() {
  uint16_t* p = reinterpret_cast<uint16_t*>(SpritePixels(SPRITE_SCREEN));
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) p[y * 800 + x] = PackRgb(uint8_t(x), uint8_t(y), uint8_t(x + y));
}

bool StartDisplay(NoSleep& os) {
  // SDL reads its hints from variables of the same name; one already set wins.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  OsInstall(&os);
  OsStart();
  Window().showCommand = 1;  // shown, as the program starts it
  SetDisplayMode(800, 600, 16, 1);
  SetSpriteCapacity(16);
  SetFontCapacity(0);
  if (!DisplayStart()) return false;
  PaintTestPicture();
  return true;
}

void StopDisplay() {
  DisplayStop();
  DisplayResetForTest();
  SettingsResetForTest();
  OsInstall(nullptr);
}

void BM_Present(benchmark::State& state) {
  NoSleep os;
  if (!StartDisplay(os)) {
    state.SkipWithError(AppStartFailure());
    return;
  }
  for (auto _ : state) Present();
  state.counters["renderer_software"] = Display().softwareRenderer ? 1 : 0;
  state.counters["format_code"] = Display().formatCode;
  StopDisplay();
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);

// The conversion alone, 5-6-5 to 0x00RRGGBB, into ordinary memory.
void BM_ConvertScreen32(benchmark::State& state) {
  static uint16_t source[800 * 600];
  static uint32_t target[800 * 600];
  for (int i = 0; i < 800 * 600; ++i) source[i] = uint16_t(i * 2654435761u >> 16);
  SelectDisplayFormat(DISPLAY_FORMAT_32);
  for (auto _ : state) {
    ConvertScreen(reinterpret_cast<const uint8_t*>(source), 800, 600, reinterpret_cast<uint8_t*>(target), 800 * 4);
    benchmark::DoNotOptimize(target[12345]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 800 * 600 * 2);
}
BENCHMARK(BM_ConvertScreen32)->Unit(benchmark::kMicrosecond);

}  // namespace
