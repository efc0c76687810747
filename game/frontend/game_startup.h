// The game's start-up hook, and the whole game as the engine takes it.
#pragma once

#include "engine/app/engine_start.h"

// The start-up hook, after everything has started: settings, random seed,
// screens, art, sounds, high scores, the saved display mode, and the main
// menu (or, with "--replay FILE", the replay watched on the play screen).
// False fails the start.
bool GameStartup();

// The game's hook table for AppMain: ConfigureGame, GameStartup and
// GameExitHook (game_config.h); no pre-start check.
GameHooks YolkshaperGame();
