// The game's start-up hook.
#include "engine/app/app_main.h"
#include "game/frontend/game_config.h"

void GameSetLayout() {}

bool GameStartup() {
  AppReportStartFailure("the game's start-up is not built yet");
  return false;
}
