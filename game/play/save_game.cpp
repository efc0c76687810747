#include "game/play/save_game.h"

#include <cerrno>
#include <cstring>

#include "engine/storage/file_table.h"
#include "engine/storage/md5.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/sealed_file.h"
#include "engine/storage/settings_store.h"
#include "game/frontend/game_settings.h"
#include "game/play/frame_clock.h"
#include "game/play/play_look.h"
#include "game/play/replay_record.h"
#include "game/rules/game_state.h"
#include "game/rules/replay_format.h"

namespace {

uint8_t* g_image = nullptr;  // SAVE_IMAGE_BYTES, MEM_ZERO | MEM_KEEP, lives for the run
// The replay so far of the saved game loaded last (empty when it had none).
ReplayBuffer g_savedReplay;

// The digest that ties the replay file to the image it was saved with.
void ImageDigest(uint8_t digest[MD5_DIGEST_BYTES]) {
  Md5 md5;
  Md5Init(md5);
  Md5Update(md5, g_image, SAVE_IMAGE_BYTES);
  Md5Final(md5);
  MemCopy(digest, md5.digest, MD5_DIGEST_BYTES);
}

// "fruitback.rpl": the digest of the image just written, then the game's
// replay so far; without a replay (the game was not recorded whole) no
// such file is left. Failing to write it costs the continued game its
// replay, never the saved game.
void WriteSavedReplay() {
  size_t size = 0;
  const uint8_t* replay = RecordedSoFar(&size);
  if (!replay) {
    FileDelete(SAVE_REPLAY_FILE_NAME, FILE_USER);
    return;
  }
  const int keptErrno = errno;
  const size_t total = MD5_DIGEST_BYTES + size;
  auto* payload = static_cast<uint8_t*>(MemAlloc(uint32_t(total), 0));
  if (payload) {
    ImageDigest(payload);
    MemCopy(payload + MD5_DIGEST_BYTES, replay, uint32_t(size));
    if (!WriteSealedFile(SAVE_REPLAY_FILE_NAME, payload, int32_t(total))) FileDelete(SAVE_REPLAY_FILE_NAME, FILE_USER);
    MemFree(payload);
  }
  errno = keptErrno;
}

// The replay beside the image just loaded, when its seal holds and it
// belongs to that image.
void ReadSavedReplay() {
  ReplayBufferFree(g_savedReplay);
  const int32_t length = FileLength(SAVE_REPLAY_FILE_NAME, FILE_USER);
  if (length < int32_t(MD5_DIGEST_BYTES + SEAL_BYTES) || size_t(length) > SAVE_REPLAY_FILE_LIMIT ||
      !CheckSealedFile(SAVE_REPLAY_FILE_NAME))
    return;
  auto* file = static_cast<uint8_t*>(FileLoadWhole(SAVE_REPLAY_FILE_NAME, nullptr, FILE_USER));
  if (!file) return;
  const uint32_t payload = MemSize(file) - SEAL_BYTES;
  uint8_t digest[MD5_DIGEST_BYTES];
  ImageDigest(digest);
  if (payload >= uint32_t(MD5_DIGEST_BYTES) && std::memcmp(file, digest, MD5_DIGEST_BYTES) == 0)
    ReplayBufferAssign(g_savedReplay, file + MD5_DIGEST_BYTES, payload - MD5_DIGEST_BYTES);
  MemFree(file);
}

// The image in the buffer holds a game of version 7 paired with expected,
// and the side file, when it holds a value 1 to N, holds that one too.
bool ImagePairedWith(int32_t expected) {
  if (!g_image || !SaveImageHoldsGame(g_image)) return false;
  const int32_t pairing = SaveImagePairing(g_image);
  if (pairing != expected) return false;
  FileHandle side = FileOpen(SAVE_SIDE_FILE_NAME, 0);
  if (side) {
    // A side file holding 0 or a value above the range does not count.
    int32_t w = FileReadU16BE(side);
    FileClose(side);
    if (w >= 1 && w <= SAVE_PAIRING_HIGH && w != pairing) return false;
  }
  return true;
}

// The image would load with this pairing: it is paired so and every field
// is in range.
bool ImageLoads(int32_t pairing) {
  if (!ImagePairedWith(pairing)) return false;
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

// "fruitback.dat" is a regular file of at most SAVE_FILE_LIMIT bytes,
// sealed and whole, and its image (read into the buffer) loads with this
// pairing.
bool SaveFileLoads(int32_t pairing) {
  const int32_t length = FileLength(SAVE_FILE_NAME, FILE_USER);
  if (length < 0 || length > SAVE_FILE_LIMIT) return false;
  if (!CheckSealedFile(SAVE_FILE_NAME) || !ResetSaveImage()) return false;
  return ReadSaveFile() && ImageLoads(pairing);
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
  // The drops keep the nests as they are shown; the undo puts its own back
  // (play_look.h).
  SaveImageWriteGame(g, &Look().drops, g_image);
  return true;
}

bool ValidateSaveImage() { return ImagePairedWith(SettingGetInt(SAVE_PAIRING_KEY)); }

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
  if (written && paired) {
    PlayRecordAction({PLAY_ACTION_SAVE, 0, 0, 0});
    WriteSavedReplay();
    return true;
  }
  const int reason = written ? settingsError : errno;
  // The game goes on: the image that could not be kept is no undo point.
  ResetSaveImage();
  PlayRecordAction({PLAY_ACTION_SAVE_FAILED, 0, 0, 0});
  errno = reason;
  return false;
}

void InvalidateSaveFile() {
  if (!ResetSaveImage()) return;
  WriteSealedFile(SAVE_FILE_NAME, g_image, SAVE_IMAGE_BYTES);
  FileDelete(SAVE_REPLAY_FILE_NAME, FILE_USER);
}

bool HasValidSave() { return SaveFileLoads(SettingGetInt(SAVE_PAIRING_KEY)); }

bool RecoverSavePairing() {
  FileHandle side = FileOpen(SAVE_SIDE_FILE_NAME, 0);
  if (!side) return false;
  const int32_t w = FileSize(side) == 2 ? int32_t(FileReadU16BE(side)) : 0;
  FileClose(side);
  if (w < 1 || w > SAVE_PAIRING_HIGH || w == SettingGetInt(SAVE_PAIRING_KEY)) return false;
  if (!SaveFileLoads(w)) return false;
  SettingSetInt(SAVE_PAIRING_KEY, w);
  return true;
}

bool LoadSavedGame() {
  ReplayBufferFree(g_savedReplay);
  if (!HasValidSave() || !ResetSaveImage()) return false;
  // A continued game's nests are shown as they were saved.
  if (!ReadSaveFile() || !ValidateSaveImage() || !SaveImageReadGame(g_image, Game(), &Look().drops)) return false;
  ReadSavedReplay();
  return true;
}

const uint8_t* SavedGameReplay(size_t* size) {
  if (g_savedReplay.size == 0 || g_savedReplay.failed) return nullptr;
  *size = g_savedReplay.size;
  return g_savedReplay.data;
}

void SaveGameInstallHooks() {
  PlayHooks& hooks = GamePlayHooks();
  hooks.loadSavedGame = LoadSavedGame;
  hooks.invalidateSaveFile = InvalidateSaveFile;
  hooks.buildSaveImage = BuildSaveImage;
  hooks.restoreUndoImage = ParseSaveImage;
  hooks.dropUndoImage = [] { ResetSaveImage(); };
  SetSettingsDamageHook([] { RecoverSavePairing(); });
}
