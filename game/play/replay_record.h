// The replay of the game being played: started when a game starts (a
// continued game carries on from the saved game's replay so far), a frame
// for every frame of the play screen, the pause screen and the game menu,
// the player's actions as they happen (play_screen.h, PlayAct), and the end
// once the game is over. The finished game's replay is checked by playing it
// again before it is offered to the high-score table: a replay that would
// not reproduce its game is never stored.
//
// Main thread only: the game's one recording.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/play_actions.h"
#include "game/rules/replay_format.h"

// What the session record takes from the game and its random numbers; read
// just before StartGame.
ReplaySession RecordSessionBefore(uint32_t nowMs, bool instructionsShowing);
// After StartGame: a new game starts a new replay; a continued one carries
// on from savedReplay, the saved game's replay so far (null, or one that is
// no such replay: the continued game goes unrecorded).
void RecordGameStarted(ReplaySession session, bool continued, const uint8_t* savedReplay, size_t savedSize);
// A frame of the game begins at nowMs. Once the game is over, ends the
// replay with its result instead.
void RecordFrame(uint32_t nowMs);
// An action that did something, in the latest frame; beforeRules: before
// that frame's rules (keys), else after them (the mouse, the menus). A save
// ends the session's recording: the saved game keeps the replay so far.
void RecordAction(const PlayAction& action, bool beforeRules);
// The replay so far, every frame written (for the saved game's side file);
// null when the game is not being recorded whole.
const uint8_t* RecordedSoFar(size_t* size);
// The replay of the game that ended last, checked; null when it has none.
// Ends the replay first when the game is over and no frame has done it.
const uint8_t* FinishedReplay(size_t* size);
// Forgets the recording and the finished replay (tests).
void RecordResetForTest();
