// Presenting one 800 x 600 frame on SDL's dummy video driver (no GPU, so
// the figures are the CPU cost of a frame): sprite 0 converted into the
// window's surface or, with a renderer named, into the streaming texture of
// SDL's software renderer, then shown. Three kinds of frame: nothing
// changed, a menu's worth of rows changed (40 rows in two places), every row
// changed; each compared with the frame before (as on a driver that shows
// frames) or not (the dummy driver's own way: every row converted). Beside them the conversion 5-6-5 to 32 bits alone, the loop it
// replaced, and a memcpy of the 32-bit frame as the floor; after the runs
// the conversion's ratio to that floor is printed.
//
//   taskset -c 2 build/bench/present_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

constexpr int PATH_WINDOW_SURFACE = 0, PATH_RENDERER = 1;
constexpr int FRAME_STILL = 0, FRAME_MENU = 1, FRAME_EVERY_ROW = 2;

bool StartDisplay(NoSleep& os, int path) {
  // SDL reads its hints from variables of the same name; one already set wins.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (path == PATH_RENDERER) setenv("SDL_RENDER_DRIVER", "software", 1);
  else unsetenv("SDL_RENDER_DRIVER");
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

// Changes the rows a frame of the kind changes: one pixel in each.
void ChangeFrame(int kind, uint32_t n) {
  uint16_t* p = reinterpret_cast<uint16_t*>(SpritePixels(SPRITE_SCREEN));
  if (kind == FRAME_STILL) return;
  if (kind == FRAME_EVERY_ROW) {
    for (int y = 0; y < 600; ++y) p[y * 800 + (y + n) % 800] ^= 0x0821;
    return;
  }
  for (int y = 0; y < 20; ++y) {
    p[(20 + y) * 800 + n % 800] ^= 0x0821;   // glints over the logo
    p[(560 + y) * 800 + n % 800] ^= 0x0821;  // a button's highlight
  }
}

void BM_Present(benchmark::State& state) {
  NoSleep os;
  const int path = int(state.range(0)), kind = int(state.range(1));
  if (!StartDisplay(os, path)) {
    state.SkipWithError(AppStartFailure());
    return;
  }
  Display().compareFrames = state.range(2) != 0;
  uint32_t n = 0, rows = 0;
  for (auto _ : state) {
    ChangeFrame(kind, ++n);
    Present();
    rows += Display().rowsConverted;
  }
  state.counters["rows"] = double(rows) / double(state.iterations());
  state.counters["window_surface"] = Display().windowSurface ? 1 : 0;
  StopDisplay();
}
BENCHMARK(BM_Present)
    ->ArgNames({"renderer", "frame", "compare"})
    ->ArgsProduct({{PATH_WINDOW_SURFACE, PATH_RENDERER}, {FRAME_STILL, FRAME_MENU, FRAME_EVERY_ROW}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

uint16_t g_source[800 * 600];
uint32_t g_target[800 * 600];
uint32_t g_copy[800 * 600];

void FillSource() {
  for (int i = 0; i < 800 * 600; ++i) g_source[i] = uint16_t(i * 2654435761u >> 16);
}

// The conversion alone, 5-6-5 to 0x00RRGGBB, into ordinary memory.
void BM_ConvertScreen32(benchmark::State& state) {
  FillSource();
  SelectDisplayFormat(DISPLAY_FORMAT_32);
  for (auto _ : state) {
    ConvertScreen(reinterpret_cast<const uint8_t*>(g_source), 800, 600, reinterpret_cast<uint8_t*>(g_target), 800 * 4);
    benchmark::DoNotOptimize(g_target[12345]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 800 * 600 * 2);
}
BENCHMARK(BM_ConvertScreen32)->Unit(benchmark::kMicrosecond);

// The loop ConvertScreen had before, left to the compiler's vectoriser.
void BM_ConvertScreen32Plain(benchmark::State& state) {
  FillSource();
  for (auto _ : state) {
    for (int y = 0; y < 600; ++y) {
      const uint16_t* __restrict in = g_source + y * 800;
      uint32_t* __restrict out = g_target + y * 800;
      for (size_t x = 0; x < 800; ++x) {
        const uint32_t p = in[x];
        out[x] = ((p & 0xF800) << 8) | ((p & 0x07E0) << 5) | ((p & 0x001F) << 3);
      }
    }
    benchmark::DoNotOptimize(g_target[12345]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 800 * 600 * 2);
}
BENCHMARK(BM_ConvertScreen32Plain)->Unit(benchmark::kMicrosecond);

// The floor: copying the 32-bit frame.
void BM_Memcpy32Frame(benchmark::State& state) {
  for (int i = 0; i < 800 * 600; ++i) g_target[i] = uint32_t(i);
  for (auto _ : state) {
    std::memcpy(g_copy, g_target, sizeof g_copy);
    benchmark::DoNotOptimize(g_copy[12345]);
  }
}
BENCHMARK(BM_Memcpy32Frame)->Unit(benchmark::kMicrosecond);

// Console output as usual, plus the conversion's ratio to its floor.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto floor = times_.find("BM_Memcpy32Frame");
    if (floor == times_.end() || floor->second <= 0) return;
    for (const char* name : {"BM_ConvertScreen32", "BM_ConvertScreen32Plain"}) {
      const auto t = times_.find(name);
      if (t != times_.end())
        std::printf("%s / memcpy of the 32-bit frame: %.2f\n", name, t->second / floor->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
