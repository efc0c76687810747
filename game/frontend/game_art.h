// The game's art: the five sprite sheets of the data folder, the numbered
// sprites cut from them, the game's font and the colour key.
//
// Sheets (24-bit VXP1 in "data/"), each loaded at the display's depth:
//   graphics.vxp  into sprite 10, cut into the menu, play and cursor sprites, freed
//   desktop.vxp   into sprite 4, which stays as the play screen's background
//   logo.vxp      into sprite 10, colour in its top half, mask in the bottom half
//   font.vxp      into sprite 10, font 0 (94 glyphs "!" to "~", 31 pixels high), freed
//   textures.vxp  into sprite 8, the full-size eggs and patterns, freed
#pragma once

#include <cstdint>

#include "game/frontend/game_sprites.h"

// The colour key of every sheet: (128, 0, 168) is transparent.
constexpr uint8_t GAME_KEY_RED = 128, GAME_KEY_GREEN = 0, GAME_KEY_BLUE = 168;
// The play area's transparent box in the background (inclusive bounds) and
// the board-surface colour its key pixels are painted with once the front
// pieces have been cut.
constexpr int GAME_BOARD_BOX_LEFT = 244, GAME_BOARD_BOX_RIGHT = 785;
constexpr int GAME_BOARD_BOX_TOP = 387, GAME_BOARD_BOX_BOTTOM = 527;
constexpr uint8_t GAME_BOARD_RED = 129, GAME_BOARD_GREEN = 138, GAME_BOARD_BLUE = 106;

// Loads and cuts everything, once at start-up, after the settings are loaded
// and the screens registered. False when graphics.vxp, desktop.vxp, font.vxp
// or textures.vxp cannot be loaded (the reason is reported as the start-up
// failure); a missing logo only leaves sprite 7 empty.
bool LoadGameArt();
