// The game's configuration: the engine settings it asks for before anything
// starts, its exit hook, and what it hands the engine's other parts (the
// screen layout, the high scores' sources). The start-up and the whole
// table of hooks the engine takes are game_startup.h's.
#pragma once

// The configuration hook: the display mode, the per-user folder, the frame
// rate, the capacities, the sound format.
void ConfigureGame();

// Saves the running game when it lies under the current screen (play, pause,
// game menu, or help and options opened from the game menu), then the
// settings. Runs first in the engine's release, on every path that reaches it.
// What could not be written is named on standard error, one line each.
void GameExitHook();
// True when the start could not make the per-user folder and the user files
// went to "data/" instead; error receives the errno value of that failure.
bool UserFolderFellBack(int* error);
// The screen manager's layout: 800 x 600, 16 bits, UI scale 2.
void GameSetLayout();
// Hands the high scores what they take from the game: the finished game
// (read from the game state whenever a score screen shows it) and the
// rules' random generator for the table; and the events the play screen
// shows to the player's statistics. Start-up calls it before the table is
// loaded.
void GameConnectScores();
