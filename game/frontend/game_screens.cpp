#include "game/frontend/game_screens.h"

#include <cerrno>

#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/save_report.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"
#include "game/rules/game_state.h"
#include "game/rules/play_actions.h"
#include "game/play/frame_clock.h"
#include "game/play/play_draw.h"
#include "game/play/play_screen.h"
#include "game/play/save_game.h"
#include "game/rules/play_rules.h"
#include "game/rules/supply.h"
#include "game/scores/daily_screen.h"
#include "game/scores/score_online.h"

namespace {

enum ChoiceSlot { CHOICE_EASY, CHOICE_MEDIUM, CHOICE_HARD, CHOICE_BACK, CHOICE_CONTINUE, CHOICE_RELAXED, CHOICE_DAILY };
enum MenuSlot { MENU_QUIT, MENU_CONTINUE, MENU_SAVE, MENU_OPTIONS, MENU_RESTART, MENU_HELP, MENU_ITEMS };

// The row of the two headings, in UI scale units: lower when the continue
// button takes the top row.
int16_t g_headingRow = 101;

int16_t W() { return int16_t(Screens().layoutWidth); }
int16_t H() { return int16_t(Screens().layoutHeight); }
int16_t S() { return int16_t(Screens().uiScale); }
uint16_t PanelGreen() { return MakeColour(20, 50, 20); }

// The two columns of the game kinds: 0.55 and 1.45 of half the width, as
// single-precision factors widened to double.
// The half width is an integer division on purpose.
int16_t HalfWidth() { return int16_t(W() / 2); }
// The cast cuts the fraction off: at a width of 800 the half is 400, which puts the columns at 220
// and 580.
int16_t ColumnRegular() { return int16_t(double(HalfWidth()) * double(0.55f)); }
int16_t ColumnSpecial() { return int16_t(double(HalfWidth()) * double(1.45f)); }

// Back to the running game: the play clock continues shortly after.
void ResumeGame() {
  // The open function that called this returns false, so the play screen has to be made current
  // here.
  SetCurrentScreen(SCREEN_PLAY);
  ResumePlay(PlayFrameTime());
  PlayRecordAction({PLAY_ACTION_RESUME, 0, 0, 0});
}

bool OverGame() {
  const int current = CurrentScreenId();
  return current == SCREEN_PAUSE || current == SCREEN_GAME_MENU;
}

// Kind and difficulty are stored before the play screen is asked for, so they are already in place
// when it opens. The argument 0 asks for a new game; the continue button passes 1.
void StartGameOfKind(int16_t kind, int16_t difficulty) {
  StartTransition();
  Game().gameKind = kind;
  Game().difficulty = difficulty;
  GoToScreen(SCREEN_PLAY, 0);
  PlayGameSound(SOUND_SELECT1, 0);
}

}  // namespace

// --- game choice ------------------------------------------------------------------

bool GameChoiceOpen(uint8_t) {
  // A seed for the game about to be chosen, when a score server is set: it
  // comes while the player chooses; a game chosen before it plays as ever.
  OnlineSeedFetch();
  const int16_t s = S();
  int b = 87;
  g_headingRow = 101;
  if (HasValidSave()) {
    AddButton(CHOICE_CONTINUE, int16_t(W() / 2), int16_t(87 * s), CONTINUE_SAVED_PIECES, Tr("Continue Saved Game"),
              WIDGET_NORMAL);
    b = 110;
    g_headingRow = 124;
  }
  const int16_t x1 = ColumnRegular(), x2 = ColumnSpecial();
  AddButton(CHOICE_EASY, x1, int16_t((b + 30) * s), GAME_KIND_PIECES, Tr("Easy Game"), WIDGET_NORMAL);
  AddButton(CHOICE_RELAXED, x2, int16_t((b + 30) * s), GAME_KIND_PIECES, Tr("Relaxed Game"), WIDGET_NORMAL);
  AddButton(CHOICE_MEDIUM, x1, int16_t((b + 65) * s), GAME_KIND_PIECES, Tr("Medium Game"), WIDGET_NORMAL);
  // The day's game, by the player's clock: the same formations for everyone.
  char daily[WIDGET_TEXT_CAPACITY];
  const bool dailyToday = DailyChoiceLabel(daily, sizeof daily);
  AddButton(CHOICE_DAILY, x2, int16_t((b + 65) * s), GAME_KIND_PIECES, daily,
            dailyToday ? WIDGET_NORMAL : WIDGET_DISABLED);
  AddButton(CHOICE_HARD, x1, int16_t((b + 100) * s), GAME_KIND_PIECES, Tr("Hard Game"), WIDGET_NORMAL);
  AddButton(CHOICE_BACK, int16_t(W() / 2), int16_t(H() - 50 * s), 4, Tr("Back"), WIDGET_NORMAL);
  SetBackButton(CHOICE_BACK);
  return true;
}

void GameChoiceFrame() {
  const uint16_t white = Colours().white;
  DrawMenuBackground();
  DrawPanel(17, 16, PanelGreen(), 0, 0);
  DrawLogo();
  const uint8_t flags = TEXT_CENTRE | TEXT_SHADOW;
  DrawText(int16_t(W() / 2), 140, Tr("Choose Game to Play"), flags, white, DRAW_ALPHA_DEFAULT);
  DrawText(ColumnRegular(), int16_t(g_headingRow * S()), Tr("New Regular Game"), flags, white, DRAW_ALPHA_DEFAULT);
  DrawText(ColumnSpecial(), int16_t(g_headingRow * S()), Tr("New Special Game"), flags, white, DRAW_ALPHA_DEFAULT);
  const int16_t hot = UpdateWidgets();
  InputEvent event;
  PopMouseEvent(&event);
  const int16_t chosen = ChosenWidget(hot, event);
  switch (chosen) {
    case CHOICE_EASY:
    case CHOICE_MEDIUM:
    case CHOICE_HARD:
      StartGameOfKind(int16_t(chosen + 1), int16_t(chosen + 1));
      break;
    case CHOICE_RELAXED:
      StartGameOfKind(GAME_RELAXED, 3);
      break;
    case CHOICE_DAILY:
      StartTransition();
      GoToScreen(SCREEN_DAILY, 0);
      PlayGameSound(SOUND_SELECT1, 0);
      break;
    case CHOICE_CONTINUE:
      StartTransition();
      GoToScreen(SCREEN_PLAY, 1);
      PlayGameSound(SOUND_SELECT1, 0);
      break;
    case CHOICE_BACK:
      StartTransition();
      GoToScreen(SCREEN_MAIN_MENU, 0);
      PlayGameSound(SOUND_SELECT1, 0);
      break;
    default:
      break;
  }
  UpdateGlints(10, 230);
}

// --- pause ----------------------------------------------------------------------------

bool PauseOpen(uint8_t) {
  PlayGameSound(SOUND_SELECT2, 16);
  if (OverGame()) {
    ResumeGame();
    return false;
  }
  // An ended game is not paused: it only waits for its hand-over.
  if (CurrentScreenId() != SCREEN_PLAY || Game().gameOver) return false;
  PlayRecordAction({PLAY_ACTION_PAUSE, 0, 0, 0});
  return true;
}

void PauseFrame() {
  PlayOverlayFrame([] {
    InputEvent event;
    PopMouseEvent(&event);
    if (event.kind == EVENT_RELEASE) GoToScreen(SCREEN_PAUSE, 0);
    DrawPausePanel();
  });
}

// --- game menu ------------------------------------------------------------------------

bool GameMenuOpen(uint8_t) {
  PlayGameSound(SOUND_SELECT3, 16);
  const int current = CurrentScreenId();
  // Nothing reopens a game that has ended (saved, quit or out of space): its
  // "Quit" would invalidate the save it just left.
  if (current == SCREEN_PLAY && Game().gameOver) return false;
  if (current == SCREEN_PLAY || current == SCREEN_HELP || current == SCREEN_OPTIONS) {
    static const struct {
      int slot;
      const char* text;
      int d;
    } buttons[MENU_ITEMS] = {
        {MENU_CONTINUE, TrMark("Continue"), -94}, {MENU_SAVE, TrMark("Save"), -60},
        {MENU_OPTIONS, TrMark("Options"), -26},   {MENU_HELP, TrMark("Help & Tips"), 8},
        {MENU_RESTART, TrMark("Restart"), 42},    {MENU_QUIT, TrMark("Quit"), 76},
    };
    for (const auto& b : buttons)
      AddButton(b.slot, int16_t(W() / 2 + 135), int16_t(H() / 2 + b.d * S()), 7, Tr(b.text), WIDGET_NORMAL);
    // The pad's B goes back to the game; Escape does through the game keys.
    SetBackButton(MENU_CONTINUE);
    // Back from help or options the menu was over the game all along.
    if (current == SCREEN_PLAY) PlayRecordAction({PLAY_ACTION_MENU, 0, 0, 0});
    return true;
  }
  if (OverGame()) ResumeGame();
  return false;
}

namespace {

// The game menu's panel, buttons and mouse, over the board.
void GameMenuAfterRules() {
  DrawGameMenuPanel();
  const int16_t hot = UpdateWidgets();
  InputEvent event;
  PopMouseEvent(&event);
  const int16_t chosen = ChosenWidget(hot, event);
  if ((event.kind == EVENT_RELEASE && event.code == 0) || chosen >= 0) {
    switch (chosen) {
      case MENU_QUIT:
        GoToScreen(SCREEN_GAME_MENU, 0);
        InvalidateSaveFile();
        EndGame(GAME_OVER_QUIT_TEXT, 0, PlayFrameTime());
        PlayRecordAction({PLAY_ACTION_QUIT, 0, 0, 0});
        break;
      case MENU_CONTINUE:
        GoToScreen(SCREEN_GAME_MENU, 0);
        break;
      case MENU_SAVE:
        // Only a game that is on disk ends; otherwise the menu stays, says
        // so, and the player can try again, play on or quit. The save is in
        // the game's replay from here (SaveGameToFile records it).
        errno = 0;
        if (!SaveGameToFile()) {
          ReportNotSaved(SAVE_FAILED_GAME, errno, false);
          break;
        }
        GoToScreen(SCREEN_GAME_MENU, 0);
        EndGame(GAME_OVER_SAVED_TEXT, 1, PlayFrameTime());
        break;
      case MENU_OPTIONS:
        GoToScreen(SCREEN_OPTIONS, 0);
        PlayGameSound(SOUND_SELECT2, 0);
        break;
      case MENU_RESTART:
        // A day's game starts again as that day's.
        if (Game().daily) ChooseDailyGame(Game().dailyDate);
        FillRect(0, 0, 799, 599, Colours().white, DRAW_MODE_SOLID, 50);
        StartTransition();
        GoToScreen(SCREEN_PLAY, 0);
        break;
      case MENU_HELP:
        GoToScreen(SCREEN_HELP, 0);
        break;
      default:
        break;
    }
  } else if (event.kind == EVENT_PRESS && event.code == 0 && event.x + event.y < 60) {
    GoToScreen(SCREEN_GAME_MENU, 0);
  }
}

}  // namespace

void GameMenuFrame() { PlayOverlayFrame(GameMenuAfterRules); }
