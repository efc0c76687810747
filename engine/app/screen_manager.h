// Screen manager: screens, transitions and the software cursor.
#pragma once

constexpr int SCREEN_PLAY = 0;
constexpr int SCREEN_PAUSE = 1;
constexpr int SCREEN_GAME_MENU = 2;
constexpr int SCREEN_GAME_CHOICE = 3;
constexpr int SCREEN_MAIN_MENU = 4;
constexpr int SCREEN_HIGH_SCORES = 7;
constexpr int SCREEN_NAME_ENTRY = 8;
constexpr int SCREEN_HELP = 9;
constexpr int SCREEN_OPTIONS = 10;

// The current screen's frame, the cross-fade overlay and the cursor, drawn
// into the back buffer.
void ScreenFrame();
// Id of the current screen, or -1 before the first screen opens.
int CurrentScreenId();
