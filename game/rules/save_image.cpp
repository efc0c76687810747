/*
 * Turns a GameState into a fixed byte image and back. Writing goes by the offsets below and takes
 * the generators' positions from the calling thread's live generators, not from the GameState.
 * Reading decodes into a copy, checks fields against the ranges the game produces, and hands the
 * copy over only when every check passed. The header bytes have functions of their own and the
 * game reader does not look at them, so a caller asks SaveImageHoldsGame first. Each write
 * function and its read counterpart must agree on offsets and order.
 */
#include "game/rules/save_image.h"

#include "engine/core/byte_order.h"
#include "game/rules/formation.h"
#include "game/rules/random.h"
#include "game/rules/supply.h"

namespace {

// Offsets of the image.
constexpr int kValid = 0;
constexpr int kVersion = 1;
constexpr int kPairing = 2;
// Each offset is the end of the field before it: 81 cells of 13 bytes are 1053, so the score
// starts at 4 + 1053 = 1057. Widening a field shifts all that follow and gives images already
// written another meaning, which only a new version number can tell apart.
constexpr int kCells = 4;
constexpr int kCellBytes = 13;
constexpr int kScore = 1057;
constexpr int kPendingScore = 1061;
constexpr int kTicks = 1065;
constexpr int kLevelScore = 1069;
constexpr int kQueuePosition = 1073;
constexpr int kNextNest = 1075;
constexpr int kRemoving = 1077;
constexpr int kDifficulty = 1079;
constexpr int kGameKind = 1081;
constexpr int kLevel = 1083;
constexpr int kRefillTimer = 1085;
constexpr int kPlacedInLevel = 1087;
constexpr int kPlacedInGame = 1089;
constexpr int kPlacementTotal = 1091;
constexpr int kLineCredit = 1093;
constexpr int kFormationCount = 1095;
constexpr int kRefillsSincePlacement = 1096;
constexpr int kLastShape = 1097;
constexpr int kFreeNests = 1098;
constexpr int kShapeQueue = 1099;
constexpr int kNestDrops = 1143;
constexpr int kHand = 1155;
// Nine eggs of 12 bytes (0 to 107), then 15 bytes for the formation itself (108 to 122). Four
// records from 1155 end at 1647, where the chain starts.
constexpr int kFormationBytes = 123;
constexpr int kChain = 1647;
constexpr int kSeededByToken = 1648;
constexpr int kSeedToken = 1649;
constexpr int kRandomIj = 1665;
constexpr int kRandomKl = 1667;
constexpr int kRandomDraws = 1669;
constexpr int kCrackCounter = 1673;
constexpr int kPresentCount = 1674;
constexpr int kTimerDivider = 1675;
constexpr int kDaily = 1677;
constexpr int kDailyDate = 1678;
constexpr int kFormationsMade = 1682;
constexpr int kMadeShapes = 1684;
constexpr int kDailyQueueLevel = 1686;
constexpr int kSupplyIj = 1687;
constexpr int kSupplyKl = 1689;
constexpr int kSupplyDraws = 1691;
// One past the last chain byte: the four bytes of draws at 1691 end here. The loops that zero
// unused chain fields run up to it, so a field added behind must move it.
constexpr int kChainEnd = 1695;
constexpr int kTimerDividerMax = 100;  // it restarts at a few dozen frames at most
constexpr int kEggBytes = 12;

// Frame indices in the order of a formation record's eggs: v outer, u inner.
constexpr int kEggOrder[FRAME_CELLS] = {0, 3, 6, 1, 4, 7, 2, 5, 8};

// What the game produces, and so all a sound image may hold.
constexpr int kColours = 12;
// These limits must cover the level table in supply.cpp (up to 12 colours, pattern 16, opacity
// 100). A richer level would make the game write images that ReadImage refuses.
constexpr int kPatterns = 16;
constexpr int kPatternOpacityMax = 100;
constexpr int kCrackImages = 6;
constexpr int kPlaceInLineMax = 9;
// Fits the signed byte of a formation record, whose highest value is 127. Four records at this
// limit bound placementTotal at 500.
constexpr int kPlacementsMax = 125;
constexpr int kPreviewMax = 8;
constexpr int kFormationRecords = 1 + NEST_COUNT;

// Read unsigned, then reinterpreted: 0xFFFF comes back as -1.
int16_t S16(const uint8_t* at) { return int16_t(GetU16LE(at)); }
// Keeps the low 16 bits only, so a value outside the signed 16-bit range would come back as
// another number.
void PutS16(uint8_t* at, int32_t value) { PutU16LE(at, uint16_t(value)); }
bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Record 0 is the hand and records 1 to 3 are nests 0 to 2, so record 2 is nest 1, at 1155 + 2 *
// 123 = 1401. The index is not checked; callers loop below kFormationRecords.
Formation& FormationRecord(GameState& g, int record) { return record == 0 ? g.hand : g.nest[record - 1]; }
const Formation& FormationRecord(const GameState& g, int record) { return record == 0 ? g.hand : g.nest[record - 1]; }

// Signed bytes go out as their two's complement pattern (-1 as 255), and ReadCell casts them back
// through int8_t.
void WriteCell(uint8_t* at, const PlayCell& c) {
  PutU16LE(at, c.lineMarks);
  PutS16(at + 2, c.removal);
  PutS16(at + 4, c.placeInLine);
  PutU8(at + 6, uint8_t(c.state));
  PutU8(at + 7, uint8_t(c.pattern));
  PutU8(at + 8, c.patternOpacity);
  PutU8(at + 9, c.patternTint);
  PutU8(at + 10, uint8_t(c.preview));
  PutU8(at + 11, uint8_t(c.age));
  PutU8(at + 12, uint8_t(c.crack));
}

// Stores the fields before judging them, so on false c holds the bad values; the copy made by
// SaveImageReadGame keeps those away from the game.
bool ReadCell(const uint8_t* at, PlayCell& c, bool inPlayArea) {
  c.lineMarks = GetU16LE(at);
  c.removal = S16(at + 2);
  c.placeInLine = S16(at + 4);
  c.state = int8_t(at[6]);
  c.pattern = int8_t(at[7]);
  c.patternOpacity = at[8];
  c.patternTint = at[9];
  c.preview = int8_t(at[10]);
  c.age = int8_t(at[11]);
  c.crack = int8_t(at[12]);
  // inPlayArea comes from the position, not from the image, so an image cannot change the form of
  // the board. CELL_EGG is colour 1, so twelve colours end at CELL_EGG + 11.
  bool stateOk = inPlayArea ? Within(c.state, CELL_EMPTY, CELL_EGG + kColours - 1) : c.state == CELL_OUTSIDE;
  return stateOk && Within(c.removal, 0, REMOVAL_END) && Within(c.placeInLine, 0, kPlaceInLineMax) &&
         Within(c.pattern, 0, kPatterns) && c.patternOpacity <= kPatternOpacityMax && c.patternTint < TINT_COUNT &&
         Within(c.preview, PREVIEW_SHOWN, kPreviewMax) && Within(c.age, 0, CRACK_AGE) &&
         Within(c.crack, 0, kCrackImages);
}

// Eggs go out in kEggOrder, not by frame index: i = 1 writes frame index 3 at byte 12. All nine
// are written, empty positions too, so every record has the same length.
void WriteFormation(uint8_t* at, const Formation& f) {
  for (int i = 0; i < FRAME_CELLS; ++i) {
    int k = kEggOrder[i];
    uint8_t* egg = at + kEggBytes * i;
    PutU8(egg, f.colour[k]);
    PutU8(egg + 1, f.pattern[k]);
    PutU8(egg + 2, f.patternOpacity[k]);
    PutU8(egg + 3, f.patternTint[k]);
    PutS16(egg + 4, f.targetX[k]);
    PutS16(egg + 6, f.targetY[k]);
    PutS16(egg + 8, f.drawnX[k]);
    PutS16(egg + 10, f.drawnY[k]);
  }
  PutU8(at + 108, uint8_t(f.anchorU));
  PutU8(at + 109, uint8_t(f.anchorV));
  PutU8(at + 110, uint8_t(f.placements));
  PutU8(at + 111, uint8_t(f.shape));
  PutU8(at + 112, f.moving);
  PutU8(at + 113, f.sourceNest);
  PutS16(at + 114, f.boxWidth);
  PutS16(at + 116, f.boxHeight);
  PutS16(at + 118, f.anchorOffsetX);
  PutS16(at + 120, f.anchorOffsetY);
  PutU8(at + 122, f.present);
}

bool ReadFormation(const uint8_t* at, Formation& f) {
  bool ok = true;
  for (int i = 0; i < FRAME_CELLS; ++i) {
    int k = kEggOrder[i];
    const uint8_t* egg = at + kEggBytes * i;
    f.colour[k] = egg[0];
    f.pattern[k] = egg[1];
    f.patternOpacity[k] = egg[2];
    f.patternTint[k] = egg[3];
    f.targetX[k] = S16(egg + 4);
    f.targetY[k] = S16(egg + 6);
    f.drawnX[k] = S16(egg + 8);
    f.drawnY[k] = S16(egg + 10);
    // Colour 0 means no egg, so the bound is kColours itself; tints count from 0, so theirs is one
    // below TINT_COUNT.
    ok = ok && f.colour[k] <= kColours && f.pattern[k] <= kPatterns && f.patternOpacity[k] <= kPatternOpacityMax &&
         f.patternTint[k] < TINT_COUNT;
  }
  f.anchorU = int8_t(at[108]);
  f.anchorV = int8_t(at[109]);
  f.placements = int8_t(at[110]);
  f.shape = int8_t(at[111]);
  f.moving = at[112];
  f.sourceNest = at[113];
  f.boxWidth = S16(at + 114);
  f.boxHeight = S16(at + 116);
  f.anchorOffsetX = S16(at + 118);
  f.anchorOffsetY = S16(at + 120);
  f.present = at[122];
  // No shape uses frame positions (0, 2) and (2, 0).
  ok = ok && f.colour[FrameIndex(0, 2)] == 0 && f.colour[FrameIndex(2, 0)] == 0;
  // Shape numbers index ShapeTable, so a present formation needs a real one; only an absent
  // formation may carry -1.
  return ok && Within(f.anchorU, 0, FRAME_SIZE - 1) && Within(f.anchorV, 0, FRAME_SIZE - 1) &&
         Within(f.placements, 0, kPlacementsMax) && Within(f.shape, f.present ? 0 : -1, SHAPE_COUNT - 1) &&
         f.moving <= 1 && f.sourceNest < NEST_COUNT && f.present <= 1;
}

// Reads the whole image into g and look; false at the first field out of range.
bool ReadImage(const uint8_t* image, GameState& g, SaveImageLook& look) {
  bool ok = true;
  // The read stands left of && so that decoding goes on after a bad cell and ok merely remembers
  // it. The record number counts u fastest: u = 2, v = 1 is record 11, at byte 4 + 143 = 147.
  for (int v = 0; v < BOARD_SIZE; ++v)
    for (int u = 0; u < BOARD_SIZE; ++u)
      ok = ReadCell(image + kCells + kCellBytes * (BOARD_SIZE * v + u), g.cells[CellIndex(u, v)], InPlayArea(u, v)) &&
           ok;
  // Stored as 32 raw bits: anything from 2^31 up turns negative here and is refused by the check
  // below.
  g.score = int32_t(GetU32LE(image + kScore));
  g.pendingScore = int32_t(GetU32LE(image + kPendingScore));
  g.ticks = GetU32LE(image + kTicks);
  g.levelScore = int32_t(GetU32LE(image + kLevelScore));
  g.queuePosition = S16(image + kQueuePosition);
  g.nextNest = S16(image + kNextNest);
  g.removing = S16(image + kRemoving);
  g.difficulty = S16(image + kDifficulty);
  g.gameKind = S16(image + kGameKind);
  g.level = S16(image + kLevel);
  g.refillTimer = S16(image + kRefillTimer);
  g.placedInLevel = S16(image + kPlacedInLevel);
  g.placedInGame = S16(image + kPlacedInGame);
  g.placementTotal = S16(image + kPlacementTotal);
  g.lineCredit = S16(image + kLineCredit);
  g.formationCount = image[kFormationCount];
  g.refillsSincePlacement = image[kRefillsSincePlacement];
  g.lastShape = int8_t(image[kLastShape]);
  g.freeNests = image[kFreeNests];
  // queuePosition must name one of the 22 queue slots, because NewFormation indexes the queue with
  // it. nextNest may also hold one of the two markers that bound its range.
  ok = ok && g.score >= 0 && g.pendingScore >= 0 && g.levelScore >= 0 &&
       Within(g.queuePosition, 0, SHAPE_QUEUE_LENGTH - 1) &&
       Within(g.nextNest, NEXT_NEST_UNCHOSEN, NEXT_NEST_NONE_FREE) && Within(g.removing, 0, 1) &&
       Within(g.difficulty, 1, 3) && Within(g.gameKind, GAME_EASY, GAME_RELAXED) &&
       Within(g.level, LEVEL_FIRST, LEVEL_LAST) && g.refillTimer >= 0 && g.placedInLevel >= 0 &&
       g.placedInGame >= 0 && Within(g.placementTotal, 0, kFormationRecords * kPlacementsMax) &&
       g.lineCredit >= 0 && g.formationCount <= kFormationRecords && Within(g.lastShape, -1, SHAPE_COUNT - 1) &&
       g.freeNests <= NEST_COUNT;
  for (int i = 0; i < SHAPE_QUEUE_LENGTH; ++i) {
    g.shapeQueue[i] = S16(image + kShapeQueue + 2 * i);
    ok = ok && Within(g.shapeQueue[i], 0, SHAPE_COUNT - 1);
  }
  for (int n = 0; n < NEST_COUNT; ++n) {
    look.dropOffset[n] = S16(image + kNestDrops + 4 * n);
    look.dropSpeed[n] = S16(image + kNestDrops + 4 * n + 2);
  }
  for (int record = 0; record < kFormationRecords; ++record)
    ok = ReadFormation(image + kHand + kFormationBytes * record, FormationRecord(g, record)) && ok;
  g.loadedChain = image[kChain];
  // Only 0 and 1 are known. Any other value ends the read before the fields whose presence depends
  // on this flag.
  if (g.loadedChain > 1) return false;
  if (g.loadedChain) {
    g.seededByToken = image[kSeededByToken];
    for (int i = 0; i < RANDOM_TOKEN_BYTES; ++i) g.seedToken[i] = image[kSeedToken + i];
    g.loadedRandom = {int32_t(GetU16LE(image + kRandomIj)), int32_t(GetU16LE(image + kRandomKl)),
                      GetU32LE(image + kRandomDraws)};
    g.crackCounter = image[kCrackCounter];
    g.presentCount = image[kPresentCount];
    g.timerDivider = S16(image + kTimerDivider);
    // The limit on draws bounds the time StartGame spends drawing a history again: 2^26 draws at
    // about 10 ns each take about 0.7 s for one stream.
    ok = ok && g.seededByToken <= 1 && g.loadedRandom.ij <= 32000 && g.loadedRandom.kl <= 32000 &&
         g.loadedRandom.draws <= SAVE_RANDOM_DRAWS_MAX && g.crackCounter <= 5 &&
         g.presentCount <= kFormationRecords && Within(g.timerDivider, 0, kTimerDividerMax);
    // Any nonzero byte enters the branch, and the check there demands exactly 1, so a 2 is refused
    // and not taken for an ordinary game.
    g.daily = image[kDaily];
    if (g.daily) {
      g.dailyDate = GetU32LE(image + kDailyDate);
      g.formationsMade = GetU16LE(image + kFormationsMade);
      g.madeShapes[0] = int8_t(image[kMadeShapes]);
      g.madeShapes[1] = int8_t(image[kMadeShapes + 1]);
      g.dailyQueueLevel = image[kDailyQueueLevel];
      g.loadedSupply = {int32_t(GetU16LE(image + kSupplyIj)), int32_t(GetU16LE(image + kSupplyKl)),
                        GetU32LE(image + kSupplyDraws)};
      // Matches what StartGame sets up: a day's game is Relaxed and not seeded by a token. 31328
      // and 30081 are the highest values DailySeeding gives, being remainders by 31329 and 30082.
      ok = ok && g.daily == 1 && IsDailyDate(g.dailyDate) && !g.seededByToken && g.gameKind == GAME_RELAXED &&
           Within(g.madeShapes[0], -1, SHAPE_COUNT - 1) && Within(g.madeShapes[1], -1, SHAPE_COUNT - 1) &&
           Within(g.dailyQueueLevel, LEVEL_FIRST, LEVEL_LAST) && g.loadedSupply.ij <= 31328 &&
           g.loadedSupply.kl <= 30081 && g.loadedSupply.draws <= SAVE_RANDOM_DRAWS_MAX;
    }
  } else {
    // g began as a copy of the thread's game, so a day's game played before would otherwise leave
    // its mark on the one loaded.
    g.daily = 0;
  }
  return ok;
}

}  // namespace

// SaveImageWriteGame starts at byte 4, so an image can be marked invalid without touching the
// game's bytes; a usable image needs both calls.
void SaveImageWriteHeader(uint8_t* image, uint8_t valid, uint8_t version, uint16_t pairing) {
  PutU8(image + kValid, valid);
  PutU8(image + kVersion, version);
  PutU16LE(image + kPairing, pairing);
}

// Looks at the header alone. Whether the fields hold together is for SaveImageReadGame to decide.
bool SaveImageHoldsGame(const uint8_t* image) { return image[kValid] != 0 && image[kVersion] == SAVE_IMAGE_VERSION; }

uint16_t SaveImagePairing(const uint8_t* image) { return GetU16LE(image + kPairing); }

// The buffer must have room for kChainEnd bytes. The generators are read at this moment, so g must
// be the calling thread's own game, and whether a draw such as DrawPairingValue comes before or
// after this call decides the count stored.
void SaveImageWriteGame(const GameState& g, const SaveImageLook* look, uint8_t* image) {
  const SaveImageLook none;
  const SaveImageLook& shown = look ? *look : none;
  for (int v = 0; v < BOARD_SIZE; ++v)
    for (int u = 0; u < BOARD_SIZE; ++u)
      WriteCell(image + kCells + kCellBytes * (BOARD_SIZE * v + u), g.cells[CellIndex(u, v)]);
  PutU32LE(image + kScore, uint32_t(g.score));
  PutU32LE(image + kPendingScore, uint32_t(g.pendingScore));
  PutU32LE(image + kTicks, g.ticks);
  PutU32LE(image + kLevelScore, uint32_t(g.levelScore));
  PutS16(image + kQueuePosition, g.queuePosition);
  PutS16(image + kNextNest, g.nextNest);
  PutS16(image + kRemoving, g.removing);
  PutS16(image + kDifficulty, g.difficulty);
  PutS16(image + kGameKind, g.gameKind);
  PutS16(image + kLevel, g.level);
  PutS16(image + kRefillTimer, g.refillTimer);
  PutS16(image + kPlacedInLevel, g.placedInLevel);
  PutS16(image + kPlacedInGame, g.placedInGame);
  PutS16(image + kPlacementTotal, g.placementTotal);
  PutS16(image + kLineCredit, g.lineCredit);
  PutU8(image + kFormationCount, g.formationCount);
  PutU8(image + kRefillsSincePlacement, g.refillsSincePlacement);
  PutU8(image + kLastShape, uint8_t(g.lastShape));
  PutU8(image + kFreeNests, g.freeNests);
  for (int i = 0; i < SHAPE_QUEUE_LENGTH; ++i) PutS16(image + kShapeQueue + 2 * i, g.shapeQueue[i]);
  for (int n = 0; n < NEST_COUNT; ++n) {
    PutS16(image + kNestDrops + 4 * n, shown.dropOffset[n]);
    PutS16(image + kNestDrops + 4 * n + 2, shown.dropSpeed[n]);
  }
  for (int record = 0; record < kFormationRecords; ++record)
    WriteFormation(image + kHand + kFormationBytes * record, FormationRecord(g, record));
  PutU8(image + kChain, g.chainKept ? 1 : 0);
  if (!g.chainKept) {
    for (int i = kChain + 1; i < kChainEnd; ++i) image[i] = 0;  // no earlier game's chain stays behind
    return;
  }
  // The generator is kept as its seed pair and number of draws, not its inner state; StartGame
  // gets it back by drawing again.
  const RandomHistory random = RandomRulesHistory();
  PutU8(image + kSeededByToken, g.seededByToken ? 1 : 0);
  for (int i = 0; i < RANDOM_TOKEN_BYTES; ++i) PutU8(image + kSeedToken + i, g.seedToken[i]);
  PutU16LE(image + kRandomIj, uint16_t(random.ij));
  PutU16LE(image + kRandomKl, uint16_t(random.kl));
  PutU32LE(image + kRandomDraws, random.draws);
  PutU8(image + kCrackCounter, uint8_t(g.crackCounter));
  PutU8(image + kPresentCount, g.presentCount);
  PutS16(image + kTimerDivider, g.timerDivider);
  PutU8(image + kDaily, g.daily ? 1 : 0);
  if (!g.daily) {
    // Clears a day's fields that an earlier write may have left in the same buffer.
    for (int i = kDaily + 1; i < kChainEnd; ++i) image[i] = 0;
    return;
  }
  // Only a day's game draws its formations from a stream of its own, so only then is there a
  // second history to keep.
  const RandomHistory supply = RandomSupplyHistory();
  PutU32LE(image + kDailyDate, g.dailyDate);
  PutU16LE(image + kFormationsMade, g.formationsMade);
  PutU8(image + kMadeShapes, uint8_t(g.madeShapes[0]));
  PutU8(image + kMadeShapes + 1, uint8_t(g.madeShapes[1]));
  PutU8(image + kDailyQueueLevel, g.dailyQueueLevel);
  PutU16LE(image + kSupplyIj, uint16_t(supply.ij));
  PutU16LE(image + kSupplyKl, uint16_t(supply.kl));
  PutU32LE(image + kSupplyDraws, supply.draws);
}

bool SaveImageReadGame(const uint8_t* image, GameState& g, SaveImageLook* look) {
  // The whole image is checked before any of it is taken.
  GameState loaded = g;
  SaveImageLook loadedLook = look ? *look : SaveImageLook();
  if (!ReadImage(image, loaded, loadedLook)) return false;
  // Nothing can fail from here on, so g and look change together or not at all.
  g = loaded;
  if (look) *look = loadedLook;
  return true;
}

// The marker, 60001, lies just above the drawn range, so a drawn value cannot be mistaken for an
// invalidated image's; both fit the u16 field.
int32_t DrawPairingValue() { return RandomRange(0, SAVE_PAIRING_HIGH); }
