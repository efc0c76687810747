// One frame of the play area at its busiest: every cell holds an egg (every
// age from new to about to crack, some cracked, some spiralling away), 30
// score popups, 40 sparkles, three nests and a formation in hand. Drawn
// with the game's art from the build's data folder; without it, with
// stand-in sprites of the art's sizes (the label says which). Beside it the
// effects of that frame alone (the popups and sparkles over the
// background), and a popup digit's outline both ways: nine fills, as the
// popups drew it before, and DrawAlphaOutline, at every spread a popup goes
// through.
//
//   taskset -c 2 build/bench/play_draw_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/engine_settings.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_art.h"
#include "game/frontend/game_sprites.h"
#include "game/rules/moves.h"
#include "game/play/play_draw.h"
#include "game/play/play_look.h"
#include "game/play/play_screen.h"
#include "game/rules/random.h"
#include "game/rules/supply.h"

namespace {

void Solid(uint32_t id, uint16_t w, uint16_t h, bool withPixels = true) {
  if (withPixels) {
    SpriteCreate(id, w, h, 16);
    SpriteClear(id, MakeColour(uint8_t(id * 37), uint8_t(id * 11), uint8_t(id * 5)), 0);
  }
  SpriteCreateAlpha(id, w, h);
  Sprite* s = SpriteAt(id);
  // A round-ish alpha: opaque inside an ellipse, soft at its rim, clear outside.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
      const float d = dx * dx + dy * dy;
      s->alpha[y * w + x] = uint8_t(d < 0.8f ? 255 : d < 1.0f ? 128 : 0);
    }
}

// The game's art, loaded from the data folder beside the build's programs.
bool LoadArt() {
  char old[4096];
  if (!getcwd(old, sizeof old)) return false;
  const std::string build = std::string(YS_DATA_DIR) + "/..";
  if (chdir(build.c_str()) != 0) return false;
  const bool loaded = LoadGameArt();
  return chdir(old) == 0 && loaded;
}

void MakeStandInArt() {
  SpriteCreate(4, 800, 600, 16);
  SpriteClear(4, MakeColour(40, 90, 40), 0);
  SetTarget(SPRITE_SCREEN);
  for (uint32_t c = 1; c <= 12; ++c) {
    Solid(151 + c, 78, 93);
    Solid(171 + c, 48, 57);
  }
  for (uint32_t p = 1; p <= 16; ++p) {
    Solid(192 + p, 78, 93, false);
    Solid(212 + p, 48, 57, false);
  }
  for (uint32_t k = 0; k <= 10; ++k) Solid(234 + k, 14, 17, false);
  Solid(191, 74, 14);
  Solid(192, 1, 12);
  Solid(233, 88, 103, false);
  Solid(251, 143, 51);
  for (uint32_t k = 0; k < 12; ++k) Solid(265 + k, 60, 56);
  for (uint32_t k = 0; k < 9; ++k) Solid(277 + k, 80, 50);
  for (uint32_t k = 0; k < 6; ++k) Solid(290 + k, 64, 48);
  Solid(300, 72, 21, false);
  Solid(301, 72, 21, false);
  Solid(305, 160, 79);
  for (uint32_t k = 0; k < 6; ++k) {
    Solid(330 + k, 24, 24);
    Solid(336 + k, 14, 14);
  }
  for (uint32_t k = 0; k < 16; ++k) Solid(350 + k, 79, 64);
}

// The busy board, built once through the rules and then copied back before
// every measured frame, with what it shows.
struct Busy {
  GameState game;
  PlayLook look;
};

Busy BusyGame() {
  GameStateResetToLoad();
  LookResetToLoad();
  SetCurrentScreen(SCREEN_PLAY);
  RandomSeed(7);
  ChooseGameKind(GAME_HARD);
  StartGame(false, 1000);
  GameState& g = Game();
  for (int n = 0; n < NEST_COUNT; ++n) NewFormation(g.nest[n], n);
  g.hand = g.nest[0];
  g.hand.sourceNest = 0;
  NewFormation(g.nest[0], 0);
  int i = 0;
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v) {
      PlayCell& c = CellAt(u, v);
      if (!InPlayArea(u, v)) continue;
      c.state = int8_t(CELL_EGG + i % 12);
      c.pattern = int8_t(1 + i % 16);
      c.patternOpacity = 80;
      c.patternTint = uint8_t(i % TINT_COUNT);
      c.age = int8_t(i % 61);
      c.crack = i % 7 == 3 ? int8_t(1 + i % 6) : int8_t(0);
      if (c.crack) c.age = 0;
      c.removal = i % 11 == 5 ? int16_t(40 * (i % 13) + 1) : int16_t(0);
      ++i;
    }
  RecountAll();
  g.refillTimer = 300;
  for (int n = 0; n < NEST_COUNT; ++n) Look().drops.dropOffset[n] = 0;  // the nests settled
  for (int p = 0; p < POPUP_SLOTS; ++p) AddScorePopup(300 + 10 * p, 100 + 12 * p, 125 + p);
  for (int s = 0; s < SPARKLE_SLOTS; ++s) AddSparkle(250 + 12 * s, 80 + 11 * s, 1 + s % 2, s % TINT_COUNT);
  Look().hint.on = 1;
  return {g, Look()};
}

// The sprite table with the game's art (or the stand-ins) and a screen.
void StartArt(benchmark::State& state) {
  SetDisplayMode(800, 600, 16, 1);  // sheets load at the display's depth
  SelectSpritePixelFormat(PIXEL_FORMAT_565);
  SpriteTableCreate(1200);
  FontTableCreate(3);
  SpriteCreate(SPRITE_SCREEN, 800, 600, 16);
  SetTarget(SPRITE_SCREEN);
  const bool art = LoadArt();
  if (!art) MakeStandInArt();
  state.SetLabel(art ? "game art" : "stand-in art");
}

void StopArt() {
  FontTableFree();
  FreeAllSprites();
}

void BM_DrawPlayArea(benchmark::State& state) {
  StartArt(state);
  const Busy busy = BusyGame();
  // Away from the board, so the formation in hand is drawn at the pointer.
  OnMouseMove(60, 560);
  for (auto _ : state) {
    std::memcpy(&Game(), &busy.game, sizeof busy.game);
    std::memcpy(&Look(), &busy.look, sizeof busy.look);
    // A frame of a screen over the game: the board with its nests' rules.
    PlayOverlayFrame(nullptr);
    benchmark::DoNotOptimize(GetPixel(400, 300));
  }
  StopArt();
}
BENCHMARK(BM_DrawPlayArea)->Unit(benchmark::kMillisecond);

// The busy frame with the largest burst of cleared rows on top: every one
// of its pieces in flight, the light over every egg being removed, the
// badge of several rows, its popups large.
void BM_DrawPlayAreaWithBurst(benchmark::State& state) {
  StartArt(state);
  Busy busy = BusyGame();
  ClearBurst& c = busy.look.clear;
  c.lines = 3;
  c.badgeAge = 0;
  c.badgeX = 500;
  c.badgeY = 150;
  for (int i = 0; i < BOARD_CELLS; ++i) c.cellLines[i] = busy.game.cells[i].removal > 0 ? 3 : 0;
  for (int i = 0; i < CLEAR_PARTICLE_SLOTS; ++i) {
    ClearParticle& p = c.particles[i];
    p = ClearParticle{};
    p.x = (260 + (i * 37) % 520) * CLEAR_SUBPIXELS;
    p.y = (40 + (i * 53) % 480) * CLEAR_SUBPIXELS;
    p.vx = int16_t(i % 9 - 4);
    p.vy = -20;
    p.gravity = 5;
    p.life = 1000;  // none ends within the run
    p.kind = i % 2 ? CLEAR_PARTICLE_SPARK : CLEAR_PARTICLE_SHELL;
    p.sprite = int16_t(i % 2 ? SPRITE_CLEAR_SPARK : SPRITE_CLEAR_SHELL + 1 + i % EGG_COLOURS);
    p.red = 255, p.green = 206, p.blue = 64;
  }
  for (ScorePopup& p : busy.look.popups) p.lines = 3;
  OnMouseMove(60, 560);
  for (auto _ : state) {
    std::memcpy(&Game(), &busy.game, sizeof busy.game);
    std::memcpy(&Look(), &busy.look, sizeof busy.look);
    PlayOverlayFrame(nullptr);
    benchmark::DoNotOptimize(GetPixel(400, 300));
  }
  StopArt();
}
BENCHMARK(BM_DrawPlayAreaWithBurst)->Unit(benchmark::kMillisecond);

// The busy frame's 30 popups and 40 sparkles over the background.
void BM_PopupsAndSparkles(benchmark::State& state) {
  StartArt(state);
  const Busy busy = BusyGame();
  for (auto _ : state) {
    std::memcpy(&Game(), &busy.game, sizeof busy.game);
    std::memcpy(&Look(), &busy.look, sizeof busy.look);
    CopySprite(4, SPRITE_SCREEN, 0);
    StepSparkles();
    StepPopups();
    benchmark::DoNotOptimize(GetPixel(400, 300));
  }
  StopArt();
}
BENCHMARK(BM_PopupsAndSparkles)->Unit(benchmark::kMicrosecond);

// The outlines of 90 popup digits (30 popups of three) at one spread, at
// full opacity: nine fills each (way 0) or one DrawAlphaOutline (way 1).
void BM_PopupOutlines(benchmark::State& state) {
  StartArt(state);
  CopySprite(4, SPRITE_SCREEN, 0);
  const int way = int(state.range(0)), h = int(state.range(1));
  const uint16_t white = Colours().white;
  for (auto _ : state) {
    for (int d = 0; d < 90; ++d) {
      const uint32_t id = SPRITE_POPUP_CHAR + '0' + uint32_t(d % 10);
      const int cx = 100 + (d % 10) * 55, cy = 100 + (d / 10) * 45;
      if (way == 1) {
        DrawAlphaOutline(id, int16_t(cx), int16_t(cy), int16_t(h), white, 100);
        continue;
      }
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
          DrawSprite(id, int16_t(cx - h + i * h), int16_t(cy - h + k * h), DRAW_ALPHA | DRAW_FILL, white, 100);
    }
    benchmark::DoNotOptimize(GetPixel(400, 300));
  }
  StopArt();
}
BENCHMARK(BM_PopupOutlines)
    ->ArgNames({"merged", "spread"})
    ->ArgsProduct({{0, 1}, {3, 2, 1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
