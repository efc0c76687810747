// Presenting one 800 x 600 frame on SDL's dummy video driver (no GPU, so
// the figures are the CPU cost of a frame): sprite 0 converted into the
// window's surface or, with a renderer named, into the streaming texture of
// SDL's software renderer, then shown. Three kinds of frame: nothing
// changed, a menu's worth of rows changed (40 rows in two places), every row
// changed; each compared with the frame before (as on a driver that shows
// frames) or not (the dummy driver's own way: every row converted). Beside
// them the conversion 5-6-5 to 32 bits alone (into an aligned destination
// and one a byte off), the loop it replaced, a memcpy of the 32-bit frame,
// and the conversion timed against that memcpy in turns, whose ratio is
// printed after the runs.
//
//   taskset -c 2 build/bench/present_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Every buffer starts on a cache line, so which path a conversion takes and
// how many of its stores straddle two lines does not depend on where the
// linker happened to place them.
alignas(64) uint16_t g_source[800 * 600];
alignas(64) uint8_t g_target[800 * 600 * 4 + 64];
alignas(64) uint8_t g_frame32[800 * 600 * 4];
alignas(64) uint8_t g_copy[800 * 600 * 4];
constexpr size_t FRAME_32_BYTES = 800 * 600 * 4;

void FillSource() {
  for (int i = 0; i < 800 * 600; ++i) g_source[i] = uint16_t(i * 2654435761u >> 16);
}

void ConvertFrame(size_t offset) {
  ConvertScreen(reinterpret_cast<const uint8_t*>(g_source), 800, 600, g_target + offset, 800 * 4);
}

// The conversion alone, 5-6-5 to 0x00RRGGBB, into ordinary memory at the
// given offset from a cache line (SDL's surfaces and textures are aligned;
// 1 is the worst a caller can hand over).
void BM_ConvertScreen32(benchmark::State& state) {
  FillSource();
  SelectDisplayFormat(DISPLAY_FORMAT_32);
  const size_t offset = size_t(state.range(0));
  for (auto _ : state) {
    ConvertFrame(offset);
    benchmark::DoNotOptimize(g_target[12345]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 800 * 600 * 2);
}
BENCHMARK(BM_ConvertScreen32)->ArgName("offset")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The loop ConvertScreen had before, left to the compiler's vectoriser.
void BM_ConvertScreen32Plain(benchmark::State& state) {
  FillSource();
  uint32_t* target = reinterpret_cast<uint32_t*>(g_target);
  for (auto _ : state) {
    for (int y = 0; y < 600; ++y) {
      const uint16_t* __restrict in = g_source + y * 800;
      uint32_t* __restrict out = target + y * 800;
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

// Copying a 32-bit frame, as many bytes as the conversion writes, with
// glibc's memcpy. glibc writes past the caches only above a non-temporal threshold
// it derives from the cache sizes it detects (180 MiB on a 15-core EPYC;
// `ld.so --list-tunables` shows it), so on another machine the same copy
// may run at memory instead of cache speed: compare it with the conversion
// only in turns, on one machine (below).
void FillFrame32() {
  for (size_t i = 0; i < FRAME_32_BYTES; ++i) g_frame32[i] = uint8_t(i);
}

void BM_Memcpy32Frame(benchmark::State& state) {
  FillFrame32();
  for (auto _ : state) {
    std::memcpy(g_copy, g_frame32, FRAME_32_BYTES);
    benchmark::DoNotOptimize(g_copy[12345]);
  }
}
BENCHMARK(BM_Memcpy32Frame)->Unit(benchmark::kMicrosecond);

// The conversion and the memcpy of a frame of its size, in turns within
// each iteration, so that both meet the same machine: on a shared machine
// two benchmarks run one after the other can see different loads. The copy
// has buffers of its own: copying the conversion's output would make the
// copy pay for where the conversion left it (a conversion that wrote past
// the caches looked twice as fast as it was). The iteration time is the
// conversion's; the counter "per_memcpy" is its time over the memcpy's,
// summed over the run.
void BM_ConvertScreen32PerMemcpy(benchmark::State& state) {
  FillSource();
  FillFrame32();
  SelectDisplayFormat(DISPLAY_FORMAT_32);
  using Clock = std::chrono::steady_clock;
  double convert = 0, copy = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ConvertFrame(0);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    std::memcpy(g_copy, g_frame32, FRAME_32_BYTES);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    const double c = std::chrono::duration<double>(t1 - t0).count();
    convert += c;
    copy += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(c);
  }
  state.counters["per_memcpy"] = copy > 0 ? convert / copy : 0;
}
BENCHMARK(BM_ConvertScreen32PerMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Console output as usual, plus the conversion's median ratio to the memcpy
// of its frame, timed in turns.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_name.function_name != "BM_ConvertScreen32PerMemcpy") continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto ratio = run.counters.find("per_memcpy");
      if (ratio != run.counters.end()) ratio_ = ratio->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (ratio_ > 0) std::printf("ConvertScreen 5-6-5 to 32 bits / memcpy of the 32-bit frame, in turns: %.2f\n", ratio_);
  }

 private:
  double ratio_ = 0;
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
