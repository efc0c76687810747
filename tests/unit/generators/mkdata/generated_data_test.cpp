// The generated data files themselves, against the game's tables: every
// sprite's rectangles inside its sheet and holding art, the sound archive's
// 26 WAV images under the names the game loads, and the same bytes from a
// second run of the generator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/display_settings.h"
#include "engine/graphics/image_file.h"
#include "engine/graphics/sprite.h"
#include "engine/sound/sound_archive.h"
#include "engine/sound/wav_decode.h"
#include "game/frontend/game_sheets.h"
#include "game/frontend/game_sound_names.h"
#include "tests/support/test_support.h"

namespace {

// Every file the generator writes, as the game names them.
std::vector<std::string> GeneratedFiles() {
  std::vector<std::string> paths(GAME_SHEET_PATHS, GAME_SHEET_PATHS + GAME_SHEET_COUNT);
  paths.push_back(GAME_SOUND_ARCHIVE);
  return paths;
}

// Pixels of (x, y, w, h) on a loaded 16-bit sheet that differ from value.
int PixelsOtherThan(uint32_t sheet, SheetSpot at, int w, int h, uint16_t value) {
  const uint16_t* px = reinterpret_cast<const uint16_t*>(SpritePixels(sheet));
  const int pitch = SpriteWidth(sheet);
  int other = 0;
  for (int y = at.y; y < at.y + h; ++y)
    for (int x = at.x; x < at.x + w; ++x) other += px[y * pitch + x] != value;
  return other;
}

TEST(GeneratedSheets, EveryTableRectangleHoldsArtInsideItsSheet) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(YS_BUILD_DIR), 0);
  SpritesResetForTest();
  SetDisplayMode(800, 600, 16, 1);
  SelectSpritePixelFormat(PIXEL_FORMAT_565);
  ASSERT_TRUE(SpriteTableCreate(1200));
  SetColourKey(GAME_KEY_RED, GAME_KEY_GREEN, GAME_KEY_BLUE);
  constexpr uint32_t FIRST_SHEET = 20;  // sheet s in sprite 20 + s
  for (int sheet = 0; sheet < GAME_SHEET_COUNT; ++sheet)
    ASSERT_TRUE(LoadImage(FIRST_SHEET + uint32_t(sheet), GAME_SHEET_PATHS[sheet], 16)) << GAME_SHEET_PATHS[sheet];
  const uint16_t key = ColourKey(), black = MakeColour(0, 0, 0);
  // Each group's colour pictures hold more than key, its alpha planes more
  // than black (single sprites may be empty: the border's middle, a
  // sparkle's last frame).
  for (const SpriteGroup& g : GAME_SPRITE_GROUPS) {
    SCOPED_TRACE(g.first);
    const uint32_t sheet = FIRST_SHEET + g.sheet;
    EXPECT_TRUE(HasSpot(g.colour) || HasSpot(g.alpha));
    int colourArt = 0, alphaArt = 0;
    for (int i = 0; i < g.count; ++i) {
      const SpriteCut c = SpriteCutOf(g, i);
      SCOPED_TRACE(c.id);
      for (bool colour : {true, false}) {
        const SheetSpot at = colour ? c.colour : c.alpha;
        if (!HasSpot(at)) continue;
        ASSERT_LE(at.x + c.width, SpriteWidth(sheet)) << GAME_SHEET_PATHS[c.sheet];
        ASSERT_LE(at.y + c.height, SpriteHeight(sheet)) << GAME_SHEET_PATHS[c.sheet];
        (colour ? colourArt : alphaArt) += PixelsOtherThan(sheet, at, c.width, c.height, colour ? key : black);
      }
    }
    EXPECT_EQ(colourArt > 0, HasSpot(g.colour));
    EXPECT_EQ(alphaArt > 0, HasSpot(g.alpha));
  }
  // The font's cells, laid out as the font builder walks them.
  const uint32_t font = FIRST_SHEET + SHEET_FONT;
  int x = GAME_FONT_LEFT, y = GAME_FONT_TOP, row = 0, inRow = 0;
  for (int i = 0; i < GAME_FONT_GLYPHS; ++i) {
    SCOPED_TRACE(GameFontCharacter(i));
    ASSERT_LE(x + GAME_FONT_WIDTHS[i], SpriteWidth(font));
    ASSERT_LE(y + GAME_FONT_CELL_HEIGHT, SpriteHeight(font));
    EXPECT_GT(PixelsOtherThan(font, {int16_t(x), int16_t(y)}, GAME_FONT_WIDTHS[i], GAME_FONT_CELL_HEIGHT, black), 2);
    if (++inRow < GAME_FONT_PER_ROW[row]) {
      x += GAME_FONT_WIDTHS[i];
    } else {
      x = GAME_FONT_LEFT;
      y += GAME_FONT_CELL_HEIGHT + 1;
      ++row;
      inRow = 0;
    }
  }
  EXPECT_EQ(GAME_FONT_WIDTHS[GAME_FONT_GLYPHS], 0);
  SpritesResetForTest();
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(GeneratedSounds, ArchiveHoldsTheGamesSounds) {
  std::vector<unsigned char> file = ReadBytes(std::string(YS_BUILD_DIR) + "/" + GAME_SOUND_ARCHIVE);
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
  for (const std::string& path : GeneratedFiles()) {
    SCOPED_TRACE(path);
    const std::string name = path.substr(path.rfind('/') + 1);
    std::vector<unsigned char> again = ReadBytes(out.file(name));
    EXPECT_FALSE(again.empty());
    EXPECT_TRUE(again == ReadBytes(std::string(YS_BUILD_DIR) + "/" + path));
  }
}

}  // namespace
