// Opening a sound archive from arbitrary bytes and loading every entry into
// the slots of a real mixer (SDL's dummy audio driver).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/engine_settings.h"
#include "engine/sound/sound_archive.h"
#include "engine/sound/sound_device.h"

namespace {
std::string g_path;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Set before SoundStart so that SDL finds it when it opens the device; the last argument
  // replaces a driver already named in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SetSoundFormat(2, 16, 22050);
  if (!SoundStart()) {
    std::fprintf(stderr, "sound_archive_fuzz: the dummy audio device did not open\n");
    std::abort();
  }
  // The process id keeps fuzzers running side by side from writing over each other's file.
  g_path = "/tmp/sound_archive_fuzz." + std::to_string(getpid()) + ".var";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  SoundArchiveResetForTest();
  SoundArchiveOpen(g_path.c_str());
  const SoundArchive& archive = GameSoundArchive();
  for (uint32_t i = 0; i < archive.count; ++i) {
    // Entries beyond the last slot wrap round: entry SOUND_SLOT_COUNT goes into slot 0 again, so
    // loading over a used slot is exercised too.
    int slot = int(i % SOUND_SLOT_COUNT);
    if (SoundArchiveLoad(slot, archive.names[i]) && SoundIsLoaded(slot)) SoundPlay(slot, 0, 50);
  }
  std::remove(g_path.c_str());
  return 0;
}
