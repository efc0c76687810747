#include "game/play/save_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/screen_manager.h"
#include "engine/storage/file_table.h"
#include "engine/storage/sealed_file.h"
#include "engine/storage/settings_store.h"
#include "game/frontend/game_config.h"
#include "game/frontend/game_settings.h"
#include "game/rules/game_state.h"
#include "game/rules/moves.h"
#include "game/play/play_look.h"
#include "game/rules/play_frame.h"
#include "game/rules/play_rules.h"
#include "game/rules/random.h"
#include "game/rules/supply.h"
#include "tests/support/test_support.h"
#include "tests/unit/game/rules/play_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Plays a Medium game for a while: nests fill, formations are picked up and
// placed wherever they fit first.
void PlayMoves(int moves, uint32_t& now) {
  GameState& g = Game();
  for (int frame = 0; frame < 20000 && moves > 0 && !g.gameOver; ++frame) {
    now += 31;
    RunPlayFrame(PLAY_FRAME_PLAY, now, PlayFrameCalls());
    if (!g.hand.present) {
      for (int n = 0; n < NEST_COUNT && !g.hand.present; ++n)
        if (g.nest[n].present && g.nest[n].placements > 0) PressNest(n);
      continue;
    }
    bool placed = false;
    for (int u = 0; u < BOARD_SIZE && !placed; ++u)
      for (int v = 0; v < BOARD_SIZE && !placed; ++v)
        if (FormationFits(u, v, g.hand)) placed = PlacementStep(u, v, now);
    if (placed) --moves;
  }
}

// The fields the image carries, as one comparable text: the game's and the
// nests' drops the play screen shows.
std::string Stored(const GameState& g) {
  std::string s;
  auto add = [&](long value) { s += std::to_string(value) + ","; };
  for (const PlayCell& c : g.cells) {
    add(c.state), add(c.lineMarks), add(c.pattern), add(c.patternOpacity), add(c.patternTint);
    add(c.preview), add(c.age), add(c.crack), add(c.removal), add(c.placeInLine);
  }
  add(g.score), add(g.pendingScore), add(long(g.ticks)), add(g.levelScore), add(g.queuePosition), add(g.nextNest);
  add(g.removing), add(g.difficulty), add(g.gameKind), add(g.level), add(g.refillTimer), add(g.placedInLevel);
  add(g.placedInGame), add(g.placementTotal), add(g.lineCredit), add(g.formationCount);
  add(g.refillsSincePlacement), add(g.lastShape), add(g.freeNests);
  for (int16_t q : g.shapeQueue) add(q);
  for (int n = 0; n < NEST_COUNT; ++n) add(Look().drops.dropOffset[n]), add(Look().drops.dropSpeed[n]);
  for (const Formation* f : {&g.hand, &g.nest[0], &g.nest[1], &g.nest[2]}) {
    for (int k = 0; k < FRAME_CELLS; ++k) {
      add(f->targetX[k]), add(f->targetY[k]), add(f->drawnX[k]), add(f->drawnY[k]);
      add(f->colour[k]), add(f->pattern[k]), add(f->patternOpacity[k]), add(f->patternTint[k]);
    }
    add(f->anchorU), add(f->anchorV), add(f->boxWidth), add(f->boxHeight), add(f->anchorOffsetX);
    add(f->anchorOffsetY), add(f->placements), add(f->shape), add(f->present), add(f->moving), add(f->sourceNest);
  }
  return s;
}

class SaveGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    SettingsClear();
    GameStateResetToLoad();
    SaveGameInstallHooks();
    RandomSeed(11);
    ChooseGameKind(GAME_MEDIUM);
    StartGame(false, now);
  }
  void TearDown() override {
    GamePlayHooks() = PlayHooks{};
    SettingsClear();
  }
  std::string SaveFile() const { return folder.file("user/fruitback.dat"); }
  std::string SideFile() const { return folder.file("data/icons.vxp"); }
  // Writes the image in the buffer, with a fresh seal, as a forger would.
  void WriteForged(const Bytes& image) {
    ASSERT_TRUE(WriteSealedFile(SAVE_FILE_NAME, image.data(), int32_t(image.size())));
  }
  Bytes Image() const { return Bytes(SaveImage(), SaveImage() + SAVE_IMAGE_BYTES); }

  TempUserFolder folder{TempUserFolder::GAME_FOLDER};  // "data/icons.vxp" lands in it
  uint32_t now = 100000;
};

}  // namespace

TEST_F(SaveGame, RoundTripOfEveryField) {
  PlayMoves(12, now);
  GameState& g = Game();
  for (int frame = 0; frame < 1000 && !g.nest[0].present && !g.nest[1].present && !g.nest[2].present; ++frame) {
    now += 31;
    RunPlayFrame(PLAY_FRAME_PLAY, now, PlayFrameCalls());
  }
  ASSERT_TRUE(g.hand.present || g.nest[0].present || g.nest[1].present || g.nest[2].present);
  // Fields a short game leaves at zero get values of their own.
  g.ticks = 0xFEDCBA98u;
  g.levelScore = 1234567;
  g.pendingScore = 77;
  Look().drops.dropOffset[1] = -33;
  Look().drops.dropSpeed[2] = 5;
  g.cells[CellIndex(4, 4)].lineMarks = 0x8001;
  g.cells[CellIndex(4, 4)].placeInLine = 9;
  g.cells[CellIndex(4, 4)].removal = 599;
  g.cells[CellIndex(5, 4)].preview = PREVIEW_SHOWN;
  std::string before = Stored(g);
  g.crackCounter = 4;
  g.timerDivider = 9;
  ASSERT_TRUE(SaveGameToFile());
  EXPECT_EQ(ReadBytes(SaveFile()).size(), size_t(SAVE_IMAGE_BYTES + SEAL_BYTES));

  GameStateResetToLoad();
  LookResetToLoad();
  Game().crackCounter = 2;
  Game().timerDivider = 3;
  ASSERT_TRUE(HasValidSave());
  ASSERT_TRUE(LoadSavedGame());
  EXPECT_EQ(Stored(Game()), before);
  // The chain of play: the counters the image once left out come back too.
  EXPECT_EQ(Game().crackCounter, 4);
  EXPECT_EQ(Game().timerDivider, 9);
  EXPECT_TRUE(Game().loadedChain);
}

TEST_F(SaveGame, ImageLayout) {
  GameState& g = Game();
  PlayMoves(2, now);
  g.cells[CellIndex(2, 3)] = PlayCell{5, 0x0102, 7, 80, 11, 4, 12, 3, 321, 6};
  g.score = 0x01020304;
  g.level = 9;
  g.shapeQueue[21] = 15;
  Look().drops.dropOffset[2] = -2;
  ClearFormation(g.hand);
  g.hand.colour[FrameIndex(1, 0)] = 9;
  g.hand.targetY[FrameIndex(1, 0)] = -300;
  g.hand.present = 1;
  g.hand.shape = 3;
  g.hand.sourceNest = 2;
  g.nest[2].boxHeight = 205;
  ASSERT_TRUE(BuildSaveImage());
  const uint8_t* image = SaveImage();
  EXPECT_EQ(image[0], 1);
  EXPECT_EQ(image[1], 7);
  EXPECT_EQ(GetU16LE(image + 2), uint16_t(SettingGetInt("CValue")));
  const uint8_t* cell = image + 4 + 13 * (9 * 3 + 2);
  const uint8_t expectedCell[13] = {0x02, 0x01, 0x41, 0x01, 6, 0, 5, 7, 80, 11, 4, 12, 3};
  EXPECT_EQ(memcmp(cell, expectedCell, 13), 0);
  EXPECT_EQ(GetU32LE(image + 1057), 0x01020304u);
  EXPECT_EQ(GetU16LE(image + 1083), 9);
  EXPECT_EQ(GetU16LE(image + 1099 + 42), 15);
  EXPECT_EQ(int16_t(GetU16LE(image + 1143 + 8)), -2);
  // Frame index 3 = (1, 0) is the hand's second egg entry.
  EXPECT_EQ(image[1155 + 12], 9);
  EXPECT_EQ(int16_t(GetU16LE(image + 1155 + 12 + 6)), -300);
  EXPECT_EQ(image[1155 + 111], 3);
  EXPECT_EQ(image[1155 + 113], 2);
  EXPECT_EQ(image[1155 + 122], 1);
  EXPECT_EQ(GetU16LE(image + 1524 + 116), 205);
  // The chain of play: a game seeded by its clock, the generator as the image
  // was written (after the pairing value it drew), the counters.
  EXPECT_EQ(image[1647], 1);
  EXPECT_EQ(image[1648], 0);
  for (int i = 1649; i < 1665; ++i) EXPECT_EQ(image[i], 0) << i;
  const RandomHistory random = RandomRulesHistory();
  EXPECT_EQ(GetU16LE(image + 1665), uint16_t(random.ij));
  EXPECT_EQ(GetU16LE(image + 1667), uint16_t(random.kl));
  EXPECT_EQ(GetU32LE(image + 1669), random.draws);
  EXPECT_EQ(image[1673], uint8_t(g.crackCounter));
  EXPECT_EQ(image[1674], g.presentCount);
  EXPECT_EQ(int16_t(GetU16LE(image + 1675)), g.timerDivider);
  for (int i = 1677; i < SAVE_IMAGE_BYTES; ++i) ASSERT_EQ(image[i], 0) << i;
  // The side file holds the pairing value, most significant byte first.
  Bytes side = ReadBytes(SideFile());
  ASSERT_EQ(side.size(), 2u);
  EXPECT_EQ(side[0] << 8 | side[1], SettingGetInt("CValue"));
}

TEST_F(SaveGame, GameOverBuildsNothingAndSealsTheOldFileAgain) {
  PlayMoves(1, now);
  ASSERT_TRUE(SaveGameToFile());
  Bytes first = ReadBytes(SaveFile());
  Game().gameOver = 1;
  EXPECT_FALSE(BuildSaveImage());
  EXPECT_FALSE(SaveGameToFile());
  Bytes second = ReadBytes(SaveFile());
  ASSERT_EQ(second.size(), first.size() + SEAL_BYTES);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
  EXPECT_TRUE(CheckSealedFile(SAVE_FILE_NAME));
}

TEST_F(SaveGame, FormationInHandComesBackInHand) {
  PlayMoves(3, now);
  GameState& g = Game();
  for (int frame = 0; frame < 500 && !(g.nest[0].present && g.nest[1].present); ++frame) {
    now += 31;
    RunPlayFrame(PLAY_FRAME_PLAY, now, PlayFrameCalls());
  }
  if (!g.hand.present) PressNest(1);
  ASSERT_TRUE(g.hand.present);
  int source = g.hand.sourceNest;
  ASSERT_FALSE(g.nest[source].present);
  std::string before = Stored(g);
  ASSERT_TRUE(SaveGameToFile());
  GameStateResetToLoad();
  LookResetToLoad();
  ASSERT_TRUE(LoadSavedGame());
  EXPECT_TRUE(Game().hand.present);
  EXPECT_EQ(Game().hand.sourceNest, source);
  EXPECT_FALSE(Game().nest[source].present);
  EXPECT_EQ(Stored(Game()), before);
}

TEST_F(SaveGame, ContinuesOnlyOnce) {
  PlayMoves(4, now);
  int32_t score = Game().score;
  ASSERT_TRUE(SaveGameToFile());
  Game().score = -5;
  StartGame(true, now);
  EXPECT_EQ(Game().score, score);
  EXPECT_FALSE(HasValidSave());  // invalidated by the start
  EXPECT_TRUE(CheckSealedFile(SAVE_FILE_NAME));
  EXPECT_EQ(SaveImage()[0], 0);
  EXPECT_EQ(GetU16LE(SaveImage() + 2), SAVE_PAIRING_MARKER);
  PlayMoves(2, now);
  StartGame(true, now);  // nothing left to continue: a new game
  EXPECT_EQ(Game().score, 0);
  // Continuing and then closing in the play screen saves again.
  PlayMoves(2, now);
  ASSERT_TRUE(SaveGameToFile());
  EXPECT_TRUE(HasValidSave());
}

TEST_F(SaveGame, Pairing) {
  PlayMoves(1, now);
  ASSERT_TRUE(SaveGameToFile());
  int32_t pairing = SettingGetInt("CValue");
  ASSERT_TRUE(HasValidSave());

  struct Case {
    const char* name;
    bool clearSettings;  // "config.xml" deleted: "CValue" reads 0
    int32_t setting;     // else this "CValue" (another installation)
    Bytes side;          // side file content; empty: no side file
    bool valid;
  };
  const int32_t other = pairing == 1 ? 2 : 1;
  const Case kCases[] = {
      {"same installation", false, pairing, {uint8_t(pairing >> 8), uint8_t(pairing)}, true},
      {"no side file", false, pairing, {}, true},
      {"settings lost", true, 0, {}, pairing == 0},
      {"another installation", false, other, {}, false},
      {"side file of another pairing", false, pairing, {uint8_t(other >> 8), uint8_t(other)}, false},
      {"side file holding 0", false, pairing, {0, 0}, true},
      {"side file above the range", false, pairing, {0xFF, 0xFF}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SettingsClear();
    if (!c.clearSettings) SettingSetInt("CValue", c.setting);
    std::filesystem::remove(SideFile());
    if (!c.side.empty()) WriteBytes(SideFile(), c.side);
    EXPECT_EQ(HasValidSave(), c.valid);
    GameStateResetToLoad();
    EXPECT_EQ(LoadSavedGame(), c.valid);
    EXPECT_EQ(Game().cells[CellIndex(0, 8)].state, c.valid ? CELL_OUTSIDE : CELL_INVALID);
  }
}

TEST_F(SaveGame, MissingDamagedOrShortFilesAreNoSave) {
  EXPECT_FALSE(HasValidSave());  // the start invalidated it
  std::filesystem::remove(SaveFile());
  EXPECT_FALSE(HasValidSave());
  EXPECT_FALSE(LoadSavedGame());
  PlayMoves(1, now);
  ASSERT_TRUE(SaveGameToFile());
  Bytes file = ReadBytes(SaveFile());
  file[500] ^= 1;
  WriteBytes(SaveFile(), file);
  EXPECT_FALSE(HasValidSave());
  // A sealed image cut short never loads, whatever the buffer held before.
  ASSERT_TRUE(BuildSaveImage());
  Bytes image = Image();
  WriteForged(Bytes(image.begin(), image.begin() + 2000));
  EXPECT_FALSE(HasValidSave());
  WriteForged(image);
  EXPECT_TRUE(HasValidSave());
  Bytes version = image;
  version[1] = 6;
  WriteForged(version);
  EXPECT_FALSE(HasValidSave());
}

// Sealed but forged images: any field outside what the game produces refuses
// the whole image and changes nothing.
TEST_F(SaveGame, ForgedFieldsAreRefused) {
  PlayMoves(6, now);
  ASSERT_TRUE(BuildSaveImage());
  const Bytes good = Image();
  const int outside = 4 + 13 * (9 * 5 + 0);  // (U 0, V 5) is outside the play area
  const int inside = 4 + 13 * (9 * 4 + 4);   // (4, 4)
  const int hand = 1155, nest1 = 1401;
  struct Case {
    const char* name;
    int offset;
    std::vector<uint8_t> bytes;
  };
  const Case kCases[] = {
      {"state outside the play area", outside + 6, {1}},
      {"state beyond the last colour", inside + 6, {14}},
      {"state negative", inside + 6, {0xFF}},
      {"empty state inside", inside + 6, {0}},
      {"removal", inside + 2, {0x59, 0x02}},  // 601
      {"removal negative", inside + 2, {0xFF, 0xFF}},
      {"place in line", inside + 4, {10, 0}},
      {"pattern", inside + 7, {17}},
      {"pattern opacity", inside + 8, {101}},
      {"pattern tint", inside + 9, {13}},
      {"preview high", inside + 10, {9}},
      {"preview low", inside + 10, {0xFD}},
      {"age", inside + 11, {62}},
      {"crack", inside + 12, {7}},
      {"score negative", 1057, {0, 0, 0, 0x80}},
      {"pending score negative", 1061, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"queue position", 1073, {22, 0}},
      {"next nest", 1075, {4, 0}},
      {"next nest low", 1075, {0xFE, 0xFF}},
      {"removing", 1077, {2, 0}},
      {"difficulty", 1079, {0, 0}},
      {"game kind", 1081, {5, 0}},
      {"level high", 1083, {17, 0}},
      {"level zero", 1083, {0, 0}},
      {"refill timer", 1085, {0xFF, 0xFF}},
      {"placed in level", 1087, {0xFF, 0xFF}},
      {"placed in game", 1089, {0xFF, 0xFF}},
      {"placement total", 1091, {0xF5, 0x01}},  // 501
      {"line credit", 1093, {0xFF, 0xFF}},
      {"formation count", 1095, {5}},
      {"last shape", 1097, {16}},
      {"last shape low", 1097, {0xFE}},
      {"free nests", 1098, {4}},
      {"shape queue", 1099 + 2 * 21, {16, 0}},
      {"shape queue negative", 1099, {0xFF, 0xFF}},
      {"colour", hand + 12 * 4, {13}},
      {"egg pattern", nest1 + 1, {17}},
      {"egg opacity", nest1 + 2, {101}},
      {"egg tint", nest1 + 3, {13}},
      {"egg at an unused frame place", nest1 + 12 * 6, {1}},  // frame index 2
      {"anchor u", hand + 108, {3}},
      {"anchor v", hand + 109, {0xFF}},
      {"placements", hand + 110, {126}},
      {"shape", nest1 + 111, {16}},
      {"shape below empty", nest1 + 111, {0xFE}},
      {"present without a shape", nest1 + 111, {0xFF}},
      {"moving", nest1 + 112, {2}},
      {"source nest", hand + 113, {3}},
      {"present", nest1 + 122, {2}},
  };
  WriteForged(good);
  ASSERT_TRUE(HasValidSave());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes forged = good;
    if (c.offset == nest1 + 111 && c.bytes[0] == 0xFF) forged[nest1 + 122] = 1;
    for (size_t i = 0; i < c.bytes.size(); ++i) forged[size_t(c.offset) + i] = c.bytes[i];
    ASSERT_NE(forged, good);
    WriteForged(forged);
    GameStateResetToLoad();
    std::string before = Stored(Game());
    EXPECT_FALSE(HasValidSave());
    EXPECT_FALSE(LoadSavedGame());
    EXPECT_EQ(Stored(Game()), before);
    // The same image straight in the buffer (the undo path).
    memcpy(SaveImage(), forged.data(), forged.size());
    EXPECT_FALSE(ParseSaveImage());
    EXPECT_EQ(Stored(Game()), before);
  }
}

std::string g_atUndoPoint;  // the state when the placement took its undo image

bool RecordingBuildSaveImage() {
  g_atUndoPoint = Stored(Game());
  return BuildSaveImage();
}

TEST_F(SaveGame, UndoRestoresTheMomentBeforeThePlacement) {
  PlayMoves(3, now);
  GamePlayHooks().buildSaveImage = RecordingBuildSaveImage;
  g_atUndoPoint.clear();
  PlayMoves(1, now);
  ASSERT_FALSE(g_atUndoPoint.empty());
  ASSERT_NE(Stored(Game()), g_atUndoPoint);
  ASSERT_TRUE(ParseSaveImage());
  EXPECT_EQ(Stored(Game()), g_atUndoPoint);
  EXPECT_TRUE(Game().hand.present);
  ASSERT_TRUE(ResetSaveImage());
  EXPECT_FALSE(ParseSaveImage());  // the same image cannot be restored twice
}

// A long game's counts stop at the largest 16-bit value: a line scored at
// 32767 lines of credit and placements keeps both there, and the game still
// undoes, saves and continues.
TEST_F(SaveGame, CountsAtTheirLargestStillUndoSaveAndContinue) {
  GameState& g = Game();
  ResetBoard();
  g.lineCredit = INT16_MAX;
  g.placedInGame = INT16_MAX;
  for (int v = 0; v < 4; ++v) PutEgg(0, v);  // the row U = 0 but its last cell
  g.hand = MakeFormation(0);
  ASSERT_TRUE(PlacementStep(0, 4, now));
  ASSERT_EQ(g.linesScored, 1u);
  EXPECT_EQ(g.lineCredit, INT16_MAX);
  EXPECT_EQ(g.placedInGame, INT16_MAX);
  g.hand = MakeFormation(0);
  const std::string beforeNextMove = Stored(g);
  ASSERT_TRUE(PlacementStep(4, 4, now));  // its undo point holds both counts at 32767
  ASSERT_TRUE(ParseSaveImage());
  EXPECT_EQ(Stored(g), beforeNextMove);
  ASSERT_TRUE(SaveGameToFile());
  GameStateResetToLoad();
  ASSERT_TRUE(LoadSavedGame());
  EXPECT_EQ(Stored(g), beforeNextMove);
}

TEST_F(SaveGame, InvalidateWritesTheBufferWithAnInvalidHeader) {
  PlayMoves(1, now);
  ASSERT_TRUE(SaveGameToFile());
  Bytes saved = ReadBytes(SaveFile());
  InvalidateSaveFile();
  Bytes invalid = ReadBytes(SaveFile());
  ASSERT_EQ(invalid.size(), saved.size());
  EXPECT_TRUE(CheckSealedFile(SAVE_FILE_NAME));
  EXPECT_EQ(invalid[0], 0);
  EXPECT_EQ(invalid[1], 0);
  EXPECT_EQ(GetU16LE(&invalid[2]), SAVE_PAIRING_MARKER);
  EXPECT_TRUE(std::equal(saved.begin() + 4, saved.begin() + SAVE_IMAGE_BYTES, invalid.begin() + 4));
  EXPECT_FALSE(HasValidSave());
  EXPECT_FALSE(FileExists("fruitback.dat.tmp", FILE_USER));
}

// A crash after saving (no exit hook, no later settings save) keeps the save:
// the settings file already holds its pairing value.
TEST_F(SaveGame, SaveSurvivesACrashAfterSaving) {
  PlayMoves(2, now);
  ASSERT_TRUE(SaveGameToFile());
  EXPECT_TRUE(FileExists("config.xml", FILE_USER));
  SettingsClear();
  LoadSettings();
  EXPECT_TRUE(HasValidSave());
  EXPECT_TRUE(LoadSavedGame());
}

// The program's end saves a running game from every screen that lies over
// it, never from the menus, and always the settings, which then pair with
// the saved game.
TEST_F(SaveGame, ExitHook) {
  static const struct {
    const char* name;
    int via;      // screen passed through first, -1 none
    int current;
    bool over;
    bool saved;
  } cases[] = {
      {"main menu", -1, SCREEN_MAIN_MENU, false, false},
      {"play", -1, SCREEN_PLAY, false, true},
      {"pause", -1, SCREEN_PAUSE, false, true},
      {"game menu", -1, SCREEN_GAME_MENU, false, true},
      {"help from the game menu", SCREEN_GAME_MENU, SCREEN_HELP, false, true},
      {"options from the game menu", SCREEN_GAME_MENU, SCREEN_OPTIONS, false, true},
      {"help from the main menu", SCREEN_MAIN_MENU, SCREEN_HELP, false, false},
      {"pause over an ended game", -1, SCREEN_PAUSE, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenManagerResetForTest();
    for (int id : {SCREEN_MAIN_MENU, SCREEN_GAME_MENU, SCREEN_HELP, SCREEN_OPTIONS})
      RegisterScreen(id, [](uint8_t) { return true; }, [] {});
    InvalidateSaveFile();
    PlayMoves(2, now);
    Game().gameOver = c.over ? 1 : 0;
    if (c.via >= 0) GoToScreen(c.via, 0);
    if (c.via >= 0) GoToScreen(c.current, 0);
    SetCurrentScreen(c.current);
    GameExitHook();
    EXPECT_TRUE(FileExists("config.xml", FILE_USER));
    SettingsClear();
    LoadSettings();
    EXPECT_EQ(HasValidSave(), c.saved);
    Game().gameOver = 0;
  }
  ScreenManagerResetForTest();
}

// A damaged "config.xml" loses the setting "CValue" with it; the saved game
// still holds when its sealed image and the side file agree on the pairing,
// and only then. A "config.xml" that is simply gone proves nothing.
TEST_F(SaveGame, ADamagedSettingsFileKeepsThePairedSave) {
  PlayMoves(1, now);
  ASSERT_TRUE(SaveGameToFile());
  const int32_t pairing = SettingGetInt(SAVE_PAIRING_KEY);
  ASSERT_GE(pairing, 1);
  const int32_t other = pairing == 1 ? 2 : 1;
  const std::string config = folder.file("user/config.xml");
  const std::string settings = ReadText(config);
  const Bytes save = ReadBytes(SaveFile());
  const size_t pairingAt = settings.find("<CValue>");
  ASSERT_NE(pairingAt, std::string::npos);
  const Bytes paired = {uint8_t(pairing >> 8), uint8_t(pairing)};
  struct Case {
    const char* name;
    bool configGone;  // else cut short before "CValue"
    Bytes side;       // empty: no side file
    bool saveChanged; // one byte of the sealed file changed
    bool kept;
  };
  const Case kCases[] = {
      {"cut short, the side file and the save agree", false, paired, false, true},
      {"gone, though they agree", true, paired, false, false},
      {"cut short, no side file", false, {}, false, false},
      {"cut short, a side file of another pairing", false, {uint8_t(other >> 8), uint8_t(other)}, false, false},
      {"cut short, a side file holding 0", false, {0, 0}, false, false},
      {"cut short, a side file of one byte", false, {uint8_t(pairing)}, false, false},
      {"cut short, the save's seal broken", false, paired, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(config);
    if (!c.configGone) WriteText(config, settings.substr(0, pairingAt + 3));
    std::filesystem::remove(SideFile());
    if (!c.side.empty()) WriteBytes(SideFile(), c.side);
    Bytes file = save;
    if (c.saveChanged) file[600] ^= 1;
    WriteBytes(SaveFile(), file);
    // The next start.
    SettingsClear();
    GameSettingsResetForTest();
    LoadSettings();
    EXPECT_EQ(HasValidSave(), c.kept);
    EXPECT_EQ(SettingGetInt(SAVE_PAIRING_KEY) == pairing, c.kept);
    GameStateResetToLoad();
    EXPECT_EQ(LoadSavedGame(), c.kept);
  }
}
