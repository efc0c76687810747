// The high-score screen (7) and the screen after a game (8).
//
// Screen 8 shows why the game ended with its score, level and minutes, and
// asks for the player's name when the score earns a place in the table;
// otherwise it offers "Restart" and "End". Screen 7 shows the top 15 entries
// with the last score pulsing, and lets the player share the table with the
// score server, reset it, or open the online scores page.
#pragma once

#include <cstdint>

// Argument 0 after a game (decides whether a name is asked for), 1 when
// coming back from the high-score screen.
bool NameEntryOpen(uint8_t argument);
void NameEntryFrame();
bool HighScoresOpen(uint8_t argument);
void HighScoresFrame();

// Screen 7's views.
constexpr uint8_t SCORES_VIEW_CONFIRM_RESET = 0;
constexpr uint8_t SCORES_VIEW_TABLE = 1;
constexpr uint8_t SCORES_VIEW_SHARING = 2;
uint8_t ScoresView();
// True while screen 8 asks for a name.
bool NewHighScorePending();
// The longest player name name entry accepts.
constexpr int PLAYER_NAME_MAX = 20;
