#include "game/rules/board_geometry.h"

const ScreenPoint NestPoint[GEOMETRY_NESTS] = {{125, 310}, {145, 410}, {275, 495}};

namespace {

constexpr int8_t FRONT_CELL[BOARD_FRONT_PIECES][2] = {{4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8},
                                                       {8, 7}, {8, 6}, {8, 5}, {8, 4}};
// A piece's top-left corner from its cell's origin.
constexpr ScreenPoint FRONT_PIECE_OFFSET = {-1, 52};

}  // namespace

void BoardFrontPieceCell(int i, int* u, int* v) {
  const int k = i < 0 ? 0 : i >= BOARD_FRONT_PIECES ? BOARD_FRONT_PIECES - 1 : i;
  *u = FRONT_CELL[k][0];
  *v = FRONT_CELL[k][1];
}

ScreenPoint BoardFrontPiecePoint(int i) {
  int u, v;
  BoardFrontPieceCell(i, &u, &v);
  return CellPoint(u, v, FRONT_PIECE_OFFSET);
}

ScreenPoint MeanCellOrigin(int count, int32_t sumDifference, int32_t sumTotal) {
  if (count <= 0) return BOARD_ORIGIN;
  // Every origin is positive, so the mean of the sums truncates as the mean
  // of the points does.
  return {(BOARD_ORIGIN.x * count + GRID_STEP_X * sumDifference) / count,
          (BOARD_ORIGIN.y * count + GRID_STEP_Y * sumTotal) / count};
}
