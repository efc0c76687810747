// The game's sprite numbers: every image the game cuts and draws by number.
// The sheet table (game_sheets.h) says where on its sheet each of them lies;
// the menus, the widgets, the score screens and the play area draw them by
// these names.
// A base marked "+ n" is the id before the first of a numbered group, so
// that base + n is image n (eggs and patterns count from 1, characters by
// their code); otherwise the group's images follow the first id.
#pragma once

#include <cstdint>

// --- sheets and surfaces ---------------------------------------------------------
constexpr uint32_t GAME_TRANSITION_SPRITE = 3;   // the cross-fade's captured frame
constexpr uint32_t GAME_BACKGROUND_SPRITE = 4;   // desktop.vxp: the play screen's background
constexpr uint32_t GAME_TEXTURE_SPRITE = 8;      // textures.vxp while its sprites are cut
constexpr uint32_t GAME_SHEET_SPRITE = 10;       // graphics.vxp, logo.vxp, font.vxp while cut

// --- menus, widgets and the score screens -------------------------------------------
// The two cursors take the ids the engine shows them by (CURSOR_POINTER_SPRITE,
// CURSOR_HOLDING_SPRITE; game_art.cpp checks that they agree).
constexpr uint32_t SPRITE_CURSOR_HOLDING = 2;
constexpr uint32_t SPRITE_CURSOR_POINTER = 5;
constexpr uint32_t SPRITE_FOOTER = 1;            // the main menu's footer strip
constexpr uint32_t SPRITE_LOGO = 7;
constexpr uint32_t SPRITE_SPARE_ICON = 9;        // cut, drawn by no screen
constexpr uint32_t SPRITE_OK = 13;               // the name entry's OK spot
constexpr uint32_t SPRITE_PANEL = 35;            // 9 pieces: 3 * row + column
constexpr uint32_t SPRITE_VERSION_V = 53;
constexpr uint32_t SPRITE_VERSION_DOT = 54;
constexpr uint32_t SPRITE_VERSION_DIGIT = 55;    // + digit 0 to 9
constexpr uint32_t SPRITE_GLINT = 65;            // 9 frames, frame / 2 of a glint's life
constexpr uint32_t SPRITE_BUTTON = 90;           // 3 pieces: left, middle, right
constexpr uint32_t SPRITE_RAISED_BUTTON = 93;    // 3 pieces, the same pictures
constexpr uint32_t SPRITE_SHARE_FAILED = 130;
constexpr uint32_t SPRITE_SHARE_DUPLICATE = 131;
constexpr uint32_t SPRITE_SHARE_OK = 132;
constexpr uint32_t SPRITE_WAITING = 135;         // 3 frames
constexpr uint32_t SPRITE_HIGHLIGHT = 140;       // the pulsing band of a new entry
constexpr uint32_t SPRITE_SPARE_PICTURE = 250;   // cut, drawn by no screen
constexpr uint32_t SPRITE_BAND_UPPER = 252;      // the menu background's drifting bands
constexpr uint32_t SPRITE_BAND_LOWER_TOP = 253;
constexpr uint32_t SPRITE_BAND_LOWER = 254;
constexpr uint32_t SPRITE_BAND_LOWER_BOTTOM = 255;
constexpr uint32_t SPRITE_BORDER = 256;          // 9 pieces: 3 * row + column
constexpr uint32_t SPRITE_HELP_PLACE = 317;      // the help pages' pictures
constexpr uint32_t SPRITE_HELP_LINES = 318;
constexpr uint32_t SPRITE_HELP_ROTATE = 319;
constexpr uint32_t SPRITE_HELP_LEVELS = 320;
// The keyboard and pad focus: a glowing outline around a button (left end,
// middle, right end; the ends reach 8 pixels beyond the button's, and all
// reach 6 above its top).
constexpr uint32_t SPRITE_BUTTON_FOCUS = 370;
constexpr int16_t BUTTON_FOCUS_MARGIN = 8;   // pixels the ends reach beyond the button
constexpr int16_t BUTTON_FOCUS_RISE = 6;     // pixels the outline reaches above it

// --- the play area -----------------------------------------------------------------
constexpr uint32_t SPRITE_EGG = 151;             // + colour 1 to 12, full size
constexpr uint32_t SPRITE_EGG_SMALL = 171;       // + colour: in a nest, while being removed
constexpr uint32_t SPRITE_POPUP_CHAR = 186;      // + character code, "0" to "9" and ":"
constexpr uint32_t SPRITE_REFILL_FRAME = 191;
constexpr uint32_t SPRITE_REFILL_SEGMENT = 192;
constexpr uint32_t SPRITE_PATTERN = 192;         // + pattern 1 to 16, full size
constexpr uint32_t SPRITE_PATTERN_SMALL = 212;   // + pattern
constexpr uint32_t SPRITE_GLOW = 233;
constexpr uint32_t SPRITE_NEST_FRONT = 251;
constexpr uint32_t SPRITE_SPARKLE = 265;         // 12 frames
constexpr uint32_t SPRITE_FRONT_PIECE = 277;     // 9 pieces of the background before the bottom edge
constexpr uint32_t SPRITE_CRACKED = 289;         // + crack 1 to 6
constexpr uint32_t SPRITE_CRACK_MARKS = 300;     // 2 looks
constexpr uint32_t SPRITE_SOURCE_MARKER = 305;   // over the nest the hand came from
constexpr uint32_t SPRITE_INSTRUCTIONS = 306;
constexpr uint32_t SPRITE_PANEL_TILE = 307;      // 9 tiles of the instruction panel: 3 * row + column
constexpr uint32_t SPRITE_HINT_END = 330;        // + direction 0 to 5: the ends of a row
constexpr uint32_t SPRITE_HINT_MIDDLE = 336;     // + direction 0 to 5: inside a row
constexpr uint32_t SPRITE_EMPTY_CELL = 350;      // + (level - 1) mod 16
constexpr uint32_t SPRITE_CELL_FOCUS = 373;      // the board cursor on a cell, at (-10, +12) of its egg corner
constexpr uint32_t SPRITE_NEST_FOCUS = 374;      // the board cursor on a nest, at (-97, -30) of its point

// A cleared row's reward: the points in large gold figures ("+", "0" to
// "9", "x" for the count of rows cleared at once), larger still when several
// rows go at once; the light along the row; shell pieces of each egg colour
// (three shapes) and sparks bursting from its eggs.
constexpr uint32_t SPRITE_CLEAR_FIGURE = 400;        // 12 figures: CLEAR_FIGURES order
constexpr uint32_t SPRITE_CLEAR_FIGURE_LARGE = 412;  // the same, larger
constexpr uint32_t SPRITE_CLEAR_FLASH = 424;         // soft light over an egg, drawn in a colour
constexpr uint32_t SPRITE_CLEAR_SPARK = 425;         // 2 looks: a star, a round spark
constexpr uint32_t SPRITE_CLEAR_SHELL = 427;         // + 12 * shape (0 to 2) + colour 1 to 12
constexpr int CLEAR_FIGURE_COUNT = 12;
inline constexpr char CLEAR_FIGURES[CLEAR_FIGURE_COUNT + 1] = "+0123456789x";
constexpr int CLEAR_SHELL_SHAPES = 3;

constexpr int EGG_COLOURS = 12;
constexpr int EGG_PATTERNS = 16;
constexpr int FRONT_PIECES = 9;
