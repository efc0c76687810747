// The saved game and the undo image.
//
// One 4096-byte image of the game state serves both: it is rebuilt before
// every placement as the undo point, and written to "fruitback.dat" in the
// user folder (then sealed) when the player saves or the program closes
// during a game. A pairing value, kept in the image, in the setting
// "CValue" and in the side file "data/icons.vxp", ties an image to the
// installation that wrote it.
//
// Image layout (all multi-byte fields little-endian):
//   0 valid (1 holds a game, 0 invalidated)   1 version (7)
//   2 pairing value, u16 (SAVE_PAIRING_MARKER when invalidated)
//   4 the 81 cells, 13 bytes each, record 9 * V + U:
//       marks u16, removal s16, place in line s16, state, pattern, opacity,
//       tint, preview, age, crack
//   1057 score s32, pending score s32, ticks u32, level score s32
//   1073 queue position, next nest, removing, difficulty, game kind, level,
//        refill timer, placed in level, placed in game, placement total,
//        line credit: s16 each
//   1095 formation count, refills since placement, last shape (s8), free nests
//   1099 shape queue, 22 x s16   1143 nests 0-2: drop offset, drop speed, s16
//   1155 hand, 1278 nest 0, 1401 nest 1, 1524 nest 2: 123 bytes each:
//       nine eggs of 12 bytes for frame indices 0,3,6,1,4,7,2,5,8 (colour,
//       pattern, opacity, tint, target x, target y, drawn x, drawn y s16),
//       then anchor u, anchor v, placements, shape (s8), moving, source nest,
//       box width, box height, anchor offset x, anchor offset y (s16), present
//   1647 to 4095 not written (zero in a fresh buffer)
//
// The file is read as hostile input: the seal only detects damage, so an
// image with any field outside the range the game produces is refused.
#pragma once

#include <cstdint>

constexpr int SAVE_IMAGE_BYTES = 4096;
constexpr uint8_t SAVE_IMAGE_VERSION = 7;
constexpr int32_t SAVE_PAIRING_HIGH = 60000;                     // pairing values run 0 to this
constexpr int32_t SAVE_PAIRING_MARKER = SAVE_PAIRING_HIGH + 1;   // an invalidated image's pairing field
constexpr const char* SAVE_FILE_NAME = "fruitback.dat";          // user folder
constexpr const char* SAVE_SIDE_FILE_NAME = "data/icons.vxp";    // data folder: pairing value, u16 big-endian
constexpr const char* SAVE_PAIRING_KEY = "CValue";
// A saved game is the image, its seal and one more seal for each time the
// program closed over an ended game since the last save or game start; a
// larger file is refused unread.
constexpr int32_t SAVE_FILE_LIMIT = 64 << 10;  // bytes

// Creates the zero-filled buffer on first use; marks the header invalid.
// False when the buffer cannot be allocated.
bool ResetSaveImage();
// The current game into the image, with a new pairing value (also stored in
// "CValue" and the side file). False when the game is over or there is no
// buffer.
bool BuildSaveImage();
// True when the image in the buffer is valid, version 7 and paired with this
// installation ("CValue", and the side file when it holds a value 1 to N).
bool ValidateSaveImage();
// The image back into the game state. False, with nothing changed, when it
// does not validate or any field lies outside what the game produces.
bool ParseSaveImage();
// Builds the image, writes the settings (they hold the new pairing value)
// and replaces "fruitback.dat" with the image, sealed. When no image can be
// built (game over) the old file gets one more seal. True when the new
// image is on disk with its pairing value; otherwise false with errno
// holding the reason, the old file as it was, and no undo image.
bool SaveGameToFile();
// Replaces "fruitback.dat" with the buffer, its header marked invalid, sealed.
void InvalidateSaveFile();
// True when "fruitback.dat" is a regular file of at most SAVE_FILE_LIMIT
// bytes, sealed, whole, and its image validates and parses. Reads the file
// into the buffer.
bool HasValidSave();
// Loads "fruitback.dat" into the game state. False when there is no valid
// save (nothing changed then).
bool LoadSavedGame();

// The buffer (SAVE_IMAGE_BYTES), or null before the first reset. For tests.
uint8_t* SaveImage();
// Connects the loader, the invalidation and the undo image to the rules'
// hooks (starting a game, placing a formation). Called once at start-up.
void SaveGameInstallHooks();
