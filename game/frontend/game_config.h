// The game's side of the engine's start and shutdown.
#pragma once

// The game's two hooks, handed to the engine's AppMain as {ConfigureGame,
// GameStartup}: the configuration before anything starts, the start-up
// after everything has started (false fails the start).
void ConfigureGame();
bool GameStartup();

// Saves the running game when it lies under the current screen (play, pause,
// game menu, or help and options opened from the game menu), then the
// settings. Runs first in the engine's release, on every path that reaches it.
void GameExitHook();
// The screen manager's layout: 800 x 600, 16 bits, UI scale 2.
void GameSetLayout();
