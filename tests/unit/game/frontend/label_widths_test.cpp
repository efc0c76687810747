// Every button's label fits its row of pieces in the game's own font.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_art.h"
#include "game/frontend/game_screens.h"
#include "game/frontend/save_report.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/menu_screens.h"
#include "game/rules/game_state.h"
#include "game/scores/score_table.h"
#include "game/scores/daily_screen.h"
#include "game/scores/score_screens.h"
#include "tests/unit/game/frontend/menu_bed.h"
#include "tests/support/refusing_disk.h"
#include "tests/support/test_support.h"

namespace {

void OpenAll() {
  RegisterScreen(SCREEN_MAIN_MENU, MainMenuOpen, MainMenuFrame);
  RegisterScreen(SCREEN_OPTIONS, OptionsOpen, OptionsFrame);
  RegisterScreen(SCREEN_HELP, HelpOpen, HelpFrame);
  RegisterScreen(SCREEN_GAME_CHOICE, GameChoiceOpen, GameChoiceFrame);
  RegisterScreen(SCREEN_HIGH_SCORES, HighScoresOpen, HighScoresFrame);
  RegisterScreen(SCREEN_NAME_ENTRY, NameEntryOpen, NameEntryFrame);
  RegisterScreen(SCREEN_DAILY, DailyScreenOpen, DailyScreenFrame);
}

std::string Wider(std::initializer_list<const char*> labels) {
  std::string widest;
  for (const char* label : labels)
    if (MeasureText(label, 0) > MeasureText(widest.c_str(), 0)) widest = label;
  return widest;
}

// The widest label a slot takes on that screen: the options show their
// longest value, the name field a full 20-character name.
std::string Widest(int screen, int slot, const char* label) {
  if (screen == SCREEN_OPTIONS && slot == 1) return "Display: Window Mode";
  if (screen == SCREEN_OPTIONS && slot == 3) return "Effects: Reduced";
  if (screen == SCREEN_NAME_ENTRY && slot == 1) return "{WWWWWWWWWWWWWWWWWWWW }";
  // The daily choice's day: every digit at its widest.
  if (screen == SCREEN_GAME_CHOICE && slot == 6) {
    std::string widest = "Daily ";
    char digit = '0';
    for (char d = '0'; d <= '9'; ++d) {
      const char a[2] = {d, 0}, b[2] = {digit, 0};
      if (MeasureText(a, 0) > MeasureText(b, 0)) digit = d;
    }
    return widest + std::string(4, digit) + "-" + std::string(2, digit) + "-" + std::string(2, digit);
  }
  // The daily screen's buttons that change their label.
  if (screen == SCREEN_DAILY && slot == DAILY_PLAY) return Wider({"Play", "Practice", "Continue"});
  if (screen == SCREEN_DAILY && slot == DAILY_VIEW) return Wider({"Top 10", "Record"});
  return label;
}

// The game's art and font from the build's data folder; false without it.
// With withFont the font is built too, into a font table of its own (the
// display's start makes the table in the game): without one every text
// measures 0 and fits anywhere.
bool LoadBuildArt(bool withFont = false) {
  char here[4096];
  if (!getcwd(here, sizeof here) || chdir(YS_BUILD_DIR) != 0) return false;
  if (withFont) {
    FontTableFree();
    if (!FontTableCreate(3)) return false;
  }
  const bool art = LoadGameArt() && (!withFont || FontLineHeight() > 0);
  return chdir(here) == 0 && art;
}

}  // namespace

TEST(LabelWidths, EveryLabelFitsItsButton) {
  MenuBed bed;
  if (!LoadBuildArt()) GTEST_SKIP() << "the build made no game data";
  OpenAll();
  SetScoreListLength(SCORE_LIST_GAME);
  ScoresClear();
  ScoresFillDefaults(SCORE_DEFAULT_LOW, SCORE_DEFAULT_HIGH);
  const int pieceWidth = SpriteWidth(90);
  ASSERT_GT(pieceWidth, 0);
  static const int screens[] = {SCREEN_MAIN_MENU, SCREEN_OPTIONS, SCREEN_HELP, SCREEN_GAME_CHOICE,
                                SCREEN_HIGH_SCORES, SCREEN_NAME_ENTRY, SCREEN_DAILY};
  for (int screen : screens) {
    Game().score = 100000;  // name entry asks for a name
    GoToScreen(screen, 0);
    for (int slot = 0; slot < WIDGET_SLOTS; ++slot) {
      const Widget* w = WidgetAt(slot);
      if (!w->active || !w->text[0]) continue;
      const std::string label = Widest(screen, slot, w->text);
      SCOPED_TRACE(label);
      // The ends of a button are rounded: keep a piece's width of room.
      EXPECT_LE(int(MeasureText(label.c_str(), 0)) + pieceWidth, w->pieces * pieceWidth);
    }
  }
}

// Every notice of a failed save fits its box: the heading on one line, the
// text in the lines the box has room for. EISDIR comes twice: with no
// folder found in a file's place, then naming the longest such folder.
TEST(LabelWidths, EveryNoticeFitsItsBox) {
  MenuBed bed;
  if (!LoadBuildArt(true)) GTEST_SKIP() << "the build made no game data";
  TempUserFolder user;
  RefusingDiskOs disk(RefusingDiskOs::FULL);  // keeps the lines off the terminal
  OsInstall(&disk);
  for (int error : {ENOSPC, EROFS, EISDIR, 0, -EISDIR}) {
    if (error == -EISDIR) {
      ASSERT_TRUE(std::filesystem::create_directory(user.file("fruitback.dat.tmp")));
      error = EISDIR;
    }
    for (int what : {int(SAVE_FAILED_GAME), int(SAVE_FAILED_SCORES), int(SAVE_FAILED_OPTIONS),
                     int(SAVE_FAILED_DAILY), -1}) {
      if (what < 0)
        ReportStartFiles(false, error, true, EEXIST);
      else
        ReportNotSaved(SaveFailure(what), error, false);
      SCOPED_TRACE(NoticeText());
      EXPECT_LE(int(MeasureText(NoticeHeading(), 0)), NOTICE_TEXT_WIDTH);
      EXPECT_LE(DrawTextWrapped(0, 0, NOTICE_TEXT_WIDTH, NoticeText(), TEXT_MEASURE, 0, -1),
                NOTICE_TEXT_LINES * FontLineHeight());
    }
  }
  OsInstall(nullptr);
  FontTableFree();
}
