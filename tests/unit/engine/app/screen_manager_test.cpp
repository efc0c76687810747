#include "engine/app/screen_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/core/engine_settings.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/sprite.h"
#include "engine/platform/window_state.h"

namespace {

constexpr uint32_t TRANSITION_SPRITE = 20;
constexpr uint32_t CURSOR_SPRITE = 5;

std::string g_log;
uint16_t g_fill = 0;                 // what the test screen paints each frame
bool g_pauseAccepts = false;
bool g_queuesEmptyOnEnter = false;

bool EnterMenu(uint8_t argument) {
  g_log += "menu(" + std::to_string(argument) + ") ";
  InputEvent key, mouse;
  PopKeyEvent(&key);
  PopMouseEvent(&mouse);
  g_queuesEmptyOnEnter = key.kind == EVENT_NONE && mouse.kind == EVENT_NONE;
  return true;
}
bool EnterGameMenu(uint8_t) {
  g_log += "gamemenu ";
  return true;
}
bool EnterHelp(uint8_t) {
  g_log += "help ";
  return true;
}
bool EnterPlay(uint8_t) {
  g_log += "play ";
  return true;
}
// Like the real pause screen: it may refuse and drop straight back to play.
bool EnterPause(uint8_t) {
  g_log += "pause ";
  if (!g_pauseAccepts) SetCurrentScreen(SCREEN_PLAY);
  return g_pauseAccepts;
}
void PaintFrame() { SpriteClear(SPRITE_SCREEN, g_fill, 0); }
// The play screen acts on a left release by switching to the menu.
void PlayFrame() {
  PaintFrame();
  InputEvent e;
  for (PopMouseEvent(&e); e.kind != EVENT_NONE; PopMouseEvent(&e)) {
    if (e.kind == EVENT_RELEASE && e.code == MOUSE_LEFT) {
      GoToScreen(SCREEN_MAIN_MENU, 7);
      return;
    }
  }
}

class ScreenSwitching : public ::testing::Test {
 protected:
  void SetUp() override {
    SpritesResetForTest();
    SettingsResetForTest();
    ScreenManagerResetForTest();
    InputResetForTest();
    ASSERT_TRUE(SpriteTableCreate(64));
    ASSERT_TRUE(SpriteCreate(SPRITE_SCREEN, 80, 60, 16));
    SetTarget(SPRITE_SCREEN);
    SetLayout(80, 60, 16, 2);
    SetUiSprite(UI_SPRITE_TRANSITION, int32_t(TRANSITION_SPRITE));
    RegisterScreen(SCREEN_MAIN_MENU, EnterMenu, PaintFrame);
    RegisterScreen(SCREEN_GAME_MENU, EnterGameMenu, PaintFrame);
    RegisterScreen(SCREEN_HELP, EnterHelp, PaintFrame);
    RegisterScreen(SCREEN_PLAY, EnterPlay, PlayFrame);
    RegisterScreen(SCREEN_PAUSE, EnterPause, PaintFrame);
    g_log.clear();
    g_fill = Colours().white;
    g_pauseAccepts = false;
    Window().windowMode = 1;
  }
  void TearDown() override {
    Window().windowMode = 1;
    SpritesResetForTest();
    ScreenManagerResetForTest();
  }
  static uint8_t Red(int x, int y) {
    uint8_t r, g, b;
    UnpackRgb(reinterpret_cast<uint16_t*>(SpritePixels(SPRITE_SCREEN))[y * 80 + x], r, g, b);
    return r;
  }
};

TEST_F(ScreenSwitching, StartFadesInFromBlackWithTheCounterSequence) {
  static const int32_t counters[] = {71, 56, 44, 35, 27, 21, 16, 12, 9, 7, 5, 3, 2, 1, 0, 0};
  EXPECT_EQ(Screens().transitionCounter, 90);
  uint8_t last = 0;
  for (size_t i = 0; i < sizeof counters / sizeof counters[0]; ++i) {
    SCOPED_TRACE(i);
    ScreenFrame();
    EXPECT_EQ(Screens().transitionCounter, counters[i]);
    uint8_t red = Red(40, 30);
    if (i == 0) {
      EXPECT_LT(red, 64);  // 10% of white over black
    }
    EXPECT_GE(red, last);             // brightening every frame
    last = red;
  }
  EXPECT_EQ(last, 0xF8);  // the last frames show the screen untouched
}

TEST_F(ScreenSwitching, ClickThatSwitchesScreensNeverReachesTheNewScreen) {
  ASSERT_TRUE(GoToScreen(SCREEN_PLAY, 0));
  OnMouseDown(MOUSE_LEFT);
  OnMouseUp(MOUSE_LEFT);
  OnMouseDown(MOUSE_LEFT);  // a second click behind the first
  OnMouseUp(MOUSE_LEFT);
  OnKeyDown(32);
  OnCharacter('x');
  ScreenFrame();
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
  EXPECT_TRUE(g_queuesEmptyOnEnter);
  InputEvent c;
  PopCharEvent(&c);  // the character ring is left alone
  EXPECT_EQ(c.code, uint32_t('x'));
  EXPECT_EQ(Screens().previousScreen, SCREEN_PLAY);
  EXPECT_EQ(Screens().previousArgument, 7);
}

TEST_F(ScreenSwitching, PauseAndGameMenuBecomeCurrentOnlyWhenTheyAccept) {
  ASSERT_TRUE(GoToScreen(SCREEN_PLAY, 0));
  EXPECT_TRUE(GoToScreen(SCREEN_PAUSE, 0));  // refuses: back to play
  EXPECT_EQ(CurrentScreenId(), SCREEN_PLAY);
  g_pauseAccepts = true;
  EXPECT_TRUE(GoToScreen(SCREEN_PAUSE, 0));
  EXPECT_EQ(CurrentScreenId(), SCREEN_PAUSE);
  // No enter function, or an id beyond the table: false, nothing switched,
  // the queues emptied all the same.
  OnMouseDown(MOUSE_LEFT);
  EXPECT_FALSE(GoToScreen(SCREEN_OPTIONS, 0));
  EXPECT_FALSE(GoToScreen(11, 0));
  EXPECT_EQ(CurrentScreenId(), SCREEN_PAUSE);
  InputEvent e;
  PopMouseEvent(&e);
  EXPECT_EQ(e.kind, EVENT_NONE);
  RegisterScreen(11, EnterHelp, PaintFrame);  // ignored
  SetCurrentScreen(11);                        // ignored
  EXPECT_EQ(CurrentScreenId(), SCREEN_PAUSE);
}

TEST_F(ScreenSwitching, HelpReturnsToTheScreenThatOpenedIt) {
  struct Case {
    const char* name;
    int opener;
    uint8_t argument;
  } static const cases[] = {{"from the main menu", SCREEN_MAIN_MENU, 3}, {"from the game menu", SCREEN_GAME_MENU, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(GoToScreen(c.opener, c.argument));
    ASSERT_TRUE(GoToScreen(SCREEN_HELP, 0));
    g_log.clear();
    ASSERT_TRUE(ReturnToPreviousScreen());
    EXPECT_EQ(CurrentScreenId(), c.opener);
    EXPECT_EQ(Screens().previousScreen, SCREEN_HELP);
  }
  EXPECT_EQ(g_log, "gamemenu ");
}

TEST_F(ScreenSwitching, TwoRequestsRestartTheFadeWithTheLaterCapture) {
  for (int i = 0; i < 20; ++i) ScreenFrame();  // the start fade is over
  g_fill = MakeColour(255, 0, 0);
  StartTransition();
  ScreenFrame();
  EXPECT_EQ(Screens().transitionCounter, 90);
  g_fill = MakeColour(0, 0, 255);
  StartTransition();
  ScreenFrame();  // captured again; nothing overlaid in a capture frame
  EXPECT_EQ(Screens().transitionCounter, 90);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(SpritePixels(TRANSITION_SPRITE))[0], MakeColour(0, 0, 255));
  g_fill = Colours().black;
  ScreenFrame();
  EXPECT_EQ(Screens().transitionCounter, 71);
  uint8_t r, g, b;
  UnpackRgb(reinterpret_cast<uint16_t*>(SpritePixels(SPRITE_SCREEN))[0], r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_GT(b, 128);  // 90% of the captured blue over the new black screen
}

TEST_F(ScreenSwitching, CursorIsDrawnTwiceInFullScreen) {
  for (int i = 0; i < 20; ++i) ScreenFrame();
  ASSERT_TRUE(SpriteCreate(CURSOR_SPRITE, 4, 4, 16));
  SpriteClear(CURSOR_SPRITE, Colours().white, 0);
  ASSERT_TRUE(SpriteCreateAlpha(CURSOR_SPRITE, 4, 4));
  Sprite* cursor = SpriteAt(CURSOR_SPRITE);
  for (int i = 0; i < 16; ++i) cursor->alpha[i] = 128;  // half opaque
  UsePointerCursor();
  EXPECT_EQ(Screens().uiSprites[UI_SPRITE_CURSOR], 5);
  g_fill = Colours().black;
  Window().pictureWidth = 80;
  Window().pictureHeight = 60;
  SetDisplayMode(80, 60, 16, 1);
  OnMouseMove(11, 11);  // drawn from (10, 10)
  ScreenFrame();
  const uint8_t once = Red(11, 11);
  Window().windowMode = 2;
  ScreenFrame();
  const uint8_t twice = Red(11, 11);
  EXPECT_GT(once, 64);
  EXPECT_GT(twice, once);
  EXPECT_EQ(Red(9, 9), 0);  // nothing outside the cursor
  // Hiding the cursor, or no cursor sprite, draws nothing.
  SetCursorVisible(false);
  ScreenFrame();
  EXPECT_EQ(Red(11, 11), 0);
}

TEST_F(ScreenSwitching, CursorStatesActOnlyOnAChange) {
  UseHoldingCursor();  // the holding cursor counts as in use at first
  EXPECT_EQ(Screens().uiSprites[UI_SPRITE_CURSOR], -1);
  UsePointerCursor();
  EXPECT_EQ(Screens().uiSprites[UI_SPRITE_CURSOR], 5);
  UseHoldingCursor();
  EXPECT_EQ(Screens().uiSprites[UI_SPRITE_CURSOR], 2);
  SetUiSprite(UI_SPRITE_CURSOR, 9);
  UseHoldingCursor();  // no change of state: slot untouched
  EXPECT_EQ(Screens().uiSprites[UI_SPRITE_CURSOR], 9);
  SetUiSprite(6, 1);   // beyond the slots: ignored
}

}  // namespace
