/*
 * Passes YolkshaperGame() to AppMain and returns its result as exit code.
 */
#include "engine/app/app_main.h"
#include "game/frontend/game_startup.h"

int main(int argc, char** argv) { return AppMain(argc, argv, YolkshaperGame()); }
