// Egg formations: the 16 shapes, the formation record, its anchor, its
// layout and its rotation.
//
// A formation lives in a 3 x 3 frame of positions (u, v), each 0 to 2,
// stored u-major: frame index k = 3 * u + v. Frame positions are neighbours
// as board positions are (hexagonal, axial coordinates). Positions (0, 2)
// and (2, 0) are never used by a shape. When the anchor (anchorU, anchorV)
// lies on board position (U, V), frame position (u, v) lies on
// (U + u - anchorU, V + v - anchorV).
#pragma once

#include <cstdint>

constexpr int FRAME_SIZE = 3;           // frame side, positions
constexpr int FRAME_CELLS = 9;          // frame positions
constexpr int SHAPE_COUNT = 16;
constexpr int16_t NO_TARGET = 9999;     // target x / y of a frame index without an egg
constexpr int EGG_IMAGE_WIDTH = 78;     // pixels
constexpr int EGG_IMAGE_HEIGHT = 93;    // pixels

// 1 where a frame index holds an egg.
extern const uint8_t ShapeTable[SHAPE_COUNT][FRAME_CELLS];

inline int FrameIndex(int u, int v) { return FRAME_SIZE * u + v; }

struct Formation {
  int16_t targetX[FRAME_CELLS];   // screen offset of each egg image from the anchor's; NO_TARGET if no egg
  int16_t targetY[FRAME_CELLS];
  int16_t drawnX[FRAME_CELLS];    // where each image is drawn now, relative to the anchor
  int16_t drawnY[FRAME_CELLS];
  int8_t anchorU, anchorV;        // frame position of the anchor egg
  int16_t boxWidth, boxHeight;    // span of the egg images, pixels
  int16_t anchorOffsetX;          // anchor target minus the smallest target x
  int16_t anchorOffsetY;          // anchor target minus the smallest target y
  int8_t placements;              // (rotation, cell) pairs where it fits, 0 to 125
  int8_t shape;                   // 0 to 15; -1 when empty
  uint8_t colour[FRAME_CELLS];    // 1 to 12; 0 = no egg at this index
  uint8_t pattern[FRAME_CELLS];   // 0 plain, 1 to 16
  uint8_t patternOpacity[FRAME_CELLS];  // 50 to 100
  uint8_t patternTint[FRAME_CELLS];     // tint table index 0 to 12
  uint8_t present;                // 1 when the record holds a formation
  uint8_t moving;                 // 1 from a layout until every egg reached its target
  uint8_t sourceNest;             // for the formation in hand: the nest it came from (0 to 2)
};

// colour all 0, anchor (1, 1), present 0, shape -1, box and anchor offsets 0,
// moving 1, source nest 0. The pattern layers and positions keep their values.
// (In the header so that the game state's load state is a constant.)
constexpr void ClearFormation(Formation& f) {
  for (int k = 0; k < FRAME_CELLS; ++k) f.colour[k] = 0;
  f.anchorU = 1;
  f.anchorV = 1;
  f.present = 0;
  f.shape = -1;
  f.boxWidth = 0;
  f.boxHeight = 0;
  f.anchorOffsetX = 0;
  f.anchorOffsetY = 0;
  f.moving = 1;
  f.sourceNest = 0;
}
// The anchor becomes the first of (2,2), (2,1), (1,1), (1,2), (1,0), (0,1),
// (0,0) that holds an egg; (0,0) when none does.
void ChooseAnchor(Formation& f);
// Recomputes targets, box and anchor offsets from the colours and the anchor
// and sets moving. glide: the drawn positions first take the old targets (so
// the eggs slide from where they were aimed); otherwise they jump to the new
// targets.
void LayoutFormation(Formation& f, bool glide);
// One sixth of a turn clockwise on screen around the frame centre: every egg
// layer, every position array and the anchor follow the cycle
// (0,0) -> (1,0) -> (2,1) -> (2,2) -> (1,2) -> (0,1) -> (0,0). Six turns
// restore the record exactly.
void RotateFormation(Formation& f);
// Where frame index k goes in one RotateFormation (0 to 8; the centre and
// the two unused corners stay).
int RotatedFrameIndex(int k);
// Eggs in the formation (frame indices with colour above 0).
int FormationEggCount(const Formation& f);

// The eggs of a formation as it lies, as offsets from its anchor in frame
// positions, in frame index order: egg i lands on (U + du[i], V + dv[i])
// when the anchor lies on (U, V).
struct EggOffsets {
  int count;                // 0 to FRAME_CELLS
  int du[FRAME_CELLS];
  int dv[FRAME_CELLS];
};
EggOffsets FormationEggOffsets(const Formation& f);
