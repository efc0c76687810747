#include "game/play/play_look.h"

#include <cmath>

#include "game/frontend/game_sprites.h"
#include "game/rules/board_geometry.h"
#include "game/rules/random.h"

namespace {

// A line's popup sits over the middle of its eggs; a cracked egg's sparkles
// rise from its top.
constexpr ScreenPoint POPUP_CELL_OFFSET = {19, 25};
constexpr ScreenPoint CRACK_CELL_OFFSET = {9, 0};
// The middle of a removed egg (the small egg circling from (15, 12) of its
// cell's origin) and of the badge of several rows, above their popups.
constexpr ScreenPoint BURST_CELL_OFFSET = {39, 40};
constexpr ScreenPoint BADGE_CELL_OFFSET = {39, -76};  // clear of the popups as they rise
constexpr int32_t BADGE_TOP = 40;                       // a badge that would stand higher goes below
constexpr int32_t BADGE_BELOW = 150;                    // from the rows' middle

// What one egg throws out: shell pieces of its colour and sparks; a burst
// of several rows adds the second set to every egg of it.
struct BurstPieces {
  int shells, sparks;
  uint8_t red, green, blue;  // the sparks'
};
constexpr BurstPieces ONE_ROW = {4, 3, 255, 250, 220};
constexpr BurstPieces MORE_ROWS = {3, 4, 255, 206, 64};

// The scatter of the pieces: a small generator of their own (xorshift32).
struct Scatter {
  uint32_t s;
  explicit Scatter(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
  int32_t Range(int32_t low, int32_t high) {  // low to high, both included
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return low + int32_t(s % uint32_t(high - low + 1));
  }
};

constexpr PlayLook LoadLook() {
  PlayLook look{};
  for (ScorePopup& p : look.popups) p.age = -1;
  for (Sparkle& s : look.sparkles) s.age = -1;
  look.hint.on = 1;
  look.hint.cellU = -1;
  look.hint.cellV = -1;
  look.hint.bounceSpeed = 2.0f;
  look.banner.age = -1;
  for (int i = 0; i < BOARD_CELLS; ++i) look.hint.arrowX[i] = HINT_NO_ARROW;
  look.clear.badgeAge = -1;
  for (ClearParticle& p : look.clear.particles) p.age = -1;
  return look;
}

constexpr PlayLook LOAD_LOOK = LoadLook();
thread_local PlayLook t_look = LOAD_LOOK;

void CrackSparkles(int u, int v) {
  const ScreenPoint p = CellPoint(u, v, CRACK_CELL_OFFSET);
  AddSparkle(p.x, p.y, SPARKLE_GREY, 0);
  for (int i = 0; i < 2; ++i) {
    const int32_t r = EffectsRandomRange(0, 20);
    const int32_t s = EffectsRandomRange(0, 10);
    AddSparkle(p.x - 5 + s, p.y - r, SPARKLE_GREY, 0);
  }
}

void AddParticle(const ClearParticle& piece) {
  for (ClearParticle& p : t_look.clear.particles) {
    if (p.age >= 0) continue;
    p = piece;
    return;
  }
}

// The pieces one egg throws out, from its middle: shells fly up and out and
// fall back, sparks fly faster and hardly fall.
void BurstEgg(int u, int v, const PlayCell& cell, const BurstPieces& pieces, uint32_t seed) {
  Scatter r(seed);
  const ScreenPoint at = CellPoint(u, v, BURST_CELL_OFFSET);
  const int colour = cell.state - CELL_EGG + 1;
  for (int i = 0; i < pieces.shells + pieces.sparks; ++i) {
    const bool shell = i < pieces.shells;
    ClearParticle p{};
    const float angle = float(r.Range(0, 359)) * 0.017453f;
    const int32_t speed = shell ? r.Range(24, 80) : r.Range(40, 112);
    p.vx = int16_t(float(speed) * std::cos(angle));
    p.vy = int16_t(float(speed) * std::sin(angle) - (shell ? 40.0f : 16.0f));
    // Two frames on already: the first picture shows the burst opening.
    p.x = (at.x + r.Range(-8, 8)) * CLEAR_SUBPIXELS + 2 * p.vx;
    p.y = (at.y + r.Range(-8, 8)) * CLEAR_SUBPIXELS + 2 * p.vy;
    p.gravity = shell ? 5 : 1;
    p.age = 0;
    p.life = int16_t(shell ? r.Range(26, 40) : r.Range(12, 22));
    p.kind = shell ? CLEAR_PARTICLE_SHELL : CLEAR_PARTICLE_SPARK;
    if (shell) {
      const int shape = r.Range(0, CLEAR_SHELL_SHAPES - 1);
      p.sprite = int16_t(SPRITE_CLEAR_SHELL + uint32_t(shape * EGG_COLOURS + (colour >= 1 && colour <= EGG_COLOURS ? colour : 1)));
    } else {
      p.sprite = int16_t(SPRITE_CLEAR_SPARK + uint32_t(r.Range(0, 1)));
      p.red = pieces.red;
      p.green = pieces.green;
      p.blue = pieces.blue;
    }
    AddParticle(p);
  }
}

// The eggs whose removal began in this placement: not further than one
// removal frame on (the events of a step are shown after it).
bool RemovalJustBegun(const PlayCell& cell) {
  const int32_t frames = RemovalFrames(cell);
  return frames >= 0 && frames <= 1;
}

// A line's points: the first of a placement starts its burst, a further one
// makes it a burst of several rows.
void TakeLine(const PlayEvent& e) {
  ClearBurst& c = t_look.clear;
  if (!c.open) {
    c.open = true;
    c.lines = 0;
    c.eggs = c.sumDifference = c.sumTotal = 0;
    c.popupCount = 0;
    ++c.serial;
  }
  if (c.lines < INT16_MAX) ++c.lines;
  c.eggs += e.eggs;
  c.sumDifference += e.sumDifference;
  c.sumTotal += e.sumTotal;
  const ScreenPoint mean = MeanCellOrigin(e.eggs, e.sumDifference, e.sumTotal);
  const int slot = AddScorePopup(mean.x + POPUP_CELL_OFFSET.x, mean.y + POPUP_CELL_OFFSET.y, e.value);
  if (slot >= 0 && c.popupCount < CLEAR_BATCH_POPUPS) c.popups[c.popupCount++] = int16_t(slot);
  for (int i = 0; i < c.popupCount; ++i) t_look.popups[c.popups[i]].lines = c.lines;
  const GameState& g = Game();
  for (int u = 0; u < BOARD_SIZE; ++u) {
    for (int v = 0; v < BOARD_SIZE; ++v) {
      const int i = CellIndex(u, v);
      const PlayCell& cell = g.cells[i];
      if (!RemovalJustBegun(cell)) continue;
      c.cellLines[i] = uint8_t(c.lines < 255 ? c.lines : 255);
      const uint32_t seed = uint32_t(c.serial) * 2654435761u ^ uint32_t(i) * 40503u;
      if (c.lines == 1) BurstEgg(u, v, cell, ONE_ROW, seed);
      if (c.lines == 2) BurstEgg(u, v, cell, MORE_ROWS, seed ^ 0x5BD1E995u);
    }
  }
  if (c.lines >= 2 && c.eggs > 0) {
    const ScreenPoint middle = MeanCellOrigin(c.eggs, c.sumDifference, c.sumTotal);
    c.badgeAge = 0;
    c.badgeX = int16_t(middle.x + BADGE_CELL_OFFSET.x);
    c.badgeY = int16_t(middle.y + BADGE_CELL_OFFSET.y);
    if (c.badgeY < BADGE_TOP) c.badgeY = int16_t(middle.y + BADGE_BELOW);
  }
}

}  // namespace

PlayLook& Look() { return t_look; }
void LookResetToLoad() { t_look = LOAD_LOOK; }

void LookTakeEvent(const PlayEvent& e) {
  PlayLook& look = t_look;
  if (e.kind != PLAY_EVENT_LINE_SCORED) look.clear.open = false;
  switch (e.kind) {
    case PLAY_EVENT_GAME_STARTED:
      look.banner.age = -1;
      {
        const uint16_t serial = look.clear.serial;  // the scatter goes on from game to game
        look.clear = LOAD_LOOK.clear;
        look.clear.serial = serial;
      }
      if (e.value == 0) {
        ClearPopups();
        if (Game().gameKind == GAME_EASY) {
          look.hint.on = 1;
          for (uint8_t& seen : look.hint.directionSeen) seen = 0;
        }
      } else {
        look.undoDrops = look.drops;
      }
      break;
    case PLAY_EVENT_PLACED:
      if (e.value > 0) ClearHint();
      break;
    case PLAY_EVENT_LEVEL_UP:
      ClearPopups();
      look.banner.age = 0;
      look.banner.level = int16_t(e.value);
      break;
    case PLAY_EVENT_ROW_FULL:
      if (e.variant < LINE_DIRECTIONS) look.hint.directionSeen[e.variant] = 1;
      break;
    case PLAY_EVENT_LINE_SCORED:
      TakeLine(e);
      break;
    case PLAY_EVENT_EGG_CRACKED:
      CrackSparkles(e.u, e.v);
      break;
    case PLAY_EVENT_NEST_FILLED:
      if (e.u >= 0 && e.u < NEST_COUNT) {
        look.drops.dropOffset[e.u] = NEST_DROP_START;
        look.drops.dropSpeed[e.u] = 0;
      }
      break;
    case PLAY_EVENT_UNDO_POINT:
      look.undoDrops = look.drops;
      break;
    case PLAY_EVENT_UNDONE:
      look.drops = look.undoDrops;
      look.banner.age = -1;  // an undone level-up shows no more
      break;
    default:
      break;
  }
}

int32_t RemovalFrames(const PlayCell& cell) {
  if (cell.removal <= 0) return -1;
  return (cell.removal - 1) / (cell.placeInLine + 6);
}

int16_t AdvanceNestDrop(int i) {
  if (i < 0 || i >= NEST_COUNT) return 0;
  SaveImageLook& d = t_look.drops;
  const int16_t s = d.dropOffset[i];
  if (s < 0) {
    const int32_t offset = int32_t(s) + d.dropSpeed[i];
    d.dropSpeed[i] = int16_t(d.dropSpeed[i] + 2);
    d.dropOffset[i] = int16_t(offset > 0 ? 0 : offset);
  }
  return d.dropOffset[i];
}

NestDrops AdvanceNestDrops() {
  NestDrops drops;
  for (int i = 0; i < NEST_COUNT; ++i) {
    drops.before[i] = t_look.drops.dropOffset[i];
    drops.after[i] = AdvanceNestDrop(i);
  }
  return drops;
}

void AddSparkle(int32_t x, int32_t y, int kind, int tint) {
  for (Sparkle& s : t_look.sparkles) {
    if (s.age >= 0) continue;
    s.age = int16_t(EffectsRandomRange(0, 1));
    s.x = int16_t(x - 8);
    s.y = int16_t(y - 8);
    s.kind = int16_t(kind);
    if (kind == SPARKLE_GREY) {
      s.red = s.green = s.blue = 212;
      s.opacity = int16_t(EffectsRandomRange(50, 70));
    } else {
      const int t = tint >= 0 && tint < TINT_COUNT ? tint : 0;
      s.red = uint8_t((TintTable[t][0] + 255) / 2);
      s.green = uint8_t((TintTable[t][1] + 255) / 2);
      s.blue = uint8_t((TintTable[t][2] + 255) / 2);
      s.opacity = 100;
    }
    return;
  }
}

int AddScorePopup(int32_t x, int32_t y, int32_t points) {
  // The jitter is drawn whether or not a slot is free.
  const int32_t a = EffectsRandomRange(0, 4);
  const int32_t b = EffectsRandomRange(0, 4);
  for (int i = 0; i < POPUP_SLOTS; ++i) {
    ScorePopup& p = t_look.popups[i];
    if (p.age >= 0) continue;
    p.kind = 1;
    p.x = int16_t(x + a - 13);
    p.y = int16_t(y + b - 24);
    p.points = int16_t(points);
    p.age = 0;
    p.lines = 1;
    return i;
  }
  return -1;
}

void ClearPopups() {
  for (ScorePopup& p : t_look.popups) p.age = -1;
}

void ClearHint() {
  t_look.hint.cellU = -1;
  for (int i = 0; i < BOARD_CELLS; ++i) t_look.hint.arrowX[i] = HINT_NO_ARROW;
}
