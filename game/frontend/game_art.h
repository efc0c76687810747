// The game's art: the five sprite sheets of the data folder, the numbered
// sprites cut from them, the game's font and the colour key. Where each
// sprite lies on its sheet is the sheet table's (game_sheets.h).
//
// Sheets (24-bit VXP1 in "data/"), each loaded at the display's depth:
//   graphics.vxp  into sprite 10, cut into the menu, play and cursor sprites, freed
//   desktop.vxp   into sprite 4, which stays as the play screen's background
//   logo.vxp      into sprite 10, colour in its top half, mask in the bottom half
//   font.vxp      into sprite 10, font 0 (189 glyphs: "!" to "~" and Latin-1 161 to 255,
//                 31 pixels high), freed
//   textures.vxp  into sprite 8, the full-size eggs and patterns, freed
#pragma once

#include <cstdint>

#include "game/frontend/game_sheets.h"
#include "game/frontend/game_sprites.h"

// The board-surface colour the key pixels of the background's board box
// (game_sheets.h) are painted with once the front pieces have been cut.
constexpr uint8_t GAME_BOARD_RED = 129, GAME_BOARD_GREEN = 138, GAME_BOARD_BLUE = 106;

// Loads and cuts everything, once at start-up, after the settings are loaded
// and the screens registered. False when graphics.vxp, desktop.vxp, font.vxp
// or textures.vxp cannot be loaded (the reason is reported as the start-up
// failure); a missing logo only leaves sprite 7 empty.
bool LoadGameArt();

// The pictures that carry words (the main menu's footer, the instruction
// picture and two help pictures, the name entry's OK spot, the labels of the
// play screen's score board) in the language language (an index of
// game/lang/language.h): cut again from "data/art-LL.vxp", or for English
// from the sheets above. The first call after LoadGameArt for English does
// nothing. A language whose file cannot be read keeps the pictures in
// use, with one line on standard error; false then.
bool UseLanguageArt(int language);
