#include "game/scores/score_screens.h"

#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/widgets.h"

namespace {

// Until the table and name entry are drawn here, both screens show a panel
// and lead back to the main menu.
void SimpleScreenFrame(const char* title) {
  DrawMenuBackground();
  DrawPanel(17, 16, MakeColour(20, 50, 20), 0, 0);
  DrawLogo();
  DrawText(400, 140, title, TEXT_CENTRE | TEXT_SHADOW, Colours().white, -1);
  const int16_t hot = UpdateWidgets();
  InputEvent event;
  PopMouseEvent(&event);
  if (event.kind == EVENT_RELEASE && event.code == 0 && hot == 0) {
    StartTransition();
    GoToScreen(SCREEN_MAIN_MENU, 0);
    PlayGameSound(SOUND_SELECT2, 0);
  }
  UpdateGlints(10, 230);
}

}  // namespace

bool HighScoresOpen(uint8_t) {
  AddButton(0, 400, 500, 4, "Back", WIDGET_NORMAL);
  return true;
}

void HighScoresFrame() { SimpleScreenFrame("High Scores"); }

bool NameEntryOpen(uint8_t) {
  AddButton(0, 400, 500, 4, "End", WIDGET_NORMAL);
  return true;
}

void NameEntryFrame() { SimpleScreenFrame("Game Over"); }
