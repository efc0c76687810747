#include "game/frontend/menu_screens.h"

#include <cerrno>

#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/app/main_loop.h"
#include "engine/app/screen_manager.h"
#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "engine/storage/settings_store.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/game_sprites.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/save_report.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"
#include "game/rules/game_state.h"

namespace {

constexpr int HELP_PAGES = 4;
constexpr int OPTION_LABEL_CAPACITY = 64;

// Button widths in pieces of 38 pixels, wide enough for their labels.
constexpr int16_t MAIN_MENU_PIECES = 7;
constexpr int16_t OPTION_PIECES = 12;
constexpr int16_t BACK_PIECES = 4;
constexpr int16_t ARROW_PIECES = 2;

enum MainMenuSlot { MAIN_PLAY, MAIN_HELP, MAIN_SCORES, MAIN_OPTIONS, MAIN_EXIT, MAIN_ITEMS };
const char* const kMainMenuText[MAIN_ITEMS] = {TrMark("Play Game"), TrMark("Help & Tips"), TrMark("High Scores"),
                                               TrMark("Options"), TrMark("Exit")};

enum OptionsSlot { OPTIONS_BACK, OPTIONS_DISPLAY, OPTIONS_SOUND, OPTIONS_EFFECTS };
enum HelpSlot { HELP_PREVIOUS, HELP_BACK, HELP_NEXT, HELP_LINK };

int16_t g_helpPage = 0;
// A page turned by Left or Right this frame: -1 back, 1 on, 0 none.
int g_helpTurn = 0;

// Left and Right turn the help's pages, as "<" and ">" do, wherever the
// focus is.
bool TakeHelpArrows(NavCommand command) {
  if (command == NAV_LEFT) g_helpTurn = -1;
  else if (command == NAV_RIGHT) g_helpTurn = 1;
  else return false;
  return true;
}

int16_t W() { return int16_t(Screens().layoutWidth); }
int16_t H() { return int16_t(Screens().layoutHeight); }
int16_t S() { return int16_t(Screens().uiScale); }

uint16_t PanelGreen() { return MakeColour(20, 40, 20); }

// The button this frame chose: hot, when its one mouse event is a release
// of the left button, or the one the keys or a pad pressed.
int16_t Chosen(int16_t hot) {
  InputEvent event;
  PopMouseEvent(&event);
  return ChosenWidget(hot, event);
}

bool HasAddress(const char* key) {
  const char* value = SettingGet(key);
  return value && value[0];
}

void DrawHelpText(int16_t x, int16_t y, int16_t width, const char* text) {
  DrawTextWrapped(x, y, width, text, TEXT_CENTRE | TEXT_SHADOW, Colours().white, DRAW_ALPHA_DEFAULT);
}

}  // namespace

// --- main menu -----------------------------------------------------------------

bool MainMenuOpen(uint8_t) {
  const int spacing = 408 / MAIN_ITEMS;
  const int top = H() / 2 - spacing / 2 - 115;
  for (int k = 0; k < MAIN_ITEMS; ++k)
    AddButton(k, int16_t(W() / 2), int16_t(top + k * spacing), MAIN_MENU_PIECES, Tr(kMainMenuText[k]), WIDGET_NORMAL);
  Game().score = 0;
  return true;
}

void MainMenuFrame() {
  DrawMenuBackground();
  DrawLogo();
  const StandardColours& c = Colours();
  DrawSprite(SPRITE_FOOTER, int16_t(W() / 2 - SpriteWidth(SPRITE_FOOTER) / 2), int16_t(H() - 26),
             DRAW_ALPHA | DRAW_FILL, c.white, 80);
  const int16_t h = int16_t(SpriteHeight(SPRITE_VERSION_V));
  DrawVersion(int16_t(W() - h - 40), int16_t(H() - h - 8));
  const int16_t hot = UpdateWidgets();
  switch (Chosen(hot)) {
    case MAIN_PLAY:
      StartTransition();
      GoToScreen(SCREEN_GAME_CHOICE, 0);
      PlayGameSound(SOUND_SELECT1, 0);
      break;
    case MAIN_HELP:
      StartTransition();
      GoToScreen(SCREEN_HELP, 0);
      break;
    case MAIN_SCORES:
      StartTransition();
      GoToScreen(SCREEN_HIGH_SCORES, 0);
      PlayGameSound(SOUND_SELECT1, 0);
      break;
    case MAIN_OPTIONS:
      StartTransition();
      GoToScreen(SCREEN_OPTIONS, 0);
      PlayGameSound(SOUND_SELECT1, 0);
      break;
    case MAIN_EXIT:
      StartTransition();
      RequestClose();
      break;
    default:
      break;
  }
  UpdateGlints(10, 230);
}

// --- options ---------------------------------------------------------------------

namespace {

// The three option labels on buttons 1 to 3.
void FormatOptionLabels() {
  static const char* const formats[OPTION_COUNT] = {"Display: %s", "Sound: %s", "Effects: %s"};
  for (int option = 0; option < OPTION_COUNT; ++option) {
    char text[OPTION_LABEL_CAPACITY];
    TextFormat(text, sizeof text, formats[option], OptionCurrentText(option));
    SetWidgetText(OPTIONS_DISPLAY + option, text);
  }
}

}  // namespace

void RefreshOptionLabels() {
  FormatOptionLabels();
  PlayGameSound(SOUND_SELECT1, 0);
}

void ApplyScreenMode() {
  const int32_t mode = OptionIndex(OPTION_SCREEN_MODE);
  if (mode == 1)
    SetDisplayMode(800, 600, 16, 2);
  else if (mode == 0)
    SetDisplayMode(800, 600, 16, 1);
}

bool OptionsOpen(uint8_t) {
  const int16_t s = S();
  AddButton(OPTIONS_BACK, int16_t(W() / 2), int16_t(H() - 65 * s), BACK_PIECES, "Back", WIDGET_NORMAL);
  AddButton(OPTIONS_DISPLAY, int16_t(W() / 2), int16_t(90 * s), OPTION_PIECES, "", WIDGET_NORMAL);
  AddButton(OPTIONS_SOUND, int16_t(W() / 2), int16_t(128 * s), OPTION_PIECES, "", WIDGET_NORMAL);
  AddButton(OPTIONS_EFFECTS, int16_t(W() / 2), int16_t(166 * s), OPTION_PIECES, "", WIDGET_NORMAL);
  FormatOptionLabels();
  SetBackButton(OPTIONS_BACK);
  return true;
}

void OptionsFrame() {
  DrawMenuBackground();
  DrawPanel(17, 17, PanelGreen(), 0, 0);
  DrawLogo();
  DrawText(int16_t(W() / 2), int16_t(70 * S()), "Yolkshaper Options", TEXT_CENTRE | TEXT_SHADOW, Colours().white,
           DRAW_ALPHA_DEFAULT);
  const int16_t hot = UpdateWidgets();
  switch (Chosen(hot)) {
    case OPTIONS_BACK:
      StartTransition();
      PlayGameSound(SOUND_SELECT2, 0);
      ReturnToPreviousScreen();
      errno = 0;
      if (!SaveSettings()) ReportNotSaved(SAVE_FAILED_OPTIONS, errno, false);
      break;
    case OPTIONS_DISPLAY:
      CycleOption(OPTION_SCREEN_MODE);
      RefreshOptionLabels();
      ApplyScreenMode();
      break;
    case OPTIONS_SOUND:
      CycleOption(OPTION_SOUND_VOLUME);
      RefreshOptionLabels();
      break;
    case OPTIONS_EFFECTS:
      CycleOption(OPTION_EFFECTS_LEVEL);
      RefreshOptionLabels();
      ApplyScreenMode();
      break;
    default:
      break;
  }
  UpdateGlints(10, 230);
}

// --- help ------------------------------------------------------------------------

int HelpPage() { return g_helpPage; }

bool HelpOpen(uint8_t) {
  const int16_t s = S();
  g_helpPage = 0;
  AddButton(HELP_PREVIOUS, int16_t(30 * s), int16_t(20 * s), ARROW_PIECES, "<", WIDGET_NORMAL);
  AddButton(HELP_NEXT, int16_t(W() - 30 * s), int16_t(20 * s), ARROW_PIECES, ">", WIDGET_NORMAL);
  AddButton(HELP_BACK, int16_t(W() / 2), int16_t(H() - 40 * s), BACK_PIECES, "Back", WIDGET_NORMAL);
  // The link reads as the web site's address, or as the page it opens when
  // only that is set.
  const char* label = HasAddress(SETTING_WEB_SITE) ? SettingGet(SETTING_WEB_SITE) : SettingGet(SETTING_HELP_PAGE);
  AddButton(HELP_LINK, int16_t(W() / 2), int16_t(H() - 160 * s), OPTION_PIECES, label ? label : "", WIDGET_NORMAL);
  SetWidgetFlags(HELP_LINK, WIDGET_HIDDEN);
  SetWidgetFlags(HELP_PREVIOUS, WIDGET_DISABLED);
  SetBackButton(HELP_BACK);
  FocusPlaces places;
  places.take = TakeHelpArrows;
  SetFocusPlaces(places);
  g_helpTurn = 0;
  PlayGameSound(SOUND_PAGE_TURN, 0);
  return true;
}

void HelpFrame() {
  const int16_t s = S();
  const uint16_t white = Colours().white;
  DrawMenuBackground();
  char title[32];
  TextFormat(title, sizeof title, "Instructions (%d/%d)", g_helpPage + 1, HELP_PAGES);
  DrawText(int16_t(W() / 2), int16_t(25 * s), title, TEXT_CENTRE | TEXT_SHADOW, white, DRAW_ALPHA_DEFAULT);
  // The link shows on the last page only, and only when it leads somewhere.
  const bool link = g_helpPage == HELP_PAGES - 1 && HasAddress(SETTING_HELP_PAGE);
  SetWidgetFlags(HELP_LINK, link ? WIDGET_NORMAL : WIDGET_HIDDEN);
  DrawPanel(23, 12, PanelGreen(), 0, 0);
  switch (g_helpPage) {
    case 0:
      DrawHelpText(50, int16_t(85 * s), 510, "Move the egg formations from the nests into the play area.");
      DrawHelpText(50, int16_t(150 * s), 510,
                   "You can rotate the eggs using the right mouse button. This will help you to fit them in a "
                   "tight spot.");
      DrawSprite(SPRITE_HELP_PLACE, int16_t(W() / 2 + 190), int16_t(75 * s), DRAW_OPAQUE, white, DRAW_ALPHA_DEFAULT);
      DrawSprite(SPRITE_HELP_ROTATE, int16_t(W() / 2 + 190), int16_t(75 * s + 120), DRAW_OPAQUE, white,
                 DRAW_ALPHA_DEFAULT);
      break;
    case 1:
      DrawHelpText(50, int16_t(75 * s), 510,
                   "Try to form full straight lines from one side of the play area to the other.");
      DrawHelpText(50, 300, 510,
                   "When you create a full line, the eggs are removed leaving you with valuable space!");
      DrawSprite(SPRITE_HELP_LINES, int16_t(W() / 2 + 190), int16_t(95 * s), DRAW_OPAQUE, white, DRAW_ALPHA_DEFAULT);
      break;
    case 2:
      DrawHelpText(100, int16_t(75 * s), int16_t(W() - 200), "As the levels progress, the eggs become more colorful.");
      DrawHelpText(100, 300, int16_t(W() - 200),
                   "The egg formations get bigger, and more difficult to manage. Use your shape fitting skills to "
                   "avoid running out of space!");
      DrawSprite(SPRITE_HELP_LEVELS, int16_t(W() / 2 - 170), int16_t(120 * s), 0, white, DRAW_ALPHA_DEFAULT);
      break;
    default:
      DrawHelpText(100, int16_t(80 * s), int16_t(W() - 200), "Visit the website for full Instructions, Hints, and Tips!");
      break;
  }
  UpdateGlints(0, 128);
  const int16_t hot = UpdateWidgets();
  int16_t chosen = Chosen(hot);
  if (g_helpTurn != 0) chosen = g_helpTurn < 0 ? HELP_PREVIOUS : HELP_NEXT;
  g_helpTurn = 0;
  switch (chosen) {
    case HELP_PREVIOUS:
      if (g_helpPage < 1) break;
      PlayGameSound(SOUND_PAGE_TURN, 0);
      StartTransition();
      --g_helpPage;
      if (g_helpPage == 0) SetWidgetFlags(HELP_PREVIOUS, WIDGET_DISABLED);
      SetWidgetFlags(HELP_NEXT, WIDGET_NORMAL);
      break;
    case HELP_BACK:
      StartTransition();
      PlayGameSound(SOUND_SELECT2, 0);
      ReturnToPreviousScreen();
      break;
    case HELP_NEXT:
      if (g_helpPage > 2) break;
      StartTransition();
      ++g_helpPage;
      if (g_helpPage == HELP_PAGES - 1) SetWidgetFlags(HELP_NEXT, WIDGET_DISABLED);
      SetWidgetFlags(HELP_PREVIOUS, WIDGET_NORMAL);
      PlayGameSound(SOUND_PAGE_TURN, 0);
      break;
    case HELP_LINK:
      if (HasAddress(SETTING_HELP_PAGE)) OpenWebPage(SettingGet(SETTING_HELP_PAGE));
      break;
    default:
      break;
  }
}
