// A save that the disk refuses is told, once, on screen and in one line on
// standard error, and loses nothing: the game goes on and can be saved
// once there is room again.
#include "game/frontend/save_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/clock.h"
#include "game/frontend/game_config.h"
#include "game/frontend/game_screens.h"
#include "game/frontend/menu_screens.h"
#include "game/rules/game_state.h"
#include "game/play/save_game.h"
#include "game/rules/supply.h"
#include "game/scores/score_screens.h"
#include "game/scores/score_table.h"
#include "tests/unit/game/frontend/menu_bed.h"
#include "tests/support/refusing_disk.h"

namespace {

constexpr int16_t kOkY = 360;  // inside the notice's "OK" (y 334 to 399)

class SaveReport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.ok());
    RegisterScreen(SCREEN_MAIN_MENU, MainMenuOpen, MainMenuFrame);
    RegisterScreen(SCREEN_OPTIONS, OptionsOpen, OptionsFrame);
    RegisterScreen(SCREEN_GAME_MENU, GameMenuOpen, GameMenuFrame);
    RegisterScreen(SCREEN_HIGH_SCORES, HighScoresOpen, HighScoresFrame);
    RegisterScreen(SCREEN_NAME_ENTRY, NameEntryOpen, NameEntryFrame);
    SetScoreListLength(SCORE_LIST_GAME);
    ScoresClear();
    ScoresFillDefaults(SCORE_DEFAULT_LOW, SCORE_DEFAULT_HIGH);
    GameStateResetToLoad();
  }
  void TearDown() override {
    OsInstall(nullptr);
    ScoresClear();
    GameStateResetToLoad();
  }
  // A Medium game under the game menu.
  void OpenGameMenu() {
    ChooseGameKind(GAME_MEDIUM);
    StartGame(false, ElapsedMs());
    SetCurrentScreen(SCREEN_PLAY);
    ASSERT_TRUE(GoToScreen(SCREEN_GAME_MENU, 0));
    ASSERT_EQ(CurrentScreenId(), SCREEN_GAME_MENU);
    bed.Frames(1);
  }
  void ClickOk(int16_t centreX) {
    bed.Frames(1);  // the frame that draws the notice puts "OK" in its slot
    ASSERT_TRUE(WidgetAt(WIDGET_NOTICE_SLOT)->active);
    EXPECT_EQ(WidgetAt(WIDGET_NOTICE_SLOT)->x, centreX);
    bed.Click(centreX, kOkY);
    EXPECT_FALSE(NoticeShowing());
  }

  MenuBed bed;
  TempUserFolder game{TempUserFolder::GAME_FOLDER};  // "data/icons.vxp" lands in it
};

}  // namespace

TEST_F(SaveReport, AFailedSaveKeepsTheGameGoing) {
  static const struct {
    const char* name;
    RefusingDiskOs::Kind kind;
    const char* cause;
    const char* reason;
  } cases[] = {
      {"full disk", RefusingDiskOs::FULL, "The disk is full.", "No space left on device"},
      {"read-only folder", RefusingDiskOs::READ_ONLY, "The folder is read-only.", "Read-only file system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenGameMenu();
    RefusingDiskOs disk(c.kind);
    OsInstall(&disk);
    bed.Click(535, 211);  // "Save"
    OsInstall(nullptr);
    EXPECT_EQ(CurrentScreenId(), SCREEN_GAME_MENU);
    EXPECT_EQ(Game().gameOver, 0);
    EXPECT_STREQ(NoticeHeading(), "Game Not Saved");
    EXPECT_EQ(std::string(NoticeText()).find(c.cause), 0u) << NoticeText();
    ASSERT_EQ(disk.lines.size(), 1u);
    EXPECT_NE(disk.lines[0].find("could not save the game in " + game.file("user") + "/: " + c.reason),
              std::string::npos)
        << disk.lines[0];
    EXPECT_FALSE(HasValidSave());
    // While the notice shows, the menu's buttons do nothing.
    bed.Click(535, 483);  // "Quit", under the notice's panels no more
    EXPECT_EQ(Game().gameOver, 0);
    ClickOk(535);
    // With room again the same menu saves and ends the game.
    bed.Click(535, 211);
    EXPECT_EQ(Game().gameOver, 1);
    EXPECT_STREQ(Game().gameOverText, "Exit Game|(Game Saved)");
    EXPECT_TRUE(HasValidSave());
    InvalidateSaveFile();
  }
}

TEST_F(SaveReport, ANewHighScoreThatCannotBeWrittenIsTold) {
  Game().score = 100000;
  Game().level = 3;
  Game().gameKind = GAME_EASY;
  GoToScreen(SCREEN_NAME_ENTRY, 0);
  bed.Frames(1);
  ASSERT_TRUE(NewHighScorePending());
  for (unsigned char ch : std::string("Pip\r")) OnCharacter(ch);
  RefusingDiskOs disk(RefusingDiskOs::FULL);
  OsInstall(&disk);
  bed.Frames(5);
  OsInstall(nullptr);
  EXPECT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
  EXPECT_STREQ(NoticeHeading(), "Scores Not Saved");
  ASSERT_EQ(disk.lines.size(), 1u);
  EXPECT_NE(disk.lines[0].find("could not save the high scores"), std::string::npos);
  EXPECT_STREQ(ScoreText(0, SCORE_TEXT_NAME), "Pip");  // kept for this run
  ClickOk(400);
  EXPECT_EQ(disk.lines.size(), 1u);  // told once
}

TEST_F(SaveReport, OptionsThatCannotBeSavedAreToldWhereTheyReturn) {
  static const struct {
    const char* name;
    bool fromGameMenu;
    int16_t centreX;
  } cases[] = {{"from the main menu", false, 400}, {"from the game menu", true, 535}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fromGameMenu)
      OpenGameMenu();
    else
      GoToScreen(SCREEN_MAIN_MENU, 0);
    GoToScreen(SCREEN_OPTIONS, 0);
    RefusingDiskOs disk(RefusingDiskOs::READ_ONLY);
    OsInstall(&disk);
    bed.Click(400, 490);  // "Back"
    OsInstall(nullptr);
    EXPECT_EQ(CurrentScreenId(), c.fromGameMenu ? SCREEN_GAME_MENU : SCREEN_MAIN_MENU);
    EXPECT_STREQ(NoticeHeading(), "Options Not Saved");
    EXPECT_EQ(disk.lines.size(), 1u);
    ClickOk(c.centreX);
    // Leaving the screen closes a notice too.
    ShowNotice("Heading", "Text", 0);
    GoToScreen(SCREEN_MAIN_MENU, 0);
    EXPECT_FALSE(NoticeShowing());
  }
}

// A folder standing where one of the game's files goes (config.xml,
// scores.vhs, fruitback.dat, or the temporary file written before one of
// them) refuses the save as EISDIR in a writable folder: the notice and the
// line name that folder instead of blaming the disk or the user folder.
TEST_F(SaveReport, AFolderInPlaceOfAFileIsNamed) {
  enum Action { SAVE_GAME, LEAVE_OPTIONS, RESET_SCORES };
  static const struct {
    const char* name;
    const char* folder;  // made inside the user folder
    Action action;
    const char* heading;
    const char* advice;
  } cases[] = {
      {"the saved game", "fruitback.dat", SAVE_GAME, "Game Not Saved", "Move it away, then Save again."},
      {"the options, saved with a game", "config.xml", SAVE_GAME, "Game Not Saved", "Move it away, then Save again."},
      {"the options", "config.xml", LEAVE_OPTIONS, "Options Not Saved", "They apply until you quit."},
      {"the high scores", "scores.vhs", RESET_SCORES, "Scores Not Saved", "The table lasts until you quit."},
      {"a temporary file's place", "scores.vhs.tmp", RESET_SCORES, "Scores Not Saved", "The table lasts until you quit."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string inTheWay = game.file("user") + "/" + c.folder;
    std::filesystem::remove(inTheWay);  // the file itself, when an earlier save wrote it
    ASSERT_TRUE(std::filesystem::create_directory(inTheWay));
    RefusingDiskOs told(RefusingDiskOs::NONE);  // records the line, refuses nothing
    OsInstall(&told);
    if (c.action == SAVE_GAME) {
      OpenGameMenu();
      bed.Click(535, 211);  // "Save"
      EXPECT_EQ(Game().gameOver, 0);
    } else if (c.action == LEAVE_OPTIONS) {
      GoToScreen(SCREEN_MAIN_MENU, 0);
      GoToScreen(SCREEN_OPTIONS, 0);
      bed.Click(400, 490);  // "Back"
    } else {
      GoToScreen(SCREEN_HIGH_SCORES, 0);
      errno = 0;
      if (!ScoresReset()) ReportNotSaved(SAVE_FAILED_SCORES, errno, false);
    }
    OsInstall(nullptr);
    EXPECT_STREQ(NoticeHeading(), c.heading);
    EXPECT_EQ(std::string(NoticeText()),
              std::string(c.folder) + " is a folder. " + c.advice);
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_NE(told.lines[0].find(": " + inTheWay + " is a folder, not a file"), std::string::npos) << told.lines[0];
    ClickOk(CurrentScreenId() == SCREEN_GAME_MENU ? 535 : 400);
    std::filesystem::remove(inTheWay);
    InvalidateSaveFile();
  }
}

// The program's end can only print: one line for each file it could not write.
TEST_F(SaveReport, TheEndNamesWhatItCouldNotWrite) {
  OpenGameMenu();
  RefusingDiskOs disk(RefusingDiskOs::FULL);
  OsInstall(&disk);
  GameExitHook();
  OsInstall(nullptr);
  ASSERT_EQ(disk.lines.size(), 2u);
  EXPECT_NE(disk.lines[0].find("could not save the game"), std::string::npos);
  EXPECT_NE(disk.lines[1].find("could not save the options"), std::string::npos);
  EXPECT_FALSE(NoticeShowing());
}

TEST_F(SaveReport, TheStartSaysOnceWhenNothingCanBeKept) {
  static const struct {
    const char* name;
    bool written, fellBack;
    const char* line;  // null: no line
    bool notice;
  } cases[] = {
      {"all written", true, false, nullptr, false},
      {"nothing written", false, false, "cannot save anything in ", true},
      {"folder fell back, nothing written", false, true, "the per-user folder could not be made (File exists)", true},
      {"folder fell back, files kept there", true, true, "keeps its files in ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GoToScreen(SCREEN_MAIN_MENU, 0);
    RefusingDiskOs disk(RefusingDiskOs::FULL);
    OsInstall(&disk);
    ReportStartFiles(c.written, ENOSPC, c.fellBack, EEXIST);
    OsInstall(nullptr);
    ASSERT_EQ(disk.lines.size(), c.line ? 1u : 0u);
    if (c.line) {
      EXPECT_NE(disk.lines[0].find(c.line), std::string::npos) << disk.lines[0];
    }
    EXPECT_EQ(NoticeShowing(), c.notice);
    EXPECT_STREQ(NoticeHeading(), c.notice ? "Nothing Can Be Saved" : "");
  }
}
