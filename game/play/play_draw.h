// Drawing the play area: background, score and level, the 61 cells with
// their eggs, ghost previews, old eggs that crack, glow, tick and shake,
// cracked eggs that smoke, eggs spiralling away in a removal with the light
// and the burst of the rows they were cleared in, the nests with
// their formations dropping in, the refill bar, the formation in hand, score
// popups, sparkles, the line hint, the instruction panel, and the boxes and
// panels over the board (game over, pause, game menu).
//
// Everything is drawn into the current target (sprite 0, the 800 x 600
// screen) by sprite number each frame from the game state and the look
// (play_look.h), which carries the popups, sparkles, hint and drops between
// frames. Drawing runs no rule: the frame's rules run in RunPlayFrame
// (game/rules/play_frame.h), which gives the play screen its turn to draw
// between them.
#pragma once

#include <cstdint>

#include "game/play/board_cursor.h"
#include "game/play/play_look.h"
#include "game/rules/formation.h"
#include "game/rules/game_state.h"

// The picture of the play area of a frame: background, score and level,
// the hint (animated once), the cells, the nests with the nests' drops of
// the frame, the board cursor when one is given, and the hand at the
// pointer, animations at nowMs. The sparkles and popups go over it
// (StepSparkles, StepPopups) once the frame's pressure rule has run.
void DrawPlayAreaPicture(const NestDrops& drops, int32_t pointerX, int32_t pointerY, uint32_t nowMs,
                         const BoardCursor* cursor);
// A formation at the pointer (in hand: writes ghost previews into the cells
// instead, for the next frame's cells, when it points at a fitting cell and
// has stopped gliding; DrawPlayArea writes them before its cells so they
// show in the same frame) or in a nest (flattened, squeezed while its drop offset is negative). Eggs glide
// towards their targets; a formation that fits nowhere pulses red. Nothing
// for an empty record.
void DrawFormation(int32_t x, int32_t y, Formation& f, bool inNest, int16_t dropOffset);
// The floating instruction panel with its picture.
void DrawInstructionPanel();
// The box of an ended game with the game-over text.
void DrawGameOverBox();
// The pause screen's and the game menu's panels with their titles (watching
// a replay shows them too, without the menu's buttons).
void DrawPausePanel();
void DrawGameMenuPanel();
// Draw and age every live sparkle, every live score popup (the points in
// gold figures rising over their row, larger for several rows at once), the
// pieces and the "x N" badge of cleared rows (play_look.h ClearBurst), the
// level's banner while it shows.
void StepSparkles();
void StepPopups();
void StepClearBursts();
void StepLevelBanner();
// Chooses and animates the line hint and recomputes its arrows (hint on only).
void UpdateHint();
// The ticking warning: one of the three cracking sounds in turn, at most
// every (50 - urgency) * 200 ms and never within 500 ms of the last tick.
void WarnTick(int32_t urgency);
// The point at radius r and angle A (degrees; 0 up, clockwise on screen)
// around (cx, cy), each coordinate truncated toward zero.
ScreenPoint PolarPoint(int32_t cx, int32_t cy, int32_t radius, int32_t angleDegrees);

// Warning ticks played since program load (tests and tools).
uint32_t WarnTickCount();
// Back to the state of program load: warning tick time and counter 0 (tests
// only).
void PlayDrawResetForTest();
