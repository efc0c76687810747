/*
 * Holds the shapes and keeps a formation's eggs, anchor and screen layout in step. Colours decide
 * where eggs are; ChooseAnchor picks one of them as the reference, and LayoutFormation then
 * derives pixel offsets and the box from both. RotateFormation only moves stored values to new
 * indices, so a layout has to follow it before the targets and the box match the turned shape.
 * FormationEggOffsets gives the same anchor-relative view in grid steps.
 */
#include "game/rules/formation.h"

#include "game/rules/board_geometry.h"

const uint8_t ShapeTable[SHAPE_COUNT][FRAME_CELLS] = {
    // index: (0,0) (0,1) (0,2) (1,0) (1,1) (1,2) (2,0) (2,1) (2,2)
    {1, 0, 0, 0, 0, 0, 0, 0, 0},  // 0: one egg
    {1, 1, 0, 0, 0, 0, 0, 0, 0},  // 1
    {1, 1, 0, 0, 1, 0, 0, 0, 0},  // 2
    {1, 1, 0, 1, 0, 0, 0, 0, 0},  // 3
    {1, 0, 0, 0, 1, 0, 0, 0, 1},  // 4: three in a vertical row on screen
    {1, 1, 0, 1, 1, 0, 0, 0, 0},  // 5
    {1, 0, 0, 0, 1, 0, 0, 1, 1},  // 6
    {1, 1, 0, 1, 0, 0, 0, 1, 0},  // 7
    {1, 0, 0, 0, 1, 1, 0, 1, 1},  // 8
    {1, 0, 0, 1, 1, 1, 0, 0, 1},  // 9
    {1, 0, 0, 0, 1, 1, 0, 1, 0},  // 10
    {1, 0, 0, 1, 1, 0, 0, 0, 1},  // 11
    {1, 1, 0, 1, 0, 0, 0, 1, 1},  // 12
    {1, 1, 0, 0, 1, 1, 0, 0, 1},  // 13
    {1, 1, 0, 1, 1, 1, 0, 1, 0},  // 14
    {1, 1, 0, 1, 0, 1, 0, 1, 1},  // 15: the ring of six around an empty centre
};

namespace {

// Anchor search order, as frame indices: (2,2) (2,1) (1,1) (1,2) (1,0) (0,1) (0,0).
const int ANCHOR_ORDER[7] = {8, 7, 4, 5, 3, 1, 0};

// The rotation cycle as frame indices: 0 -> 3 -> 7 -> 8 -> 5 -> 1 -> 0.
const int ROTATE_CYCLE[6] = {0, 3, 7, 8, 5, 1};
// Where the anchor goes: the same cycle, the centre and the unused corners stay.
const int ROTATE_TO[FRAME_CELLS] = {3, 0, 2, 7, 4, 1, 6, 8, 5};

// Runs from the end of the cycle backwards so that each value is read before it is overwritten;
// only the last one needs saving.
template <typename T>
void RotateLayer(T (&layer)[FRAME_CELLS]) {
  // Every value moves one step along the cycle.
  const T last = layer[ROTATE_CYCLE[5]];
  for (int i = 5; i > 0; --i) layer[ROTATE_CYCLE[i]] = layer[ROTATE_CYCLE[i - 1]];
  layer[ROTATE_CYCLE[0]] = last;
}

}  // namespace

// Shape 5 holds indices 0, 1, 3 and 4: 8 and 7 are empty, so index 4 wins and the anchor is (1,
// 1).
void ChooseAnchor(Formation& f) {
  for (int k : ANCHOR_ORDER) {
    if (f.colour[k] > 0) {
      f.anchorU = int8_t(k / FRAME_SIZE);
      f.anchorV = int8_t(k % FRAME_SIZE);
      return;
    }
  }
  f.anchorU = 0;
  f.anchorV = 0;
}

void LayoutFormation(Formation& f, bool glide) {
  // Must come before the loop below overwrites the targets. After a turn these are the old offsets
  // carried along with their eggs, which is what makes the eggs slide round.
  if (glide) {
    for (int k = 0; k < FRAME_CELLS; ++k) {
      f.drawnX[k] = f.targetX[k];
      f.drawnY[k] = f.targetY[k];
    }
  }
  const ScreenPoint anchor = GridOffset(f.anchorU, f.anchorV);
  // With the anchor inside the frame, offsets stay within 236 pixels, so the first egg replaces
  // all four limits.
  int minX = 999, maxX = -999, minY = 999, maxY = -999;
  for (int k = 0; k < FRAME_CELLS; ++k) {
    if (f.colour[k] > 0) {
      const int u = k / FRAME_SIZE, v = k % FRAME_SIZE;
      const ScreenPoint at = GridOffset(u, v);
      f.targetX[k] = int16_t(at.x - anchor.x);
      f.targetY[k] = int16_t(at.y - anchor.y);
      if (f.targetX[k] < minX) minX = f.targetX[k];
      if (f.targetX[k] > maxX) maxX = f.targetX[k];
      if (f.targetY[k] < minY) minY = f.targetY[k];
      if (f.targetY[k] > maxY) maxY = f.targetY[k];
    } else {
      f.targetX[k] = NO_TARGET;
      f.targetY[k] = NO_TARGET;
    }
    if (!glide) {
      f.drawnX[k] = f.targetX[k];
      f.drawnY[k] = f.targetY[k];
    }
  }
  // Targets are image corners, so one image size is added to their span. Shape 1 anchored at (0,
  // 1) has targets (59, -28) and (0, 0): the box is 59 + 78 = 137 by 28 + 93 = 121, and the anchor
  // offsets are 0 and 28.
  f.boxWidth = int16_t(maxX - minX + EGG_IMAGE_WIDTH);
  f.boxHeight = int16_t(maxY - minY + EGG_IMAGE_HEIGHT);
  f.anchorOffsetX = int16_t(-minX);
  f.anchorOffsetY = int16_t(-minY);
  f.moving = 1;
}

void RotateFormation(Formation& f) {
  RotateLayer(f.colour);
  RotateLayer(f.pattern);
  RotateLayer(f.patternOpacity);
  RotateLayer(f.patternTint);
  RotateLayer(f.targetX);
  RotateLayer(f.targetY);
  RotateLayer(f.drawnX);
  RotateLayer(f.drawnY);
  // An anchor outside the frame would index past ROTATE_TO; it stays put while the layers still
  // turn.
  if (f.anchorU < 0 || f.anchorU >= FRAME_SIZE || f.anchorV < 0 || f.anchorV >= FRAME_SIZE) return;
  // ROTATE_TO has to describe the same cycle as ROTATE_CYCLE, or the anchor would part from its
  // egg.
  const int to = ROTATE_TO[FrameIndex(f.anchorU, f.anchorV)];
  f.anchorU = int8_t(to / FRAME_SIZE);
  f.anchorV = int8_t(to % FRAME_SIZE);
}

int RotatedFrameIndex(int k) { return k >= 0 && k < FRAME_CELLS ? ROTATE_TO[k] : k; }

int FormationEggCount(const Formation& f) {
  int eggs = 0;
  for (int k = 0; k < FRAME_CELLS; ++k)
    if (f.colour[k] > 0) ++eggs;
  return eggs;
}

// Eggs are packed from the front, and entries from count on stay 0.
EggOffsets FormationEggOffsets(const Formation& f) {
  EggOffsets o = {};
  for (int k = 0; k < FRAME_CELLS; ++k) {
    if (f.colour[k] == 0) continue;
    o.du[o.count] = k / FRAME_SIZE - f.anchorU;
    o.dv[o.count] = k % FRAME_SIZE - f.anchorV;
    ++o.count;
  }
  return o;
}
