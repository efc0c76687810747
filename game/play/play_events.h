// Showing what the rules reported: every event of the game state's event
// list, in its order, becomes its sounds, its change of the look (popups,
// sparkles, the hint, the nests' drops: play_look.h), the pointer cursor
// after a placement, the cross-fade of a level-up and the emptied mouse
// queue of a game start. The play screen, the screens over it and a watched
// replay show them so after each step of a frame.
#pragma once

#include "game/rules/game_state.h"

// Shows every event in the list and empties it; the listener, when one is
// set, hears the whole list first, on every call, even an empty one.
void DrainPlayEvents();
// Who else takes the events as they are shown (the player's statistics),
// with the game state as it is after them; null: nobody.
using PlayEventListener = void (*)(const PlayEventList& events, const GameState& game);
void SetPlayEventListener(PlayEventListener listener);
// Shows one event.
void ShowPlayEvent(const PlayEvent& event);
