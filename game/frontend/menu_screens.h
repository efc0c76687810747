// The main menu, the options screen and the four help pages.
//
// Each is an enter function and a frame function for the screen manager.
// Options and help can also be opened from the game menu during play and go
// back to whichever screen opened them. On the help screen Left and Right
// (the pad's too) turn the pages as "<" and ">" do.
#pragma once

#include <cstdint>

bool MainMenuOpen(uint8_t argument);
void MainMenuFrame();
bool OptionsOpen(uint8_t argument);
void OptionsFrame();
bool HelpOpen(uint8_t argument);
void HelpFrame();

// Puts the option labels ("Display: ...", "Sound: ...", "Effects: ...",
// "Language: ...") on buttons 1 to 4, in the language in use, and clicks at
// the (possibly new) sound volume.
void RefreshOptionLabels();
// ScreenMode 1 goes full screen, 0 to a window; other values do nothing.
void ApplyScreenMode();

// The help page shown, 0 to 3.
int HelpPage();
constexpr int HELP_PAGES = 4;

// A paragraph of a help page: wrapped into the column of width pixels from
// (x, y), centred, it must end at bottom (where the next thing on the page
// begins, or the lower edge of the page's panel). text is the English, drawn
// through Tr.
struct HelpText {
  int16_t x, y, width, bottom;
  const char* text;
};
constexpr int HELP_TEXTS_PER_PAGE = 2;
// The paragraphs of page (0 to 3) into out (HELP_TEXTS_PER_PAGE places, may
// be null); returns how many there are.
int HelpTexts(int page, HelpText* out);

// Settings keys of the web addresses; they have no built-in values. A button
// whose address is missing or empty is shown disabled.
constexpr const char* SETTING_WEB_SITE = "WebSiteAddress";
constexpr const char* SETTING_HELP_PAGE = "HelpPageAddress";
constexpr const char* SETTING_SCORES_PAGE = "ScoresPageAddress";
constexpr const char* SETTING_SCORE_SERVER = "ScoreServerHost";
