// Drawing the play area: background, score and level, the 61 cells with
// their eggs, ghost previews, old eggs that crack, glow, tick and shake,
// cracked eggs that smoke, eggs spiralling away in a removal, the nests with
// their formations dropping in, the refill bar, the formation in hand, score
// popups, sparkles, the line hint and the instruction panel.
//
// Everything is drawn into the current target (sprite 0, the 800 x 600
// screen) by sprite number each frame; only the popups, the sparkles and the
// hint arrows carry over between frames (in the game state). Times are
// ElapsedMs(); the pointer is MousePosition(). Drawing also runs two rules of
// play_rules.h: the choice of the next nest and the pressure rule.
#pragma once

#include <cstdint>

#include "game/rules/formation.h"
#include "game/rules/game_state.h"
#include "game/rules/play_rules.h"

// One frame of the whole play area, in its fixed order, with the nest rules
// of play_rules.h: NestChoiceStep (next nest, drop animation) before anything
// is drawn, PressureStep (free nests, pressure rule) once the nests and the
// hand are. The pause and game menu screens call it too; the pressure rule
// then only runs the refill step. What the rules report stays in the event
// list for the caller to drain.
void DrawPlayArea();
// The picture of the play area alone, without its rules: everything
// DrawPlayArea draws before the pressure rule, with the nests' drops of the
// frame, the hand at the pointer and animations at nowMs. Watching a replay
// draws with it (the player runs the rules).
void DrawPlayAreaPicture(const NestDrops& drops, int32_t pointerX, int32_t pointerY, uint32_t nowMs);
// A formation at the pointer (in hand: writes ghost previews into the cells
// instead, for the next frame's cells, when it points at a fitting cell and
// has stopped gliding; DrawPlayArea writes them before its cells so they
// show in the same frame) or in a nest (flattened, squeezed while its drop offset is negative). Eggs glide
// towards their targets; a formation that fits nowhere pulses red. Nothing
// for an empty record.
void DrawFormation(int32_t x, int32_t y, Formation& f, bool inNest, int16_t dropOffset);
// The floating instruction panel with its picture.
void DrawInstructionPanel();
// Draw and age every live sparkle, every live score popup.
void StepSparkles();
void StepPopups();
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
