#include "game/play/save_game.h"

#include <cerrno>

#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/sealed_file.h"
#include "engine/storage/settings_store.h"
#include "game/frontend/game_settings.h"
#include "game/play/game_state.h"

namespace {

uint8_t* g_image = nullptr;  // SAVE_IMAGE_BYTES, MEM_ZERO | MEM_KEEP, lives for the run

// The image would load: it validates and every field is in range.
bool ImageLoads() {
  if (!ValidateSaveImage()) return false;
  GameState scratch = Game();
  return SaveImageReadGame(g_image, scratch);
}

// Reads the file's image into the buffer; false when it is not there whole.
bool ReadSaveFile() {
  FileHandle handle = FileOpen(SAVE_FILE_NAME, FILE_USER);
  if (!handle) return false;
  bool whole = FileSize(handle) >= SAVE_IMAGE_BYTES + SEAL_BYTES &&
               FileRead(handle, g_image, SAVE_IMAGE_BYTES, FILE_READ_DIRECT) == SAVE_IMAGE_BYTES;
  FileClose(handle);
  return whole;
}


}  // namespace

uint8_t* SaveImage() { return g_image; }

bool ResetSaveImage() {
  if (!g_image) g_image = static_cast<uint8_t*>(MemAlloc(SAVE_IMAGE_BYTES, MEM_ZERO | MEM_KEEP));
  if (!g_image) return false;
  SaveImageWriteHeader(g_image, 0, 0, uint16_t(SAVE_PAIRING_MARKER));
  return true;
}

bool BuildSaveImage() {
  const GameState& g = Game();
  if (g.gameOver || !ResetSaveImage()) return false;
  SettingSetInt(SAVE_PAIRING_KEY, DrawPairingValue());
  const uint16_t pairing = uint16_t(SettingGetInt(SAVE_PAIRING_KEY));
  SaveImageWriteHeader(g_image, 1, SAVE_IMAGE_VERSION, pairing);
  FileHandle side = FileOpen(SAVE_SIDE_FILE_NAME, FILE_WRITE);
  if (side) {
    FileWriteU16BE(side, pairing);
    FileClose(side);
  }
  SaveImageWriteGame(g, g_image);
  return true;
}

bool ValidateSaveImage() {
  if (!g_image || !SaveImageHoldsGame(g_image)) return false;
  const int32_t pairing = SaveImagePairing(g_image);
  if (pairing != SettingGetInt(SAVE_PAIRING_KEY)) return false;
  FileHandle side = FileOpen(SAVE_SIDE_FILE_NAME, 0);
  if (side) {
    // A side file holding 0 or a value above the range does not count.
    int32_t w = FileReadU16BE(side);
    FileClose(side);
    if (w >= 1 && w <= SAVE_PAIRING_HIGH && w != pairing) return false;
  }
  return true;
}

bool ParseSaveImage() {
  return ValidateSaveImage() && SaveImageReadGame(g_image, Game());
}

bool SaveGameToFile() {
  if (!BuildSaveImage()) {
    SealFile(SAVE_FILE_NAME);  // a game over: the old file gets one more seal
    return false;
  }
  // The settings go first: they carry the new pairing value, and an image
  // on disk whose pairing the settings file does not hold would be refused
  // on the next start. So a save counts only when both were written.
  // (The file being replaced is never a save still to be continued: every
  // game start invalidates it and saving ends the game.)
  errno = 0;
  const bool paired = SaveSettings();
  const int settingsError = errno;
  const bool written = WriteSealedFile(SAVE_FILE_NAME, g_image, SAVE_IMAGE_BYTES);
  if (written && paired) return true;
  const int reason = written ? settingsError : errno;
  // The game goes on: the image that could not be kept is no undo point.
  ResetSaveImage();
  errno = reason;
  return false;
}

void InvalidateSaveFile() {
  if (!ResetSaveImage()) return;
  WriteSealedFile(SAVE_FILE_NAME, g_image, SAVE_IMAGE_BYTES);
}

bool HasValidSave() {
  const int32_t length = FileLength(SAVE_FILE_NAME, FILE_USER);
  if (length < 0 || length > SAVE_FILE_LIMIT) return false;
  if (!CheckSealedFile(SAVE_FILE_NAME) || !ResetSaveImage()) return false;
  return ReadSaveFile() && ImageLoads();
}

bool LoadSavedGame() {
  if (!HasValidSave() || !ResetSaveImage()) return false;
  return ReadSaveFile() && ParseSaveImage();
}

void SaveGameInstallHooks() {
  PlayHooks& hooks = GamePlayHooks();
  hooks.loadSavedGame = LoadSavedGame;
  hooks.invalidateSaveFile = InvalidateSaveFile;
  hooks.buildSaveImage = BuildSaveImage;
  hooks.restoreUndoImage = ParseSaveImage;
  hooks.dropUndoImage = [] { ResetSaveImage(); };
}
