// Where the board and the nests lie on the 800 x 600 screen: the one place
// that turns grid positions into screen points. The rules need it because
// the player's presses are points (a press on the board picks the nearest
// fitting cell, a press near a nest picks the nest); the play screen draws
// every egg, ghost, hint arrow and popup from the same points.
//
// A cell's origin is the top-left corner of its egg image. Moving one step
// in U moves (+59, +28) on the screen, one step in V (-59, +28), so the
// hexagon's rows of constant V run down to the right, those of constant U
// down to the left and those of constant U - V straight down.
#pragma once

#include <cstdint>

struct ScreenPoint {
  int32_t x, y;
};

constexpr int32_t GRID_STEP_X = 59;   // pixels right per step of U - V
constexpr int32_t GRID_STEP_Y = 28;   // pixels down per step of U + V
constexpr ScreenPoint BOARD_ORIGIN = {477, 0};  // origin of cell (0, 0)

// The screen offset of a step of (du, dv) grid positions (or frame
// positions of a formation): (59 (du - dv), 28 (du + dv)).
constexpr ScreenPoint GridOffset(int du, int dv) {
  return {GRID_STEP_X * (du - dv), GRID_STEP_Y * (du + dv)};
}
// The origin of cell (U, V): (477 + 59 (U - V), 28 (U + V)).
constexpr ScreenPoint CellOrigin(int u, int v) {
  return {BOARD_ORIGIN.x + GridOffset(u, v).x, BOARD_ORIGIN.y + GridOffset(u, v).y};
}
// A point at a fixed offset from a cell's origin.
constexpr ScreenPoint CellPoint(int u, int v, ScreenPoint offset) {
  return {CellOrigin(u, v).x + offset.x, CellOrigin(u, v).y + offset.y};
}

// The point a press is measured from when it picks its target cell (the
// middle of the egg image's body).
constexpr ScreenPoint CELL_PICK_OFFSET = {30, 35};

// The mean of the origins of count cells, given the sums of their U - V and
// of their U + V, each coordinate truncated toward zero as an integer mean
// of the cells' origins is. count 0 gives BOARD_ORIGIN.
ScreenPoint MeanCellOrigin(int count, int32_t sumDifference, int32_t sumTotal);

// The pieces of the board's rim that stand in front of the nine cells of
// its bottom edges, (4, 8) to (8, 8) and on to (8, 4): where piece i
// (0 to 8) is cut from the background and drawn back over the eggs behind.
constexpr int BOARD_FRONT_PIECES = 9;
ScreenPoint BoardFrontPiecePoint(int i);
// The cell piece i stands in front of.
void BoardFrontPieceCell(int i, int* u, int* v);

// The three nests' centres, top to bottom: where presses on them are
// measured from and where they are drawn.
constexpr int GEOMETRY_NESTS = 3;
extern const ScreenPoint NestPoint[GEOMETRY_NESTS];
