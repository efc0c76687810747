#include "game/play/play_look.h"

#include "game/rules/board_geometry.h"
#include "game/rules/random.h"

namespace {

// A line's popup sits over the middle of its eggs; a cracked egg's sparkles
// rise from its top.
constexpr ScreenPoint POPUP_CELL_OFFSET = {19, 25};
constexpr ScreenPoint CRACK_CELL_OFFSET = {9, 0};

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

}  // namespace

PlayLook& Look() { return t_look; }
void LookResetToLoad() { t_look = LOAD_LOOK; }

void LookTakeEvent(const PlayEvent& e) {
  PlayLook& look = t_look;
  switch (e.kind) {
    case PLAY_EVENT_GAME_STARTED:
      look.banner.age = -1;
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
    case PLAY_EVENT_LINE_SCORED: {
      const ScreenPoint mean = MeanCellOrigin(e.eggs, e.sumDifference, e.sumTotal);
      AddScorePopup(mean.x + POPUP_CELL_OFFSET.x, mean.y + POPUP_CELL_OFFSET.y, e.value);
      break;
    }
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

void AddScorePopup(int32_t x, int32_t y, int32_t points) {
  // The jitter is drawn whether or not a slot is free.
  const int32_t a = EffectsRandomRange(0, 4);
  const int32_t b = EffectsRandomRange(0, 4);
  for (ScorePopup& p : t_look.popups) {
    if (p.age >= 0) continue;
    p.kind = 1;
    p.x = int16_t(x + a - 13);
    p.y = int16_t(y + b - 24);
    p.points = int16_t(points);
    p.age = 0;
    return;
  }
}

void ClearPopups() {
  for (ScorePopup& p : t_look.popups) p.age = -1;
}

void ClearHint() {
  t_look.hint.cellU = -1;
  for (int i = 0; i < BOARD_CELLS; ++i) t_look.hint.arrowX[i] = HINT_NO_ARROW;
}
