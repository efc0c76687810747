// The board cursor of the keyboard and the pads: a cell of the play area or
// one of the three nests, moved one step at a time.
//
// On screen the cells stand in rows of one height (U + V the same), the
// cells of a row 118 pixels apart and those of the rows above and below
// half way between them. Left and right go along the row. Up and down go
// to one of the two cells diagonally above or below: the one nearer the
// cursor's column (the U - V it had after its last step along a row, or
// at the start), and from a cell in that column the left one from an even
// U - V and the right one from an odd one (the other when that one is off
// the board), so that a held key runs straight up or down the screen, at
// the board's edges too, and up then down comes back. Off the board the
// cursor does not go, except left of the left edge, where the nests are:
// left goes to the nearest nest, up and down go from nest to nest, and
// right goes back to the cell the cursor left. Every cell and nest can be
// reached.
#pragma once

#include <cstdint>

#include "game/rules/game_state.h"

struct BoardCursor {
  int8_t u = 4, v = 4;   // the cell; kept while on a nest, for the way back
  int8_t nest = -1;      // 0 to 2 while on a nest, else -1
  int8_t column = 0;     // the U - V that up and down keep to (-4 to 4)
};

enum CursorStep : uint8_t { CURSOR_UP, CURSOR_DOWN, CURSOR_LEFT, CURSOR_RIGHT };

// The cursor after one step; the same cursor where the step leads nowhere.
// A cursor on a cell outside the play area is taken as the centre cell.
BoardCursor MoveBoardCursor(BoardCursor cursor, CursorStep step);
// The screen point the cursor stands for, as a mouse pointer would: a
// cell's pick point (origin + (30, 35), so that the target cell of a
// formation that fits with its anchor there is that cell) or a nest's point.
ScreenPoint BoardCursorPoint(const BoardCursor& cursor);
bool SameCursor(const BoardCursor& a, const BoardCursor& b);
