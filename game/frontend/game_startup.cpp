// The game's start-up hook.
#include "engine/app/app_main.h"
#include "engine/app/screen_manager.h"
#include "game/frontend/game_config.h"

void GameSetLayout() { SetLayout(800, 600, 16, 2); }

bool GameStartup() {
  AppReportStartFailure("the game's start-up is not built yet");
  return false;
}
