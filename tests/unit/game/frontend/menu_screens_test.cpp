/*
 * Drives the main menu, options, help and game choice screens with simulated clicks and checks
 * which screen is current and what the widget slots hold. Each test builds a MenuBed first,
 * because its constructor resets the screen manager, widgets and settings, and only then registers
 * the screens and opens one. A click runs two frames before it returns, so its effect can be
 * checked at once.
 */
#include "game/frontend/menu_screens.h"

#include <gtest/gtest.h>

#include "game/frontend/game_screens.h"
#include "game/rules/game_state.h"
#include "tests/unit/game/frontend/menu_bed.h"

namespace {

void RegisterMenus() {
  RegisterScreen(SCREEN_MAIN_MENU, MainMenuOpen, MainMenuFrame);
  RegisterScreen(SCREEN_OPTIONS, OptionsOpen, OptionsFrame);
  RegisterScreen(SCREEN_HELP, HelpOpen, HelpFrame);
  RegisterScreen(SCREEN_GAME_CHOICE, GameChoiceOpen, GameChoiceFrame);
}

}  // namespace

TEST(MainMenu, FiveButtonsDownTheMiddle) {
  MenuBed bed;
  // A leftover score, so that the zero checked at the end has to come from opening the menu.
  Game().score = 1234;
  RegisterMenus();
  ASSERT_TRUE(GoToScreen(SCREEN_MAIN_MENU, 0));
  static const char* const texts[] = {"Play Game", "Help & Tips", "High Scores", "Options", "Exit"};
  // Rows are 81 pixels apart: a 65-pixel button piece and a gap of 16, so 145, 226, 307 and on.
  static const int16_t ys[] = {145, 226, 307, 388, 469};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(texts[k]);
    const Widget* w = WidgetAt(k);
    ASSERT_TRUE(w->active);
    EXPECT_STREQ(w->text, texts[k]);
    EXPECT_EQ(w->x, 400);
    EXPECT_EQ(w->y, ys[k]);
    EXPECT_EQ(w->pieces, 7);
  }
  EXPECT_EQ(Game().score, 0);
}

TEST(MainMenu, ButtonsLeadToTheirScreens) {
  static const struct {
    const char* name;
    // A click height inside the button, not its top: 170 falls in the first row, which spans 145
    // to 210.
    int16_t y;
    int screen;
  } cases[] = {
      {"Play Game", 170, SCREEN_GAME_CHOICE},
      {"Help & Tips", 250, SCREEN_HELP},
      {"Options", 410, SCREEN_OPTIONS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bed for each case, since the click before has left the main menu.
    MenuBed bed;
    RegisterMenus();
    GoToScreen(SCREEN_MAIN_MENU, 0);
    bed.Click(400, c.y);
    EXPECT_EQ(CurrentScreenId(), c.screen);
  }
}

TEST(Options, CyclingTheThreeValues) {
  MenuBed bed;
  RegisterMenus();
  // Back returns to the screen the options were opened from, so the main menu has to be current
  // first.
  GoToScreen(SCREEN_MAIN_MENU, 0);
  GoToScreen(SCREEN_OPTIONS, 0);
  EXPECT_STREQ(WidgetAt(1)->text, "Display: Window Mode");
  EXPECT_STREQ(WidgetAt(2)->text, "Sound: Normal");
  EXPECT_STREQ(WidgetAt(3)->text, "Effects: Full");
  EXPECT_EQ(WidgetAt(0)->y, 470);
  EXPECT_EQ(WidgetAt(1)->y, 180);
  EXPECT_EQ(WidgetAt(2)->y, 256);
  EXPECT_EQ(WidgetAt(3)->y, 332);

  bed.Click(400, 200);
  EXPECT_STREQ(WidgetAt(1)->text, "Display: Fullscreen");
  EXPECT_EQ(Settings().windowMode, 2);  // applied at once
  bed.Click(400, 200);
  EXPECT_STREQ(WidgetAt(1)->text, "Display: Window Mode");
  EXPECT_EQ(Settings().windowMode, 1);

  // Five clicks go once round the values from "Normal"; the last entry proves the wrap.
  static const char* const sounds[] = {"Sound: Lower", "Sound: Quiet", "Sound: Off", "Sound: Loud", "Sound: Normal"};
  for (const char* expected : sounds) {
    bed.Click(400, 280);
    EXPECT_STREQ(WidgetAt(2)->text, expected);
  }
  bed.Click(400, 350);
  EXPECT_STREQ(WidgetAt(3)->text, "Effects: Reduced");
  EXPECT_EQ(Settings().windowMode, 1);  // the effects option changes only its label

  bed.Click(400, 490);  // Back: returns and saves
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
  // "Reduced" differs from the value the screen opened with, so finding it shows that the change
  // reached the file.
  std::string saved = ReadText(bed.user.file("config.xml"));
  EXPECT_NE(saved.find("<EffectsLevel>Reduced</EffectsLevel>"), std::string::npos) << saved;
}

TEST(Help, PagesArrowsAndTheLink) {
  MenuBed bed;
  RegisterMenus();
  GoToScreen(SCREEN_MAIN_MENU, 0);
  GoToScreen(SCREEN_HELP, 0);
  bed.Frames(1);
  EXPECT_EQ(HelpPage(), 0);
  EXPECT_EQ(WidgetAt(0)->flags, WIDGET_DISABLED);  // "<" on the first page
  EXPECT_EQ(WidgetAt(3)->flags, WIDGET_HIDDEN);
  bed.Click(60, 50);  // "<" does nothing
  EXPECT_EQ(HelpPage(), 0);
  // Pages count from 0, so three clicks on ">" lead from the first to the fourth and last.
  for (int page = 1; page <= 3; ++page) {
    bed.Click(740, 50);
    EXPECT_EQ(HelpPage(), page);
  }
  bed.Frames(1);
  EXPECT_EQ(WidgetAt(2)->flags, WIDGET_DISABLED);  // ">" on the last page
  EXPECT_EQ(WidgetAt(0)->flags, WIDGET_NORMAL);
  EXPECT_EQ(WidgetAt(3)->flags, WIDGET_HIDDEN);  // no address is set: no link at all
  SettingSet(SETTING_HELP_PAGE, "https://example.org/yolkshaper/help.php?ref=game");
  // The screen stays open here: one frame is enough for the link to appear once its address is
  // set.
  bed.Frames(1);
  EXPECT_EQ(WidgetAt(3)->flags, WIDGET_NORMAL);
  // One more ">" on the last page must leave the page at 3.
  bed.Click(740, 50);
  EXPECT_EQ(HelpPage(), 3);
  bed.Click(400, 540);  // Back
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
  GoToScreen(SCREEN_HELP, 0);
  EXPECT_EQ(HelpPage(), 0);  // every opening starts at the first page
}

TEST(Help, TheLinkReadsAsTheSiteOrElseThePage) {
  MenuBed bed;
  RegisterMenus();
  struct Case {
    const char* name;
    const char* site;
    const char* label;
  } static const cases[] = {
      {"site address", "www.example.org", "www.example.org"},
      {"no site address", "", "https://example.org/help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingSet(SETTING_WEB_SITE, c.site);
    SettingSet(SETTING_HELP_PAGE, "https://example.org/help");
    // The label is read with no frame run after this, so opening must set it. In the second round
    // help is already the current screen and has to be opened afresh.
    GoToScreen(SCREEN_HELP, 0);
    EXPECT_STREQ(WidgetAt(3)->text, c.label);
  }
}

TEST(GameChoice, RowsMoveUpWithoutASavedGame) {
  MenuBed bed;
  RegisterMenus();
  GoToScreen(SCREEN_GAME_CHOICE, 0);
  EXPECT_FALSE(WidgetAt(4)->active);  // no "Continue Saved Game"
  // Slot numbers do not follow the places on screen: slot 5 shares the top row with slot 0, in the
  // right column. The left column steps by 70 pixels: 234, 304, 374.
  static const struct {
    int slot;
    const char* text;
    int16_t x, y;
  } cases[] = {
      {0, "Easy Game", 220, 234},  {5, "Relaxed Game", 580, 234}, {1, "Medium Game", 220, 304},
      {2, "Hard Game", 220, 374},  {3, "Back", 400, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(WidgetAt(c.slot)->text, c.text);
    EXPECT_EQ(WidgetAt(c.slot)->x, c.x);
    EXPECT_EQ(WidgetAt(c.slot)->y, c.y);
  }
  bed.Click(400, 520);
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
}
