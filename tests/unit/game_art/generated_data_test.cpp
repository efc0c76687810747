// The generated data files themselves: the sound archive's 26 WAV images
// under the names the game loads, and the same bytes from a second run of
// the generator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sound/sound_archive.h"
#include "engine/sound/wav_decode.h"
#include "game/frontend/game_sound_names.h"
#include "tests/support/test_support.h"

namespace {

TEST(GeneratedSounds, ArchiveHoldsTheGamesSounds) {
  std::vector<unsigned char> file = ReadBytes(std::string(YS_DATA_DIR) + "/sounds.var");
  ASSERT_FALSE(file.empty());
  SoundArchive archive{};
  ASSERT_TRUE(SoundArchiveRead(file.data(), uint32_t(file.size()), &archive));
  EXPECT_EQ(archive.count, uint32_t(GAME_SOUND_COUNT));
  int pcm16 = 0, pcm8 = 0, adpcmMono = 0, adpcmStereo = 0;
  for (const char* name : GAME_SOUND_NAMES) {
    SCOPED_TRACE(name);
    int index = SoundArchiveFind(archive, name);
    ASSERT_GE(index, 0);
    EXPECT_STREQ(archive.names[index], name);  // stored exactly as the game asks
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(SoundArchiveEntry(archive, index, &bytes, &size));
    WavInfo info;
    ASSERT_TRUE(WavParse(bytes, size, &info));
    EXPECT_EQ(info.sampleRate, 22050u);
    EXPECT_GT(info.dataSize, 0u);
    if (info.formatTag == 1) (info.bitsPerSample == 16 ? pcm16 : pcm8) += 1;
    if (info.formatTag == 2) (info.channels == 2 ? adpcmStereo : adpcmMono) += 1;
    // Decoded, each is a clean short effect: loud enough, never clipping,
    // starting and ending in silence.
    std::vector<uint8_t> pcm(info.pcmSize);
    ASSERT_TRUE(WavDecode(bytes, size, info, pcm.data(), uint32_t(pcm.size())));
    std::vector<int> samples;
    if (info.pcmBits == 16)
      for (size_t i = 0; i + 1 < pcm.size(); i += 2) samples.push_back(int16_t(pcm[i] | (pcm[i + 1] << 8)));
    else
      for (uint8_t b : pcm) samples.push_back((b - 128) * 256);
    ASSERT_GT(samples.size(), 100u);
    int peak = 0;
    for (int s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 32768 / 5);
    EXPECT_LT(peak, 32000);
    EXPECT_LT(std::abs(samples.front()), 1500);
    EXPECT_LT(std::abs(samples.back()), 1500);
    EXPECT_LT(info.pcmFrames, 22050u * 2);  // at most two seconds
  }
  EXPECT_GT(pcm16, 0);
  EXPECT_GT(pcm8, 0);
  EXPECT_GT(adpcmMono, 0);
  EXPECT_GT(adpcmStereo, 0);
  SoundArchiveClear(&archive);
}

TEST(GeneratedData, SecondRunGivesTheSameBytes) {
  TempFolder out;
  std::string command = std::string(YS_BUILD_DIR) + "/mkdata " + out.path();
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"graphics.vxp", "desktop.vxp", "font.vxp", "textures.vxp", "logo.vxp", "sounds.var"}) {
    SCOPED_TRACE(name);
    std::vector<unsigned char> again = ReadBytes(out.file(name));
    // Two empty buffers would compare equal below, so emptiness has to fail by itself.
    EXPECT_FALSE(again.empty());
    EXPECT_TRUE(again == ReadBytes(std::string(YS_DATA_DIR) + "/" + name));
  }
}

}  // namespace
