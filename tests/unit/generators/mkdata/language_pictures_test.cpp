// The pictures that carry words, drawn per language: with the English words
// they are exactly the sheets' own English pictures (so a language's sheet
// differs from them in its words only); every language of the build has
// its sheet, with its own words; a word that does not fit its place fails
// the generator, naming the language, the word, the place and the pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/display_settings.h"
#include "engine/graphics/image_file.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sheets.h"
#include "game/lang/catalog.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint32_t GRAPHICS = 20, DESKTOP = 21, LANGUAGE = 22;

// The build's data folder loaded as the game loads it (16 bits, 565).
class LanguagePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(YS_BUILD_DIR), 0);
    SpritesResetForTest();
    SetDisplayMode(800, 600, 16, 1);
    SelectSpritePixelFormat(PIXEL_FORMAT_565);
    ASSERT_TRUE(SpriteTableCreate(64));
    SetColourKey(GAME_KEY_RED, GAME_KEY_GREEN, GAME_KEY_BLUE);
    ASSERT_TRUE(LoadImage(GRAPHICS, GAME_SHEET_PATHS[SHEET_GRAPHICS], 16));
    ASSERT_TRUE(LoadImage(DESKTOP, GAME_SHEET_PATHS[SHEET_DESKTOP], 16));
  }
  void TearDown() override {
    SpritesResetForTest();
    ASSERT_EQ(chdir(cwd_), 0);
  }

  // Pixels of a w x h rectangle that differ between two loaded sheets.
  static int Differing(uint32_t a, SheetSpot at, uint32_t b, SheetSpot bt, int w, int h) {
    const uint16_t* pa = reinterpret_cast<const uint16_t*>(SpritePixels(a));
    const uint16_t* pb = reinterpret_cast<const uint16_t*>(SpritePixels(b));
    int differing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        differing += pa[(at.y + y) * SpriteWidth(a) + at.x + x] != pb[(bt.y + y) * SpriteWidth(b) + bt.x + x];
    return differing;
  }

  // For each picture of the language sheet (and last the board's patch),
  // the pixels that differ from the English sheets' own.
  static std::vector<int> DifferingFromEnglish() {
    std::vector<int> out;
    for (const SpriteGroup& g : LANGUAGE_ART_GROUPS) {
      const SpriteCut english = FindSpriteCut(g.first);
      const bool colour = HasSpot(g.colour);
      out.push_back(Differing(LANGUAGE, colour ? g.colour : g.alpha, GRAPHICS, colour ? english.colour : english.alpha,
                              g.width, g.height));
    }
    out.push_back(Differing(LANGUAGE, LANGUAGE_BOARD_PATCH_SPOT, DESKTOP,
                            {LANGUAGE_BOARD_PATCH_X, LANGUAGE_BOARD_PATCH_Y}, LANGUAGE_BOARD_PATCH_WIDTH,
                            LANGUAGE_BOARD_PATCH_HEIGHT));
    return out;
  }

  // A sheet from anywhere (the engine opens paths in small letters only).
  static bool LoadFrom(const std::string& path) {
    std::vector<unsigned char> bytes = ReadBytes(path);
    return !bytes.empty() && LoadImageBytes(LANGUAGE, bytes.data(), uint32_t(bytes.size()), "art.vxp", 16);
  }

  char cwd_[4096];
};

std::string Mkdata(const std::string& arguments, const std::string& errors) {
  return std::string(YS_BUILD_DIR) + "/mkdata --pictures " + arguments + " 2>" + errors;
}

TEST_F(LanguagePictures, TheEnglishWordsGiveTheSheetsOwnPictures) {
  TempFolder out;
  ASSERT_EQ(std::system(Mkdata("en - " + out.file("art-en.vxp"), out.file("errors")).c_str()), 0);
  ASSERT_TRUE(LoadFrom(out.file("art-en.vxp")));
  EXPECT_EQ(SpriteWidth(LANGUAGE), LANGUAGE_ART_WIDTH);
  EXPECT_EQ(SpriteHeight(LANGUAGE), LANGUAGE_ART_HEIGHT);
  const std::vector<int> differing = DifferingFromEnglish();
  for (size_t k = 0; k < differing.size(); ++k) EXPECT_EQ(differing[k], 0) << "picture " << k;
}

// The English words of each picture of the language sheet (in the order of
// LANGUAGE_ART_GROUPS, then the board's patch), as the generator marks them
// (context "picture").
std::vector<std::vector<const char*>> WordsOfThePictures() {
  std::vector<std::vector<const char*>> words;
  for (const SpriteGroup& g : LANGUAGE_ART_GROUPS) {
    switch (g.first) {
      case SPRITE_INSTRUCTIONS:
        words.push_back({"How to play", "Drag a formation of eggs from a nest onto the board.",
                         "The right mouse button or the wheel turns it.",
                         "A straight row of eggs from edge to edge is cleared for points.",
                         "Eggs that wait too long crack and block their cell for good.",
                         "Keep room: when no formation fits, the game is over.", "Click to start!", "+ points!"});
        break;
      case SPRITE_HELP_LINES: words.push_back({"+ points!"}); break;
      case SPRITE_HELP_ROTATE: words.push_back({"turn!"}); break;
      case SPRITE_OK: words.push_back({"OK"}); break;
      case SPRITE_FOOTER: words.push_back({"drag  \xb7  turn  \xb7  fill a row from edge to edge"}); break;
      default: words.push_back({}); break;  // help picture 1: no words
    }
  }
  words.push_back({"Score", "Level"});
  return words;
}

// Each language's sheet has its pictures with its own words: a picture
// differs from the English one exactly when the catalog gives one of its
// words another wording (Dutch keeps "Score" and "Level", everyone "OK").
TEST_F(LanguagePictures, EveryLanguageHasItsOwnWords) {
  std::ifstream linguas(std::string(YS_SOURCE_DIR) + "/po/LINGUAS");
  int languages = 0;
  const auto words = WordsOfThePictures();
  for (std::string code; std::getline(linguas, code);) {
    if (code.empty() || code[0] == '#') continue;
    SCOPED_TRACE(code);
    ++languages;
    std::string small = code;
    for (char& c : small) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string path = "data/art-" + small + ".vxp";
    ASSERT_TRUE(LoadImage(LANGUAGE, path.c_str(), 16)) << path;
    const std::vector<unsigned char> bytes = ReadBytes(std::string(YS_BUILD_DIR) + "/data/lang-" + code + ".mo");
    Catalog catalog;
    ASSERT_TRUE(CatalogRead(bytes.data(), bytes.size(), &catalog, nullptr, 0));
    const std::vector<int> differing = DifferingFromEnglish();
    ASSERT_EQ(differing.size(), words.size());
    for (size_t k = 0; k < words.size(); ++k) {
      bool reworded = false;
      for (const char* english : words[k]) {
        const char* translation = CatalogFind(catalog, "picture", english);
        reworded = reworded || (translation && std::string(translation) != english);
      }
      EXPECT_EQ(differing[k] > 0, reworded) << "picture " << k << ": " << differing[k] << " pixels differ";
    }
    CatalogFree(&catalog);
  }
  EXPECT_EQ(languages, 6);
}

TEST(LanguagePictureWords, AWordTooWideFailsNamingItsPlaceAndPixels) {
  TempFolder out;
  const std::string planted = std::string(YS_BUILD_DIR) + "/tests/lang/overlong.mo";
  EXPECT_NE(std::system(Mkdata("xx " + planted + " " + out.file("art.vxp"), out.file("errors")).c_str()), 0);
  std::ifstream errors(out.file("errors"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(errors, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u);  // "Punkte" fits the board
  const std::string& line = lines[0];
  EXPECT_EQ(line.rfind("mkdata: xx: \"im Uhrzeigersinn drehen!\" does not fit the help picture of a turn", 0), 0u)
      << line;
  const size_t pixels = line.rfind(": ");
  ASSERT_NE(pixels, std::string::npos);
  EXPECT_GT(std::atoi(line.c_str() + pixels + 2), 50) << line;
  EXPECT_NE(line.find(" pixels too wide"), std::string::npos) << line;
  EXPECT_NE(access(out.file("art.vxp").c_str(), F_OK), 0);  // nothing written
}

TEST(LanguagePictureWords, ACatalogThatIsNoneFailsTheGenerator) {
  TempFolder out;
  {
    std::ofstream bad(out.file("bad.mo"));
    bad << "no catalog at all";
  }
  EXPECT_NE(std::system(Mkdata("xx " + out.file("bad.mo") + " " + out.file("art.vxp"), out.file("errors")).c_str()),
            0);
  std::ifstream errors(out.file("errors"));
  std::string line;
  std::getline(errors, line);
  EXPECT_NE(line.find("is no compiled catalog"), std::string::npos) << line;
}

}  // namespace
