// Every button's label fits its row of pieces in the game's own font.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_art.h"
#include "game/frontend/game_screens.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/menu_screens.h"
#include "game/play/game_state.h"
#include "game/scores/score_table.h"
#include "game/scores/score_screens.h"
#include "menu_bed.h"

namespace {

void OpenAll() {
  RegisterScreen(SCREEN_MAIN_MENU, MainMenuOpen, MainMenuFrame);
  RegisterScreen(SCREEN_OPTIONS, OptionsOpen, OptionsFrame);
  RegisterScreen(SCREEN_HELP, HelpOpen, HelpFrame);
  RegisterScreen(SCREEN_GAME_CHOICE, GameChoiceOpen, GameChoiceFrame);
  RegisterScreen(SCREEN_HIGH_SCORES, HighScoresOpen, HighScoresFrame);
  RegisterScreen(SCREEN_NAME_ENTRY, NameEntryOpen, NameEntryFrame);
}

// The widest label a slot takes on that screen: the options show their
// longest value, the name field a full 20-character name.
std::string Widest(int screen, int slot, const char* label) {
  if (screen == SCREEN_OPTIONS && slot == 1) return "Display: Window Mode";
  if (screen == SCREEN_OPTIONS && slot == 3) return "Effects: Reduced";
  if (screen == SCREEN_NAME_ENTRY && slot == 1) return "{WWWWWWWWWWWWWWWWWWWW }";
  return label;
}

}  // namespace

TEST(LabelWidths, EveryLabelFitsItsButton) {
  MenuBed bed;
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(YS_BUILD_DIR), 0);
  const bool art = LoadGameArt();
  ASSERT_EQ(chdir(here), 0);
  if (!art) GTEST_SKIP() << "the build made no game data";
  OpenAll();
  SetScoreListLength(SCORE_LIST_GAME);
  ScoresClear();
  ScoresFillDefaults(SCORE_DEFAULT_LOW, SCORE_DEFAULT_HIGH);
  const int pieceWidth = SpriteWidth(90);
  ASSERT_GT(pieceWidth, 0);
  static const int screens[] = {SCREEN_MAIN_MENU, SCREEN_OPTIONS, SCREEN_HELP, SCREEN_GAME_CHOICE,
                                SCREEN_HIGH_SCORES, SCREEN_NAME_ENTRY};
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
