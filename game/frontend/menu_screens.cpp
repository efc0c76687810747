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
#include "game/frontend/game_art.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/game_sprites.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/save_report.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"
#include "game/rules/game_state.h"

namespace {

constexpr int OPTION_LABEL_CAPACITY = WIDGET_TEXT_CAPACITY;
constexpr size_t HELP_TITLE_CAPACITY = 64;

// Button widths in pieces of 38 pixels, wide enough for their labels.
constexpr int16_t MAIN_MENU_PIECES = 7;
constexpr int16_t OPTION_PIECES = 12;
// The language button: wide enough for "Language: " and the longest
// language name (Brazilian Portuguese, by its own name),
// within the options' panel.
constexpr int16_t LANGUAGE_PIECES = 14;
constexpr int16_t BACK_PIECES = 4;
constexpr int16_t ARROW_PIECES = 2;
// The language button's row, in UI scale units: below the other options,
// clear of "Back".
constexpr int16_t OPTIONS_LANGUAGE_ROW = 200;

enum MainMenuSlot { MAIN_PLAY, MAIN_HELP, MAIN_SCORES, MAIN_OPTIONS, MAIN_EXIT, MAIN_ITEMS };
const char* const kMainMenuText[MAIN_ITEMS] = {TrMark("Play Game"), TrMark("Help & Tips"), TrMark("High Scores"),
                                               TrMark("Options"), TrMark("Exit")};

enum OptionsSlot { OPTIONS_BACK, OPTIONS_DISPLAY, OPTIONS_SOUND, OPTIONS_EFFECTS, OPTIONS_LANGUAGE };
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
  // Takes one mouse event per call, after UpdateWidgets has noted any key or pad choice.
  // ChosenWidget clears that choice each time, and a left release wins over it even when nothing
  // is hot and the result is -1.
  InputEvent event;
  PopMouseEvent(&event);
  return ChosenWidget(hot, event);
}

// A missing key and an empty value both count as no address; the null test has to come first.
bool HasAddress(const char* key) {
  const char* value = SettingGet(key);
  return value && value[0];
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
  // The version's six characters advance 32 pixels (6 each, 4 for a dot), which fits in the h + 40
  // left at the right edge.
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
  // Comes last because new glints start on pixels of brightness 230 or more, read back from the
  // picture drawn so far.
  UpdateGlints(10, 230);
}

// --- options ---------------------------------------------------------------------

namespace {

// The choices of the language button, in the order it steps through them:
// the system's language, then every language of the game, English first.
constexpr int LANGUAGE_CHOICES = LANGUAGE_COUNT + 1;

const char* LanguageChoiceCode(int k) { return k == 0 ? LANGUAGE_SYSTEM : LanguageAt(k - 1).code; }

int LanguageChoiceNow() {
  const int index = LanguageIndex(LanguageChoice());
  return index < 0 ? 0 : index + 1;
}

// The option labels on buttons 1 to 4, and the back button's, in the
// language in use (which the language button may just have changed).
void FormatOptionLabels() {
  // TRANSLATORS: the options screen's buttons; %s is the option's value.
  static const char* const formats[OPTION_COUNT] = {TrMark("Display: %s"), TrMark("Sound: %s"),
                                                    TrMark("Effects: %s")};
  char text[OPTION_LABEL_CAPACITY];
  for (int option = 0; option < OPTION_COUNT; ++option) {
    TextFormat(text, sizeof text, Tr(formats[option]), TrIn(OptionContext(option), OptionCurrentText(option)));
    SetWidgetText(OPTIONS_DISPLAY + option, text);
  }
  // The languages go by their own names, whatever the language in use.
  const int choice = LanguageChoiceNow();
  // TRANSLATORS: the language option's value that follows the system's language.
  const char* value = choice == 0 ? TrIn("language", "System") : LanguageAt(choice - 1).name;
  // TRANSLATORS: the options screen's button; %s is "System" or a language's own name ("Deutsch").
  TextFormat(text, sizeof text, Tr("Language: %s"), value);
  SetWidgetText(OPTIONS_LANGUAGE, text);
  SetWidgetText(OPTIONS_BACK, Tr("Back"));
}

// The next language on the button: the game speaks it from now on, its
// pictures included, and it is saved with the other settings.
void CycleLanguage() {
  LanguageChoose(LanguageChoiceCode((LanguageChoiceNow() + 1) % LANGUAGE_CHOICES));
  UseLanguageArt(LanguageCurrent());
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
  AddButton(OPTIONS_BACK, int16_t(W() / 2), int16_t(H() - 65 * s), BACK_PIECES, Tr("Back"), WIDGET_NORMAL);
  AddButton(OPTIONS_DISPLAY, int16_t(W() / 2), int16_t(90 * s), OPTION_PIECES, "", WIDGET_NORMAL);
  AddButton(OPTIONS_SOUND, int16_t(W() / 2), int16_t(128 * s), OPTION_PIECES, "", WIDGET_NORMAL);
  AddButton(OPTIONS_EFFECTS, int16_t(W() / 2), int16_t(166 * s), OPTION_PIECES, "", WIDGET_NORMAL);
  AddButton(OPTIONS_LANGUAGE, int16_t(W() / 2), int16_t(OPTIONS_LANGUAGE_ROW * s), LANGUAGE_PIECES, "",
            WIDGET_NORMAL);
  FormatOptionLabels();
  SetBackButton(OPTIONS_BACK);
  return true;
}

void OptionsFrame() {
  DrawMenuBackground();
  DrawPanel(17, 17, PanelGreen(), 0, 0);
  DrawLogo();
  DrawText(int16_t(W() / 2), int16_t(70 * S()), Tr("Yolkshaper Options"), TEXT_CENTRE | TEXT_SHADOW, Colours().white,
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
    case OPTIONS_LANGUAGE:
      CycleLanguage();
      RefreshOptionLabels();
      break;
    default:
      break;
  }
  UpdateGlints(10, 230);
}

// --- help ------------------------------------------------------------------------

int HelpPage() { return g_helpPage; }

int HelpTexts(int page, HelpText* out) {
  const int16_t s = S(), w = W();
  // The panel the pages are drawn in (23 x 12 tiles, centred): texts end
  // a tile above its lower edge.
  const int16_t frameBottom = int16_t(H() / 2 + 6 * 16 * s - 16);
  const int16_t wide = int16_t(w - 200);
  HelpText texts[HELP_TEXTS_PER_PAGE];
  int n = 0;
  auto add = [&](int16_t x, int16_t y, int16_t width, int16_t bottom, const char* text) {
    texts[n++] = {x, y, width, bottom, text};
  };
  switch (page) {
    case 0:
      add(50, int16_t(85 * s), 510, int16_t(150 * s), TrMark("Move the egg formations from the nests into the play area."));
      add(50, int16_t(150 * s), 510, frameBottom,
          TrMark("You can rotate the eggs using the right mouse button. This will help you to fit them in a tight spot."));
      break;
    case 1:
      add(50, int16_t(75 * s), 510, 300, TrMark("Try to form full straight lines from one side of the play area to the other."));
      add(50, 300, 510, frameBottom, TrMark("When you create a full line, the eggs are removed leaving you with valuable space!"));
      break;
    case 2:
      // Above the picture of colourful eggs, and below it.
      add(100, int16_t(75 * s), wide, int16_t(120 * s), TrMark("As the levels progress, the eggs become more colorful."));
      add(100, 300, wide, frameBottom,
          TrMark("The egg formations get bigger, and more difficult to manage. Use your shape fitting skills to avoid "
                 "running out of space!"));
      break;
    case 3:
      add(100, int16_t(80 * s), wide, frameBottom, TrMark("Visit the website for full Instructions, Hints, and Tips!"));
      break;
    default:
      break;
  }
  for (int k = 0; k < n && out; ++k) out[k] = texts[k];
  return n;
}

bool HelpOpen(uint8_t) {
  const int16_t s = S();
  g_helpPage = 0;
  AddButton(HELP_PREVIOUS, int16_t(30 * s), int16_t(20 * s), ARROW_PIECES, "<", WIDGET_NORMAL);
  AddButton(HELP_NEXT, int16_t(W() - 30 * s), int16_t(20 * s), ARROW_PIECES, ">", WIDGET_NORMAL);
  AddButton(HELP_BACK, int16_t(W() / 2), int16_t(H() - 40 * s), BACK_PIECES, Tr("Back"), WIDGET_NORMAL);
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
  char title[HELP_TITLE_CAPACITY];
  // TRANSLATORS: the help screen's heading; the page number and the number of pages.
  TextFormat(title, sizeof title, Tr("Instructions (%d/%d)"), g_helpPage + 1, HELP_PAGES);
  DrawText(int16_t(W() / 2), int16_t(25 * s), title, TEXT_CENTRE | TEXT_SHADOW, white, DRAW_ALPHA_DEFAULT);
  // The link shows on the last page only, and only when it leads somewhere.
  const bool link = g_helpPage == HELP_PAGES - 1 && HasAddress(SETTING_HELP_PAGE);
  SetWidgetFlags(HELP_LINK, link ? WIDGET_NORMAL : WIDGET_HIDDEN);
  DrawPanel(23, 12, PanelGreen(), 0, 0);
  HelpText texts[HELP_TEXTS_PER_PAGE];
  const int count = HelpTexts(g_helpPage, texts);
  for (int k = 0; k < count; ++k)
    DrawTextWrapped(texts[k].x, texts[k].y, texts[k].width, Tr(texts[k].text), TEXT_CENTRE | TEXT_SHADOW, white,
                    DRAW_ALPHA_DEFAULT);
  switch (g_helpPage) {
    case 0:
      DrawSprite(SPRITE_HELP_PLACE, int16_t(W() / 2 + 190), int16_t(75 * s), DRAW_OPAQUE, white, DRAW_ALPHA_DEFAULT);
      DrawSprite(SPRITE_HELP_ROTATE, int16_t(W() / 2 + 190), int16_t(75 * s + 120), DRAW_OPAQUE, white,
                 DRAW_ALPHA_DEFAULT);
      break;
    case 1:
      DrawSprite(SPRITE_HELP_LINES, int16_t(W() / 2 + 190), int16_t(95 * s), DRAW_OPAQUE, white, DRAW_ALPHA_DEFAULT);
      break;
    case 2:
      DrawSprite(SPRITE_HELP_LEVELS, int16_t(W() / 2 - 170), int16_t(120 * s), 0, white, DRAW_ALPHA_DEFAULT);
      break;
    default:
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
