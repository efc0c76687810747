// The renderer's hot paths at the sizes the game draws, and the egg's alpha
// blit done by pixman beside ours. After the runs the ratio of our alpha
// blit to pixman's (median real time when repetitions are asked for) is
// printed, below 1.0 meaning ours is faster, and the opaque full-screen
// copy's ratio to a memcpy of the frame, its floor.
//
//   build/bench/graphics_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine_settings.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/sprite.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kEggW = 78, kEggH = 93;
// Sprite ids, which double as slots in the table of 16 that Scene creates; a new sprite here needs
// an id below 16.
constexpr uint32_t kScreen = 0, kFull = 1, kFull2 = 2, kKeyed = 3, kEgg = 4, kEgg2 = 5;

// Views a sprite's bytes as 16-bit pixels, so the sprite must already exist at 16 bits. Callers
// index it as y * width + x.
uint16_t* Pixels(uint32_t id) { return reinterpret_cast<uint16_t*>(SpritePixels(id)); }

// An egg-shaped alpha: opaque inside an ellipse, a 3-pixel ramp at its
// edge, transparent corners, as the game's egg masks are.
uint8_t EggAlpha(int x, int y) {
  // Distances are taken from pixel centres and scaled so that the ellipse's edge lies at 1. On the
  // middle row (y = 46) dy is 0, and x = 0, 1, 2 lie 0.5, 1.5 and 2.5 pixels inside the edge,
  // giving alpha 42, 127 and 212; from x = 3 on it is 255.
  const double dx = (x + 0.5 - kEggW / 2.0) / (kEggW / 2.0), dy = (y + 0.5 - kEggH / 2.0) / (kEggH / 2.0);
  const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * (kEggW / 2.0) / 3.0;
  return uint8_t(edge <= 0 ? 0 : (edge >= 1 ? 255 : edge * 255));
}

struct Scene {
  pixman_image_t* screen = nullptr;
  pixman_image_t* eggs[2] = {nullptr, nullptr};
  // The pixel memory behind eggs: pixman keeps the pointer it is given and makes no copy, so these
  // vectors must outlive the images and must not be resized once the images exist.
  std::vector<uint32_t> eggArgb[2];

  Scene() {
    SettingsNoteDisplayMode(kScreenW, kScreenH, 16, 1);
    SelectSpritePixelFormat(PIXEL_FORMAT_565);
    SpriteTableCreate(16);
    SetColourKey(128, 0, 168);
    SpriteCreate(kScreen, kScreenW, kScreenH, 16);
    SetTarget(kScreen);
    for (uint32_t id : {kFull, kFull2, kKeyed}) SpriteCreate(id, kScreenW, kScreenH, 16);
    for (int i = 0; i < kScreenW * kScreenH; ++i) {
      const int x = i % kScreenW, y = i / kScreenW;
      // The casts wrap at 256, so the gradients repeat across the screen: x = 300 gives red 44.
      Pixels(kScreen)[i] = PackRgb(uint8_t(x), uint8_t(y), uint8_t(x ^ y));
      Pixels(kFull)[i] = PackRgb(uint8_t(y * 3), uint8_t(x + y), 90);
      Pixels(kFull2)[i] = PackRgb(200, uint8_t(x * 5), uint8_t(y));
      // Blocks of 40 x 30 pixels in diagonal stripes hold the colour key. Each row of 20 blocks
      // has two of them, so a tenth of the picture is keyed. The other pixels come from kFull,
      // which is why its pixel is written first.
      Pixels(kKeyed)[i] = (x / 40 + y / 30) % 10 == 0 ? ColourKey() : Pixels(kFull)[i];
    }
    // The scans wait until the fill loop is done, so that they see the finished pictures.
    ScanColourKey(kFull);
    ScanColourKey(kFull2);
    ScanColourKey(kKeyed);
    // Both eggs share one alpha shape and differ only in colour, so drawing them in turn keeps
    // changing the target.
    for (int e = 0; e < 2; ++e) {
      const uint32_t id = e ? kEgg2 : kEgg;
      SpriteCreate(id, kEggW, kEggH, 16);
      SpriteCreateAlpha(id, kEggW, kEggH);
      eggArgb[e].resize(kEggW * kEggH);
      for (int y = 0; y < kEggH; ++y)
        for (int x = 0; x < kEggW; ++x) {
          const int i = y * kEggW + x;
          const uint16_t p = e ? PackRgb(uint8_t(240 - y), uint8_t(x * 2), 60) : PackRgb(250, uint8_t(200 - x), uint8_t(y * 2));
          const uint8_t a = EggAlpha(x, y);
          Pixels(id)[i] = p;
          SpriteAt(id)->alpha[i] = a;
          // pixman wants premultiplied colour.
          uint8_t r, g, b;
          // Unpacked from the 16-bit pixel, not from the colours passed to PackRgb, so pixman
          // starts from the same reduced colour as our blit. The products round down: a channel of
          // 200 at alpha 127 becomes 99.
          UnpackRgb(p, r, g, b);
          eggArgb[e][i] = (uint32_t(a) << 24) | (uint32_t(r * a / 255) << 16) | (uint32_t(g * a / 255) << 8) |
                          uint32_t(b * a / 255);
        }
      eggs[e] = pixman_image_create_bits(PIXMAN_a8r8g8b8, kEggW, kEggH, eggArgb[e].data(), kEggW * 4);
    }
    // Wraps the screen sprite's own pixels, so pixman and our renderer blend into the same memory.
    // The sprite must therefore exist before this call and stay in place afterwards. The stride is
    // in bytes, 1600 a row.
    screen = pixman_image_create_bits(PIXMAN_r5g6b5, kScreenW, kScreenH, reinterpret_cast<uint32_t*>(Pixels(kScreen)),
                                      kScreenW * 2);
  }
};

// Built on the first call and shared by the benchmarks, which call it ahead of their timed loops
// so that the set-up is not measured. The screen keeps whatever the previous benchmark drew.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Two sources drawn in turn, so that no pass finds the target already equal
// to the source (the renderer skips such pixels).
void BM_OpaqueCopy800x600(benchmark::State& state) {
  TheScene();
  int i = 0;
  for (auto _ : state) {
    DrawSprite(++i & 1 ? kFull : kFull2, 0, 0, 0, 0, -1);
    // Makes the compiler treat the pixels as read, so the writes of a pass cannot be dropped or
    // put off.
    benchmark::ClobberMemory();
  }
  // Items are pixels, 480,000 a pass, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}
BENCHMARK(BM_OpaqueCopy800x600);

// The floor of the opaque copy: one memcpy of the 16-bit frame, between
// the same two sources and the screen.
void BM_Memcpy800x600(benchmark::State& state) {
  TheScene();
  int i = 0;
  for (auto _ : state) {
    std::memcpy(Pixels(kScreen), Pixels(++i & 1 ? kFull : kFull2), size_t(kScreenW) * kScreenH * 2);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}
BENCHMARK(BM_Memcpy800x600);

void BM_KeyedCopy800x600(benchmark::State& state) {
  TheScene();
  for (auto _ : state) {
    DrawSprite(kKeyed, 0, 0, 0, 0, -1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}
BENCHMARK(BM_KeyedCopy800x600);

void BM_AlphaBlitEgg(benchmark::State& state) {
  TheScene();
  int i = 0;
  for (auto _ : state) {
    DrawSprite(++i & 1 ? kEgg : kEgg2, 300, 200, DRAW_ALPHA, 0, -1);
    benchmark::ClobberMemory();
  }
  // Counts the egg's whole 78 x 93 box, transparent corners included, as the pixman case does, so
  // the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * kEggW * kEggH);
}
BENCHMARK(BM_AlphaBlitEgg);

void BM_PixmanAlphaBlitEgg(benchmark::State& state) {
  Scene& scene = TheScene();
  int i = 0;
  for (auto _ : state) {
    // OVER expects the premultiplied colours prepared in Scene. Position and size match
    // BM_AlphaBlitEgg.
    pixman_image_composite32(PIXMAN_OP_OVER, scene.eggs[++i & 1], nullptr, scene.screen, 0, 0, 0, 0, 300, 200, kEggW,
                             kEggH);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kEggW * kEggH);
}
BENCHMARK(BM_PixmanAlphaBlitEgg);

void BM_ColourThroughAlphaEgg(benchmark::State& state) {
  TheScene();
  int i = 0;
  for (auto _ : state) {
    // Pure red and pure green in 5-6-5 alternate, so one egg is enough to change the target on
    // each pass.
    DrawSprite(kEgg, 300, 200, DRAW_ALPHA | DRAW_FILL, ++i & 1 ? 0xF800 : 0x07E0, -1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kEggW * kEggH);
}
BENCHMARK(BM_ColourThroughAlphaEgg);

void BM_Blend50_800x600(benchmark::State& state) {
  TheScene();
  int i = 0;
  for (auto _ : state) {
    DrawSprite(++i & 1 ? kFull : kFull2, 0, 0, DRAW_BLEND, 0, 50);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}
BENCHMARK(BM_Blend50_800x600);

void BM_Blend30_800x600(benchmark::State& state) {
  TheScene();
  int i = 0;
  for (auto _ : state) {
    DrawSprite(++i & 1 ? kFull : kFull2, 0, 0, DRAW_BLEND, 0, 30);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}
BENCHMARK(BM_Blend30_800x600);

void BM_TintFill800x600(benchmark::State& state) {
  TheScene();
  for (auto _ : state) {
    FillRect(0, 0, kScreenW - 1, kScreenH - 1, 0x0000, DRAW_MODE_TINT, 60);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}
BENCHMARK(BM_TintFill800x600);

// Console output as usual, plus the alpha blit ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      // With repetitions the library also reports aggregates such as the mean and deviation; only
      // the median may replace a stored time. Plain runs pass, so a run without repetitions still
      // yields a ratio.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ours = times_.find("BM_AlphaBlitEgg"), theirs = times_.find("BM_PixmanAlphaBlitEgg");
    // A filter on the command line can leave either benchmark out, and then no ratio is printed.
    if (ours != times_.end() && theirs != times_.end() && theirs->second > 0)
      std::printf("alpha blit 78x93: ours %.0f ns, pixman %.0f ns, ratio ours/pixman %.3f\n", ours->second,
                  theirs->second, ours->second / theirs->second);
    auto copy = times_.find("BM_OpaqueCopy800x600"), floor = times_.find("BM_Memcpy800x600");
    if (copy != times_.end() && floor != times_.end() && floor->second > 0)
      std::printf("opaque copy 800x600 / memcpy of the frame: %.2f\n", copy->second / floor->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left is a mistake and ends the program
  // before a run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
