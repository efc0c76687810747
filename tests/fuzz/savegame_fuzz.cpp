// "fruitback.dat" with a correct seal over an arbitrary image, paired with
// this installation: HasValidSave, LoadSavedGame, then the rules play on
// with whatever loaded. A forged field must never reach an index.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/storage/file_table.h"
#include "tests/fuzz/fuzz_user_folder.h"
#include "engine/storage/sealed_file.h"
#include "engine/storage/settings_store.h"
#include "game/rules/game_state.h"
#include "game/rules/moves.h"
#include "game/rules/play_frame.h"
#include "game/rules/play_rules.h"
#include "game/rules/random.h"
#include "game/play/save_game.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

// A few frames of play on the loaded state, touching every formation record.
void PlayOn() {
  GameState& g = Game();
  uint32_t now = 10000;
  RecountAll();
  for (int frame = 0; frame < 8; ++frame) {
    now += 31;
    RunPlayFrame(PLAY_FRAME_PLAY, now, PlayFrameCalls());
    if (!g.hand.present) {
      PressNest(frame % NEST_COUNT);
      continue;
    }
    TurnHand(1);
    GridPos target = FindTargetCell(477 + 30, 112 + 35, g.hand);
    if (target.u >= 0) PlacementStep(target.u, target.v, now);
    for (int u = 0; u < BOARD_SIZE; ++u)
      for (int v = 0; v < BOARD_SIZE; ++v)
        if (FormationFits(u, v, g.hand)) {
          PlacementStep(u, v, now);
          u = v = BOARD_SIZE;
        }
  }
  CheckOutOfSpace(now);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzUseScratchUserFolder("savegame-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 3 * SAVE_IMAGE_BYTES) return 0;
  GameStateResetToLoad();
  RandomSeed(1);
  SettingsClear();
  // Paired with this installation, so the fields themselves are what is tested.
  if (size >= 4) SettingSetInt(SAVE_PAIRING_KEY, data[2] | data[3] << 8);
  if (!WriteSealedFile(SAVE_FILE_NAME, data, int32_t(size))) return 0;
  bool valid = HasValidSave();
  bool loaded = LoadSavedGame();
  Require(valid == loaded);
  if (loaded) PlayOn();
  return 0;
}
