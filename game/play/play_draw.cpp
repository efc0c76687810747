#include "game/play/play_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/app/input.h"
#include "engine/app/main_loop.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/game_sprites.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"
#include "game/rules/board_geometry.h"
#include "game/rules/moves.h"
#include "game/rules/play_rules.h"
#include "game/rules/random.h"

namespace {

constexpr uint8_t FLAGS_ALPHA = DRAW_ALPHA;                 // through the sprite's alpha
constexpr uint8_t FLAGS_ALPHA_COLOUR = DRAW_ALPHA | DRAW_FILL;  // the alpha shape in one colour

static_assert(FRONT_PIECES == BOARD_FRONT_PIECES, "a sprite for every piece of the rim");

// Where a cell's hint arrow lies from its origin.
constexpr ScreenPoint HINT_CELL_OFFSET = {27, 40};

// The game-over box and its text.
constexpr int GAME_OVER_COLUMNS = 12;
constexpr int GAME_OVER_ROWS = 4;
constexpr int GAME_OVER_OFFSET = 40;
constexpr int GAME_OVER_CENTRE_X = 535;
constexpr int16_t GAME_OVER_TEXT_X = 335;
constexpr int16_t GAME_OVER_TEXT_Y = 185;
constexpr int16_t GAME_OVER_TEXT_WIDTH = 400;

// The level's banner: a panel of 2 rows over the upper board, opening
// and closing by LEVEL_BANNER_STEP columns a frame, its text shown while
// it is open.
constexpr int LEVEL_BANNER_COLUMNS = 8;
constexpr int LEVEL_BANNER_ROWS = 2;
constexpr int LEVEL_BANNER_STEP = 2;
constexpr int LEVEL_BANNER_OFFSET = 90;  // scale units up from the middle: the panel's top at 88
constexpr int LEVEL_BANNER_CENTRE_X = 535;

constexpr int PANEL_COLUMNS = 12;
constexpr int PANEL_ROWS = 13;
constexpr int PANEL_TILE = 36;  // pixels

// The reward of cleared rows (play_look.h ClearBurst).
constexpr int32_t EGG_LIT_FRAMES = 8;       // a cleared egg's white light
constexpr int32_t EGG_LIT_OPACITY = 75;
constexpr int32_t LIGHT_FRAMES_ONE = 14;    // the light along one row
constexpr int32_t LIGHT_FRAMES_MORE = 20;   // along several rows at once
constexpr int32_t LIGHT_CORE_FRAMES = 5;    // its white core
constexpr ScreenPoint LIGHT_CELL_OFFSET = {39 - 70, 40 - 55};  // the 140 x 110 light on the egg's middle
// Popups: figures' size and advance, pixels, and how far they rise.
constexpr int32_t FIGURE_W = 28, FIGURE_H = 38, FIGURE_ADVANCE = 21;
constexpr int32_t FIGURE_LARGE_W = 38, FIGURE_LARGE_H = 50, FIGURE_LARGE_ADVANCE = 29;
constexpr int32_t POPUP_RISE = 48;
constexpr int32_t POPUP_LIFE = 220;         // age units, 4 a frame: 55 frames
constexpr int32_t POPUP_FADE_FROM = 140;

constexpr uint32_t WARN_TICK_MIN_MS = 500;
constexpr int32_t HINT_REPICK_AGE = 300;  // frames a hint cell is kept
constexpr int HINT_GIVE_UP_CREDIT = 5;

// Kept outside the game state and shared by all callers of WarnTick, so many old eggs together
// produce one stream of ticks.
struct WarnTickState {
  uint32_t lastTick = 0;  // ms
  uint32_t counter = 0;
};
WarnTickState g_warn;

void Draw(uint32_t id, int32_t x, int32_t y, uint8_t flags, uint16_t colour, int32_t alpha) {
  DrawSprite(id, int16_t(x), int16_t(y), flags, colour, int16_t(alpha));
}

uint16_t TintColour(int tint) {
  const int t = tint >= 0 && tint < TINT_COUNT ? tint : 0;
  return MakeColour(TintTable[t][0], TintTable[t][1], TintTable[t][2]);
}

// A triangle wave: value mod period, folded down from the middle.
int32_t Fold(int32_t value, int32_t period, int32_t foldAbove) {
  // With period 160 and foldAbove 81, 80 stays 80, 81 becomes 79 and 100 becomes 60, so the result
  // runs from 0 to 80 and back.
  const int32_t h = value % period;
  return h >= foldAbove ? period - h : h;
}

// The row of the hint through (U, V) in a direction: position k of the walk
// from -10 to 9.
void RowPosition(int u, int v, int direction, int k, int& pu, int& pv) {
  pu = u;
  pv = v;
  if (direction == 0) pu = u + k;
  else if (direction == 1) pv = v + k;
  else {
    // Moving both coordinates by k keeps u - v, and with it the screen x, unchanged: this is the
    // vertical row.
    pu = u + k;
    pv = v + k;
  }
}

constexpr int ROW_WALK_FIRST = -10;
constexpr int ROW_WALK_LAST = 9;

void CountRow(int u, int v, int direction, int& cells, int& eggs) {
  cells = eggs = 0;
  for (int k = ROW_WALK_FIRST; k <= ROW_WALK_LAST; ++k) {
    int pu, pv;
    RowPosition(u, v, direction, k, pu, pv);
    // The walk runs past the board's edge, so the position has to be tested before CellAt is asked
    // for it.
    if (!InPlayArea(pu, pv)) continue;
    ++cells;
    if (CellAt(pu, pv).state >= CELL_EGG) ++eggs;
  }
}

// Picks a new hint cell; false when the hint went off for good.
bool ChooseHintCell() {
  const GameState& g = Game();
  HintState& h = Look().hint;
  int tries = 0, best = 100;
  for (;;) {
    int u, v;
    do {
      u = EffectsRandomRange(0, BOARD_SIZE - 1);
      v = EffectsRandomRange(0, BOARD_SIZE - 1);
    } while (!InPlayArea(u, v));
    int turns = 0;
    for (;;) {
      h.direction = (h.direction + 1) % LINE_DIRECTIONS;
      ++turns;
      if (turns > 4 || g.lineCredit >= HINT_GIVE_UP_CREDIT) {
        h.on = 0;
        return false;
      }
      if (!h.directionSeen[h.direction]) break;
    }
    bool take = g.placedInGame == 0;
    if (!take) {
      int cells, eggs;
      CountRow(u, v, h.direction, cells, eggs);
      int gap = cells - eggs;
      if (eggs == 0) gap += 5;
      if (gap < best) best = gap;
      ++tries;
      take = (tries > 100 && gap == best) || tries > 200;
    }
    if (take) {
      h.cellU = int8_t(u);
      h.cellV = int8_t(v);
      return true;
    }
  }
}

void ComputeHintArrows(uint32_t nowMs) {
  HintState& h = Look().hint;
  static const int BaseIndex[LINE_DIRECTIONS] = {5, 1, 0};
  static const float UnitX[LINE_DIRECTIONS] = {-1.0f, 1.0f, 0.0f};
  static const float UnitY[LINE_DIRECTIONS] = {-0.5f, -0.5f, -1.0f};
  const int dir = h.direction >= 0 && h.direction < LINE_DIRECTIONS ? h.direction : 0;
  int n, eggs;
  CountRow(h.cellU, h.cellV, dir, n, eggs);
  const bool circling = n - eggs <= 1;
  int j = 0;
  for (int k = ROW_WALK_FIRST; k <= ROW_WALK_LAST; ++k) {
    int u, v;
    RowPosition(h.cellU, h.cellV, dir, k, u, v);
    if (!InPlayArea(u, v)) continue;
    ++j;
    const int cell = CellIndex(u, v);
    if (CellAt(u, v).state != CELL_EMPTY) {
      h.arrowX[cell] = HINT_NO_ARROW;
      continue;
    }
    int index = BaseIndex[dir];
    float vx = UnitX[dir], vy = UnitY[dir];
    if (j - 1 >= n / 2) {
      vx = -vx;
      vy = -vy;
      index = (index + 3) % 6;
    }
    const ScreenPoint at = CellPoint(u, v, HINT_CELL_OFFSET);
    int32_t x = at.x, y = at.y;
    if (!circling) {
      x += int32_t(h.bounceOffset * vx);
      y += int32_t(h.bounceOffset * vy);
    } else {
      const int32_t a = int32_t((nowMs / 4) % 360);
      const ScreenPoint p = PolarPoint(-3, -3, 12, a);
      x += p.x;
      y += p.y;
      index = ((a + 210) / 60) % 6;
    }
    if (j == 1 || j == n) {
      h.arrowSprite[cell] = int16_t(SPRITE_HINT_END + index);
    } else {
      h.arrowSprite[cell] = int16_t(SPRITE_HINT_MIDDLE + index);
      x += 5;
      y += 5;
    }
    h.arrowX[cell] = int16_t(x);
    h.arrowY[cell] = int16_t(y);
  }
}

// Moves the drawing point of a trembling cell; old eggs tick the warning.
void Shake(const PlayCell& cell, int32_t& x, int32_t& y) {
  const GameState& g = Game();
  const int a = cell.age;
  int32_t w = 0;
  // Above age 57 the egg trembles without a chance draw, one step wider per age: age 60 gives w =
  // 3.
  if (a > 57) {
    w = a - 57;
    WarnTick(w);
  } else if (a >= 49) {
    // From 49 to 57 the egg twitches now and then, in the frames where the draw gives 0.
    if (EffectsRandomRange(0, 25) != 0) return;
    w = EffectsRandomRange(1, 4);
  } else {
    // Younger eggs tremble under refill pressure, when no nest is free. A timer of 184 gives t =
    // 84 / 28 = 3, hence a tremble of 3 and an urgency of 31.
    const int32_t t = std::abs(g.refillTimer - 100) / 28;
    if (g.freeNests != 0 || g.refillTimer <= 50 || g.gameKind == GAME_RELAXED) return;
    if (EffectsRandomRange(0, 15 - t) >= 2) return;
    // The chance draw above comes before this egg test, so empty cells use up random numbers too.
    // Swapping the two would change the sequence that later effects see.
    if (cell.state < CELL_EGG || cell.crack != 0) return;
    w = t;
    WarnTick(2 * t + 25);
  }
  // Subtracting w / 2 centres the shift on the cell: w = 4 keeps it within 2 pixels either way.
  x += EffectsRandomRange(0, w) - w / 2;
  y += EffectsRandomRange(0, w) - w / 2;
}

// The ghost of the egg of the formation in hand that would land here.
void DrawPreview(PlayCell& cell, int32_t x, int32_t y, uint32_t nowMs) {
  const Formation& hand = Game().hand;
  const int k = cell.preview;
  // The mark is used up here, so the ghost has to be written again for the next frame.
  // DrawFrontPieces looks for this value afterwards.
  cell.preview = PREVIEW_SHOWN;
  // Previews are written one frame ahead; a formation put back into a nest
  // meanwhile leaves nothing to show (its cleared record keeps only the
  // pattern layers, which would float over the empty cell).
  if (!hand.present) return;
  // The mark is 3 * v + u but the record is indexed by 3 * u + v, so the two are swapped back: k =
  // 5 (u 2, v 1) gives i = 7.
  const int i = 3 * (k % 3) + k / 3;
  Draw(SPRITE_EGG + hand.colour[i], x, y, FLAGS_ALPHA, 0, 90);
  if (hand.pattern[i] > 0)
    Draw(SPRITE_PATTERN + hand.pattern[i], x, y, FLAGS_ALPHA_COLOUR, TintColour(hand.patternTint[i]),
         hand.patternOpacity[i]);
  // The glow's opacity climbs from 10 to 90 and falls back within 5 * 160 = 800 ms.
  const int32_t g = Fold(int32_t(nowMs / 5), 160, 81);
  Draw(SPRITE_GLOW, x - 4, y - 4, FLAGS_ALPHA_COLOUR, Colours().white, 10 + g);
}

// The glow of an old egg: its colour and the top of its random opacity.
void OldEggGlow(int age, uint8_t& r, uint8_t& gr, uint8_t& b, int32_t& top) {
  // Each test sets only a lower bound, so the bands must run from the oldest down. Age 53 falls
  // through to the third, with top 60.
  if (age >= 56) { r = 255; gr = 0; b = 0; top = 100; }
  else if (age >= 54) { r = 255; gr = 0; b = 255; top = 80; }
  else if (age >= 52) { r = 0; gr = 255; b = 0; top = 60; }
  else if (age >= 50) { r = 255; gr = 255; b = 0; top = 40; }
  else { r = 255; gr = 255; b = 64; top = 20; }
}

void DrawEgg(PlayCell& cell, int cellIndex, int32_t x, int32_t y) {
  const int colour = cell.state - 1;
  const int r = cell.removal;
  if (r > 0) {
    const ScreenPoint p = PolarPoint(x + 15, y + 12, r / 30 + 3, 2 * r);
    const int32_t o = Clamp(150 - r / 4, 0, 100);
    Draw(SPRITE_EGG_SMALL + colour, p.x, p.y, FLAGS_ALPHA, 0, o);
    if (cell.pattern > 0)
      Draw(SPRITE_PATTERN_SMALL + cell.pattern, p.x, p.y, FLAGS_ALPHA_COLOUR, TintColour(cell.patternTint),
           o < cell.patternOpacity ? o : cell.patternOpacity);
    // A cleared egg lights up white as it bursts, and fades back.
    const int32_t frames = RemovalFrames(cell);
    if (Look().clear.cellLines[cellIndex] > 0 && frames < EGG_LIT_FRAMES)
      Draw(SPRITE_EGG_SMALL + colour, p.x, p.y, FLAGS_ALPHA_COLOUR, Colours().white,
           EGG_LIT_OPACITY * (EGG_LIT_FRAMES - frames) / EGG_LIT_FRAMES);
  } else {
    Draw(SPRITE_EGG + colour, x, y, FLAGS_ALPHA, 0, DRAW_ALPHA_DEFAULT);
    if (cell.pattern > 0)
      Draw(SPRITE_PATTERN + cell.pattern, x, y, FLAGS_ALPHA_COLOUR, TintColour(cell.patternTint),
           cell.patternOpacity);
  }
  const int a = cell.age;
  if (a >= 40) {
    const int32_t marks = 5 * (a - 40);
    Draw(SPRITE_CRACK_MARKS + (cell.pattern + cell.state) % 2, x + 3, y + 29, FLAGS_ALPHA_COLOUR,
         Colours().black, marks < 100 ? marks : 100);
    if (a >= 48) {
      WarnTick(a - 48);
      uint8_t cr, cg, cb;
      int32_t top;
      OldEggGlow(a, cr, cg, cb, top);
      Draw(SPRITE_GLOW, x - 4, y - 4, FLAGS_ALPHA_COLOUR, MakeColour(cr, cg, cb), EffectsRandomRange(5, top));
    }
  } else if (cell.crack > 0) {
    Draw(SPRITE_CRACKED + cell.crack, x + 8, y - 2, FLAGS_ALPHA, 0, DRAW_ALPHA_DEFAULT);
    if (EffectsRandomRange(0, 100) == 0) AddSparkle(x + 10, y + 15, SPARKLE_GREY, 0);
  }
}

void DrawCells(uint32_t nowMs) {
  const GameState& g = Game();
  const HintState& hint = Look().hint;
  const uint32_t emptySprite = SPRITE_EMPTY_CELL + uint32_t((g.level - 1) % 16 + 16) % 16;
  for (int v = 0; v < BOARD_SIZE; ++v) {
    for (int u = 0; u < BOARD_SIZE; ++u) {
      PlayCell& cell = CellAt(u, v);
      const ScreenPoint origin = CellOrigin(u, v);
      int32_t x = origin.x, y = origin.y;
      Shake(cell, x, y);
      if (cell.state == CELL_EMPTY || cell.removal > 0) {
        Draw(emptySprite, x - 3, y + 20, FLAGS_ALPHA, 0, DRAW_ALPHA_DEFAULT);
        const int i = CellIndex(u, v);
        if (hint.on && hint.arrowX[i] >= 0)
          Draw(uint32_t(hint.arrowSprite[i]), hint.arrowX[i], hint.arrowY[i], FLAGS_ALPHA, 0, DRAW_ALPHA_DEFAULT);
      }
      if (cell.preview >= 0 && cell.preview < FRAME_CELLS) DrawPreview(cell, x, y, nowMs);
      if (cell.state >= CELL_EGG) DrawEgg(cell, CellIndex(u, v), x, y);
    }
  }
}

void DrawFrontPieces() {
  for (int i = 0; i < FRONT_PIECES; ++i) {
    int u, v;
    BoardFrontPieceCell(i, &u, &v);
    const PlayCell& cell = CellAt(u, v);
    if (cell.state < CELL_EGG && cell.preview != PREVIEW_SHOWN) continue;
    const ScreenPoint at = BoardFrontPiecePoint(i);
    Draw(SPRITE_FRONT_PIECE + i, at.x, at.y, FLAGS_ALPHA, 0, DRAW_ALPHA_DEFAULT);
  }
}

// The light along the rows a placement cleared: over every egg of them a
// soft light that joins its neighbours' into a band, brightest as the row
// goes and fading within a third of a second (half a second, golden, for
// several rows at once).
void DrawClearLight() {
  const GameState& g = Game();
  const ClearBurst& c = Look().clear;
  for (int u = 0; u < BOARD_SIZE; ++u) {
    for (int v = 0; v < BOARD_SIZE; ++v) {
      const int i = CellIndex(u, v);
      const int lines = c.cellLines[i];
      const int32_t frames = RemovalFrames(g.cells[i]);
      if (lines == 0 || frames < 0) continue;
      const bool more = lines >= 2;
      const int32_t length = more ? LIGHT_FRAMES_MORE : LIGHT_FRAMES_ONE;
      if (frames >= length) continue;
      const int32_t left = length - frames;
      const int32_t opacity = 5 + 95 * left * left / (length * length);  // down to a faint last frame
      const uint16_t colour = more ? MakeColour(255, 196, 48) : MakeColour(255, 232, 136);
      const ScreenPoint at = CellPoint(u, v, LIGHT_CELL_OFFSET);
      Draw(SPRITE_CLEAR_FLASH, at.x, at.y, FLAGS_ALPHA_COLOUR, colour, opacity);
      // Twice as the row goes: the light over the eggs is all but white.
      if (frames < LIGHT_CORE_FRAMES)
        Draw(SPRITE_CLEAR_FLASH, at.x, at.y, FLAGS_ALPHA_COLOUR, MakeColour(255, 250, 226),
             100 * (LIGHT_CORE_FRAMES - frames) / LIGHT_CORE_FRAMES);
    }
  }
}

void DrawRefillBar(const ScreenPoint& nest) {
  const int32_t t = Game().refillTimer;
  // The frame fades in while the segments fade out and grow in number: a timer of 100 gives frame
  // opacity 30 and 10 segments at 70. The caller's limit of 45 keeps q from going negative.
  const int32_t q = (t - 40) / 2 < 100 ? (t - 40) / 2 : 100;
  Draw(SPRITE_REFILL_FRAME, nest.x - 43, nest.y + 13, FLAGS_ALPHA, 0, q);
  const int32_t segments = Clamp((t - 40) / 6, 0, 65);
  for (int32_t j = 0; j < segments; ++j)
    Draw(SPRITE_REFILL_SEGMENT, nest.x - 38 + j, nest.y + 14, DRAW_BLEND, 0, 100 - q);
}

// Marks the cells where the eggs of f would land with target as its anchor
// cell, for the cells to draw as ghost eggs.
void WritePreviews(const Formation& f, GridPos target) {
  for (int v = 0; v < FRAME_SIZE; ++v) {
    for (int u = 0; u < FRAME_SIZE; ++u) {
      if (f.colour[FrameIndex(u, v)] == 0) continue;
      // The anchor's place in the frame is taken off, so the anchor egg lands on the target: with
      // anchor (1, 1) and target (4, 4), the egg at (2, 1) lands on (5, 4) with mark 5.
      const int cu = target.u + u - f.anchorU, cv = target.v + v - f.anchorV;
      if (cu < 0 || cu >= BOARD_SIZE || cv < 0 || cv >= BOARD_SIZE) continue;
      CellAt(cu, cv).preview = int8_t(3 * v + u);
    }
  }
}

// The ghosts of the formation in hand, written before the cells are drawn
// so that they show in this very frame. Written by the hand's own drawing,
// after the cells, they would only show in the next one, and the frame in
// which the hand stops being drawn at the pointer (the glide after a turn
// ends, the pointer reaches a place where it fits) would show neither.
// True when the hand shows as ghosts in this frame.
bool WriteHandPreviews(int32_t pointerX, int32_t pointerY) {
  const Formation& hand = Game().hand;
  // DrawFormation clears moving once a frame shifts no egg, so a turned hand has to be drawn at
  // the pointer until its glide is over.
  if (!hand.present || hand.moving) return false;
  const GridPos target = FindTargetCell(pointerX, pointerY, hand);
  if (target.u < 0) return false;
  WritePreviews(hand, target);
  return true;
}

// The board cursor of the keys and pads: a glowing outline round its cell
// (over the eggs, so it shows on a full cell too) or round its nest.
void DrawBoardCursor(const BoardCursor* cursor) {
  if (!cursor) return;
  const BoardCursor& c = *cursor;
  if (c.nest >= 0) {
    const ScreenPoint& p = NestPoint[c.nest];
    DrawFocusSprite(SPRITE_NEST_FOCUS, int16_t(p.x - 97), int16_t(p.y - 30));
  } else {
    const ScreenPoint o = CellOrigin(c.u, c.v);
    DrawFocusSprite(SPRITE_CELL_FOCUS, int16_t(o.x - 10), int16_t(o.y + 12));
  }
}

void DrawNestsAndHand(const NestDrops& drops, bool handAsGhosts, int32_t pointerX, int32_t pointerY,
                      const BoardCursor* cursor) {
  GameState& g = Game();
  for (int i = 0; i < NEST_COUNT; ++i) {
    const ScreenPoint& p = NestPoint[i];
    DrawFormation(p.x - 40, p.y + drops.before[i], g.nest[i], true, drops.after[i]);
    Draw(SPRITE_NEST_FRONT, p.x - 79, p.y + 10, FLAGS_ALPHA, 0, DRAW_ALPHA_DEFAULT);
    if (g.gameKind != GAME_RELAXED && (g.nextNest == i || g.nextNest == NEXT_NEST_NONE_FREE) &&
        g.refillTimer > 45)
      DrawRefillBar(p);
  }
  if (g.hand.present) {
    if (g.gameKind != GAME_RELAXED && g.hand.sourceNest < NEST_COUNT) {
      const ScreenPoint& p = NestPoint[g.hand.sourceNest];
      Draw(SPRITE_SOURCE_MARKER, p.x - 85, p.y - 29, FLAGS_ALPHA, 0, DRAW_ALPHA_DEFAULT);
    }
  }
  DrawBoardCursor(cursor);
  if (g.hand.present) {
    if (!handAsGhosts) DrawFormation(pointerX, pointerY, g.hand, false, 0);
  }
}

int32_t GlideStep(int32_t drawn, int32_t target) {
  if (drawn == target) return drawn;
  // A third of the way per frame slows the glide towards its end: from 0 to 10 it passes 3, 5, 6,
  // 7, 8, 9. The minimum step of 1 is needed because the division gives 0 for the last two pixels.
  int32_t step = (target - drawn) / 3;
  if (step == 0) step = target > drawn ? 1 : -1;
  return drawn + step;
}

}  // namespace

void DrawPlayAreaPicture(const NestDrops& drops, int32_t pointerX, int32_t pointerY, uint32_t nowMs,
                         const BoardCursor* cursor) {
  const uint32_t now = nowMs;
  const GameState& g = Game();
  CopySprite(GAME_BACKGROUND_SPRITE, SPRITE_SCREEN, 0);
  char text[16];
  TextFormat(text, sizeof text, "%d", int(g.score));
  DrawText(100, 134, text, TEXT_CENTRE | TEXT_SHADOW, Colours().white, DRAW_ALPHA_DEFAULT);
  TextFormat(text, sizeof text, "%d", int(g.level));
  DrawText(100, 215, text, TEXT_CENTRE | TEXT_SHADOW, Colours().white, DRAW_ALPHA_DEFAULT);
  if (Look().hint.on) UpdateHint();
  const bool handAsGhosts = WriteHandPreviews(pointerX, pointerY);
  DrawCells(now);
  DrawFrontPieces();
  DrawClearLight();
  DrawNestsAndHand(drops, handAsGhosts, pointerX, pointerY, cursor);
}

void DrawFormation(int32_t x, int32_t y, Formation& f, bool inNest, int16_t dropOffset) {
  if (!f.present) return;
  const uint32_t now = AnimationMs();
  const int32_t d = dropOffset;
  int32_t ox0 = x, oy0 = y;
  float sx = 1.0f, sy = 1.0f;
  uint32_t eggBase = SPRITE_EGG, patternBase = SPRITE_PATTERN;
  if (!inNest) {
    const GridPos target = FindTargetCell(x, y, f);
    if (target.u >= 0 && !f.moving) {
      WritePreviews(f, target);
      return;
    }
    ox0 = x - 23;
    oy0 = y - 12;
  } else {
    ox0 = x + d / 2 + 40;
    sx = 1.6f;
    sy = 2.9f;
    if (d < 0) {
      const float squeeze = 1.0f + float(-d) / 30.0f;
      sx *= squeeze;
      sy *= squeeze;
    }
    ox0 += int32_t(f.anchorOffsetX / sx) - int32_t(f.boxWidth / sx) / 2;
    oy0 += int32_t(f.anchorOffsetY / sy) - int32_t(f.boxHeight / sy) / 2;
    eggBase = SPRITE_EGG_SMALL;
    patternBase = SPRITE_PATTERN_SMALL;
  }
  int32_t opacity = 255;
  if (d < 0) opacity = 3 * d + 255 > 0 ? 3 * d + 255 : 0;
  const bool unplaceable = f.placements == 0;
  int32_t pulse = 0;
  if (unplaceable) pulse = 10 + Fold(int32_t((now + 30u * uint32_t(f.shape < 0 ? 0 : f.shape)) / 20), 120, 60);
  bool moved = false;
  for (int v = 0; v < FRAME_SIZE; ++v) {
    for (int u = 0; u < FRAME_SIZE; ++u) {
      const int k = FrameIndex(u, v);
      if (f.colour[k] == 0) continue;
      const int32_t nx = GlideStep(f.drawnX[k], f.targetX[k]);
      const int32_t ny = GlideStep(f.drawnY[k], f.targetY[k]);
      if (nx != f.drawnX[k] || ny != f.drawnY[k]) moved = true;
      f.drawnX[k] = int16_t(nx);
      f.drawnY[k] = int16_t(ny);
      const int32_t ox = inNest ? int32_t(nx / sx) : nx;
      const int32_t oy = inNest ? int32_t(ny / sy) : ny;
      if (d < -30 && d % 6 == 0)
        AddSparkle(ox0 + int32_t(ox * sx / 1.8f + 10), oy0 + int32_t(oy * sy / 1.8f) + 45, SPARKLE_TINTED,
                   f.patternTint[k]);
      const int32_t px = ox0 + ox, py = oy0 + oy;
      Draw(eggBase + f.colour[k], px, py, FLAGS_ALPHA, 0, opacity);
      if (f.pattern[k] > 0)
        Draw(patternBase + f.pattern[k], px, py, FLAGS_ALPHA_COLOUR, TintColour(f.patternTint[k]),
             f.patternOpacity[k]);
      if (unplaceable) Draw(eggBase + f.colour[k], px, py, FLAGS_ALPHA_COLOUR, Colours().red, pulse);
    }
  }
  if (!moved) f.moving = 0;
}

void DrawInstructionPanel() {
  const int32_t a = int32_t((AnimationMs() / 16) % 360);
  const ScreenPoint d = PolarPoint(0, 0, 10, a);
  const int32_t left = 300 + d.x, top = 42 + d.y;
  for (int r = 0; r < PANEL_ROWS; ++r) {
    const int rowPiece = r == 0 ? 0 : r == PANEL_ROWS - 1 ? 6 : 3;
    for (int c = 0; c < PANEL_COLUMNS; ++c) {
      const int piece = rowPiece + (c == 0 ? 0 : c == PANEL_COLUMNS - 1 ? 2 : 1);
      Draw(SPRITE_PANEL_TILE + piece, left + PANEL_TILE * c, top + PANEL_TILE * r, FLAGS_ALPHA,
           Colours().white, DRAW_ALPHA_DEFAULT);
    }
  }
  Draw(SPRITE_INSTRUCTIONS, left + 25, top + 22, DRAW_OPAQUE, 0, DRAW_ALPHA_DEFAULT);
}

void DrawGameOverBox() {
  DrawPanel(GAME_OVER_COLUMNS, GAME_OVER_ROWS, Colours().black, GAME_OVER_OFFSET, GAME_OVER_CENTRE_X);
  DrawTextWrapped(GAME_OVER_TEXT_X, GAME_OVER_TEXT_Y, GAME_OVER_TEXT_WIDTH, Tr(Game().gameOverText),
                  TEXT_CENTRE | TEXT_SHADOW, Colours().white, DRAW_ALPHA_DEFAULT);
}

void DrawPausePanel() {
  const ScreenManager& screens = Screens();
  DrawPanel(10, 3, MakeColour(20, 50, 20), 0, 535);
  DrawText(535, int16_t(screens.layoutHeight / 2 - 8 * screens.uiScale), Tr("Game Paused..."), TEXT_CENTRE | TEXT_SHADOW,
           Colours().white, DRAW_ALPHA_DEFAULT);
}

void DrawGameMenuPanel() {
  const ScreenManager& screens = Screens();
  DrawPanel(9, 15, MakeColour(20, 50, 20), 0, 535);
  DrawText(535, int16_t(screens.layoutHeight / 2 - 115 * screens.uiScale), Tr("Game Menu"), TEXT_CENTRE | TEXT_SHADOW,
           Colours().white, DRAW_ALPHA_DEFAULT);
}

void StepSparkles() {
  for (Sparkle& s : Look().sparkles) {
    if (s.age < 0) continue;
    if (s.kind == SPARKLE_GREY) --s.y;
    Draw(SPRITE_SPARKLE + s.age / 2, s.x, s.y, FLAGS_ALPHA_COLOUR, MakeColour(s.red, s.green, s.blue),
         s.kind == SPARKLE_TINTED ? 100 : s.opacity);
    --s.y;
    if (s.kind != SPARKLE_GREY || EffectsRandomRange(0, 2) > 0) ++s.age;
    if (s.age > 23) s.age = -1;
  }
}

namespace {

// Figures centred on (cx, cy): "+", digits and "x" of the clear figures.
void DrawFigures(const char* text, int32_t cx, int32_t cy, bool large, int32_t opacity) {
  const int32_t w = large ? FIGURE_LARGE_W : FIGURE_W, h = large ? FIGURE_LARGE_H : FIGURE_H;
  const int32_t advance = large ? FIGURE_LARGE_ADVANCE : FIGURE_ADVANCE;
  const int32_t n = int32_t(TextLength(text));
  int32_t x = cx - ((n - 1) * advance + w) / 2;
  const uint32_t first = large ? SPRITE_CLEAR_FIGURE_LARGE : SPRITE_CLEAR_FIGURE;
  for (int32_t j = 0; j < n; ++j, x += advance) {
    for (int k = 0; k < CLEAR_FIGURE_COUNT; ++k)
      if (CLEAR_FIGURES[k] == text[j]) Draw(first + uint32_t(k), x, cy - h / 2, FLAGS_ALPHA, 0, opacity);
  }
}

}  // namespace

void StepPopups() {
  const uint16_t glow = MakeColour(255, 200, 60);
  for (ScorePopup& p : Look().popups) {
    if (p.age < 0) continue;
    char text[16];
    TextFormat(text, sizeof text, p.points >= 0 ? "+%d" : "%d", int(p.points));
    const bool large = p.lines >= 2;
    // Up fast, then slower and slower; full until POPUP_FADE_FROM, then fading.
    const int32_t age = p.age, left = POPUP_LIFE - age;
    const int32_t rise = POPUP_RISE * (POPUP_LIFE * POPUP_LIFE - left * left) / (POPUP_LIFE * POPUP_LIFE);
    const int32_t opacity = age < POPUP_FADE_FROM ? 100 : 100 * left / (POPUP_LIFE - POPUP_FADE_FROM);
    const int32_t cx = p.x + 24, cy = p.y + 23 - rise;
    // A flash of light behind the figures as they appear.
    if (age < 24) Draw(SPRITE_CLEAR_FLASH, cx - 70, cy - 55, FLAGS_ALPHA_COLOUR, glow, 60 - 2 * age);
    DrawFigures(text, cx, cy, large, opacity);
    p.age = int16_t(p.age + 4);
    if (p.age >= POPUP_LIFE) p.age = -1;
  }
}

void StepClearBursts() {
  ClearBurst& c = Look().clear;
  c.open = false;
  for (ClearParticle& p : c.particles) {
    if (p.age < 0) continue;
    const int32_t left = p.life - p.age;
    int32_t opacity = left < 8 ? 100 * left / 8 : 100;
    const int32_t half = p.kind == CLEAR_PARTICLE_SHELL ? 10 : 12;
    const int32_t x = p.x / CLEAR_SUBPIXELS - half, y = p.y / CLEAR_SUBPIXELS - half;
    if (p.kind == CLEAR_PARTICLE_SHELL) {
      Draw(uint32_t(p.sprite), x, y, FLAGS_ALPHA, 0, opacity);
    } else {
      if (p.age % 4 >= 2) opacity = opacity * 3 / 5;  // sparks twinkle
      Draw(uint32_t(p.sprite), x, y, FLAGS_ALPHA_COLOUR, MakeColour(p.red, p.green, p.blue), opacity);
    }
    p.x += p.vx;
    p.y += p.vy;
    p.vy = int16_t(p.vy + p.gravity);
    if (++p.age >= p.life) p.age = -1;
  }
  if (c.badgeAge >= 0) {
    // "x N" over the rows' middle: it springs up, stands, rises a little and fades.
    const int32_t age = c.badgeAge;
    char text[8];
    TextFormat(text, sizeof text, "x%d", int(c.lines < 99 ? c.lines : 99));
    const int32_t rise = age * 16 / CLEAR_BADGE_FRAMES + (age < 4 ? 4 - age : 0) * 3;
    const int32_t left = CLEAR_BADGE_FRAMES - age;
    const int32_t opacity = left < 16 ? 100 * left / 16 : 100;
    const int32_t cx = c.badgeX, cy = c.badgeY - rise;
    Draw(SPRITE_CLEAR_FLASH, cx - 70, cy - 55, FLAGS_ALPHA_COLOUR, MakeColour(255, 214, 90), opacity * 2 / 3);
    DrawFigures(text, cx, cy, true, opacity);
    if (++c.badgeAge >= CLEAR_BADGE_FRAMES) c.badgeAge = -1;
  }
}

void StepLevelBanner() {
  LevelBanner& b = Look().banner;
  if (b.age < 0) return;
  // Opening over its first frames, closing over its last.
  const int opening = LEVEL_BANNER_STEP * (b.age + 1);
  const int closing = LEVEL_BANNER_STEP * (LEVEL_BANNER_FRAMES - b.age);
  const int columns = std::min(LEVEL_BANNER_COLUMNS, std::min(opening, closing));
  // Twice, as the game's questions do: dense enough for the text over eggs.
  for (int pass = 0; pass < 2; ++pass)
    DrawPanel(columns, LEVEL_BANNER_ROWS, MakeColour(20, 50, 20), LEVEL_BANNER_OFFSET, LEVEL_BANNER_CENTRE_X);
  if (columns == LEVEL_BANNER_COLUMNS) {
    const ScreenManager& screens = Screens();
    const int rowsHeight = LEVEL_BANNER_ROWS * 16 * screens.uiScale;
    const int top = screens.layoutHeight / 2 - rowsHeight / 2 - LEVEL_BANNER_OFFSET * screens.uiScale;
    char text[24];
    TextFormat(text, sizeof text, Tr("Level %d"), int(b.level));
    DrawText(LEVEL_BANNER_CENTRE_X, int16_t(top + (rowsHeight - FontLineHeight()) / 2), text,
             TEXT_CENTRE | TEXT_SHADOW, Colours().white, DRAW_ALPHA_DEFAULT);
  }
  if (++b.age >= LEVEL_BANNER_FRAMES) b.age = -1;
}

void UpdateHint() {
  HintState& h = Look().hint;
  if (h.cellU < 0 || h.age > HINT_REPICK_AGE) {
    ClearHint();
    if (!h.on) return;
    if (!ChooseHintCell()) return;
    h.age = 0;
  }
  ++h.age;
  h.bounceOffset += h.bounceSpeed;
  if (h.bounceSpeed < 0.0f && h.bounceOffset <= -9.0f) {
    h.bounceOffset = -9.0f;
    h.bounceSpeed = 2.0f;
  }
  h.bounceSpeed -= 0.1f;
  ComputeHintArrows(AnimationMs());
}

void WarnTick(int32_t urgency) {
  const uint32_t now = ElapsedMs();
  // Unsigned subtraction keeps the interval right when the millisecond clock wraps.
  const uint32_t since = now - g_warn.lastTick;
  const int32_t wait = (50 - urgency) * 200;
  // An urgency of 25 waits 5000 ms. From 50 on, wait is zero or negative and only the 500 ms floor
  // counts; the sign test keeps a negative wait from becoming a huge unsigned number.
  if (since <= WARN_TICK_MIN_MS || (wait > 0 && since <= uint32_t(wait))) return;
  PlayGameSound(SOUND_EGG_CRACKING1 + int(g_warn.counter % 3), 0);
  ++g_warn.counter;
  g_warn.lastTick = now;
}

ScreenPoint PolarPoint(int32_t cx, int32_t cy, int32_t radius, int32_t angleDegrees) {
  // The offset of about 90 degrees makes angle 0 point up. Radius 12 at angle 0 gives (0, -11), as
  // -11.99 is truncated.
  const float theta = (float(angleDegrees) - 89.5f) * 0.017453f;
  return {cx + int32_t(float(radius) * std::cos(theta)), cy + int32_t(float(radius) * std::sin(theta))};
}

uint32_t WarnTickCount() { return g_warn.counter; }

void PlayDrawResetForTest() { g_warn = WarnTickState(); }
