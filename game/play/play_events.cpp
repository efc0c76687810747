#include "game/play/play_events.h"

#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/widgets.h"
#include "game/play/play_look.h"

namespace {

PlayEventListener g_listener = nullptr;

}  // namespace

void SetPlayEventListener(PlayEventListener listener) { g_listener = listener; }

void ShowPlayEvent(const PlayEvent& e) {
  // The look first: its effects draw from the effects' generator in the
  // order the rules made them.
  LookTakeEvent(e);
  switch (e.kind) {
    case PLAY_EVENT_GAME_STARTED:
      if (e.value == 0) PlayGameSound(SOUND_LEVEL_UP, 0);
      ClearMouseEvents();
      break;
    case PLAY_EVENT_PLACED:
      if (e.variant >= 1 && e.variant <= 3) PlayGameSound(SOUND_EGG_PLACE1 + e.variant - 1, 0);
      UsePointerCursor();
      break;
    case PLAY_EVENT_LINE_SCORED:
      PlayGameSound(e.variant % 2 == 0 ? SOUND_EGG_REMOVE1 : SOUND_EGG_REMOVE2, 0);
      // The second row of one placement: the sound of several rows at once.
      if (Look().clear.lines == 2) PlayGameSound(SOUND_EGG_REMOVE_MANY, 0);
      break;
    case PLAY_EVENT_LEVEL_UP:
      PlayGameSound(SOUND_LEVEL_UP, 0);
      StartTransition();
      break;
    case PLAY_EVENT_EGG_CRACKED:
      // All five start in the same frame: the crack over the rising ticks.
      PlayGameSound(SOUND_EGG_CRACK, 0);
      PlayGameSound(SOUND_LAY_EGGS1 + 5, 0);
      PlayGameSound(SOUND_EGG_CRACKING1, 0);
      PlayGameSound(SOUND_EGG_CRACKING2, 0);
      PlayGameSound(SOUND_EGG_CRACKING3, 0);
      break;
    case PLAY_EVENT_TURNED:
      PlayGameSound(SOUND_EGG_ROTATE, 0);
      break;
    case PLAY_EVENT_NEST_FILLED:
      PlayGameSound(SOUND_LAY_EGGS1 + (e.variant < 7 ? e.variant : 7), 0);
      break;
    case PLAY_EVENT_GAME_OVER:
      if (e.variant == 1) PlayGameSound(SOUND_GAME_OVER, 0);
      break;
    default:
      break;
  }
}

void DrainPlayEvents() {
  PlayEventList& list = Game().events;
  if (g_listener) g_listener(list, Game());
  for (int i = 0; i < list.count; ++i) ShowPlayEvent(list.items[i]);
  ClearPlayEvents();
}
