// Showing what the rules reported: every event of the game state's event
// list, in its order, becomes its sounds, its change of the look (popups,
// sparkles, the hint, the nests' drops: play_look.h), the pointer cursor
// after a placement, the cross-fade of a level-up and the emptied mouse
// queue of a game start. The play screen, the screens over it and a watched
// replay show them so after each step of a frame.
#pragma once

#include "game/rules/game_state.h"

// Shows every event in the list and empties it.
void DrainPlayEvents();
// Shows one event.
void ShowPlayEvent(const PlayEvent& event);
