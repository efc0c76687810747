// The saved game and the undo image.
//
// One 4096-byte image of the game state serves both: it is rebuilt before
// every placement as the undo point, and written to "fruitback.dat" in the
// user folder (then sealed) when the player saves or the program closes
// during a game. A pairing value, kept in the image, in the setting
// "CValue" and in the side file "data/icons.vxp", ties an image to the
// installation that wrote it.
//
// The image's layout and its checks: save_image.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/save_image.h"

constexpr const char* SAVE_FILE_NAME = "fruitback.dat";          // user folder
constexpr const char* SAVE_SIDE_FILE_NAME = "data/icons.vxp";    // data folder: pairing value, u16 big-endian
constexpr const char* SAVE_PAIRING_KEY = "CValue";
// A saved game is the image, its seal and one more seal for each time the
// program closed over an ended game since the last save or game start; a
// larger file is refused unread.
constexpr int32_t SAVE_FILE_LIMIT = 64 << 10;  // bytes
// Beside it, sealed and replaced whole like it: the saved game's replay so
// far, after the MD5 digest (16 bytes) of the image it was saved with, so a
// continued game carries on with the replay of that very game.
constexpr const char* SAVE_REPLAY_FILE_NAME = "fruitback.rpl";
constexpr size_t SAVE_REPLAY_FILE_LIMIT = 16 + (size_t(1) << 20) + 32;  // digest, the largest replay, seal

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
// and replaces "fruitback.dat" with the image, sealed, and "fruitback.rpl"
// with the game's replay so far. When no image can be built (game over) the
// old file gets one more seal. True when the new image is on disk with its
// pairing value; otherwise false with errno holding the reason, the old
// file as it was, and no undo image. The save, or the failed one, goes into
// the game's replay.
bool SaveGameToFile();
// Replaces "fruitback.dat" with the buffer, its header marked invalid,
// sealed; removes "fruitback.rpl".
void InvalidateSaveFile();
// True when "fruitback.dat" is a regular file of at most SAVE_FILE_LIMIT
// bytes, sealed, whole, and its image validates and parses. Reads the file
// into the buffer.
bool HasValidSave();
// After "config.xml" was found damaged, which may have cost the setting
// "CValue": takes the pairing value back, only when the side file holds one
// from 1 to N (its 2 bytes whole), "CValue" differs from it, and
// "fruitback.dat" is a valid save (seal, size, version, every field) paired
// with that very value. True when "CValue" was set to it. A lost "config.xml"
// (no file at all) is no reason to trust the side file: that save stays
// refused.
bool RecoverSavePairing();
// Loads "fruitback.dat" into the game state, and the replay beside it when
// it belongs to that image. False when there is no valid save (nothing
// changed then).
bool LoadSavedGame();
// The replay so far of the game LoadSavedGame loaded last; null when it had
// none. Valid until the next load.
const uint8_t* SavedGameReplay(size_t* size);

// The buffer (SAVE_IMAGE_BYTES), or null before the first reset. For tests.
uint8_t* SaveImage();
// Connects the loader, the invalidation and the undo image to the rules'
// hooks (starting a game, placing a formation), and RecoverSavePairing to
// the settings' damage hook. Called once at start-up, before the settings
// are loaded.
void SaveGameInstallHooks();
