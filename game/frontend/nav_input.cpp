/*
 * Translates key and pad events into menu commands and remembers whether the mouse or the keys
 * were used last. No mouse event is handled here: NoteKeysMoved stores the mouse's activity count,
 * and KeysMovedLast compares it with the current one when asked, dropping the keys' claim once
 * they differ.
 */
#include "game/frontend/nav_input.h"

#include "engine/app/pad_input.h"

namespace {

// The mouse's activity count when the keys last moved; the mouse was used
// since when the count differs.
uint32_t g_activitySeen = 0;
bool g_keysMoved = false;

}  // namespace

NavCommand NavFromKey(const InputEvent& key) {
  if (key.kind == EVENT_PRESS) {
    switch (key.code) {
      case KEY_UP: return NAV_UP;
      case KEY_DOWN: return NAV_DOWN;
      case KEY_LEFT: return NAV_LEFT;
      case KEY_RIGHT: return NAV_RIGHT;
      case KEY_RETURN:
      case KEY_SPACE: return NAV_ACTIVATE;
      default: return NAV_NONE;
    }
  }
  if (key.kind == EVENT_RELEASE && key.code == KEY_ESCAPE) return NAV_BACK;
  return NAV_NONE;
}

NavCommand NavFromPad(const InputEvent& pad) {
  if (pad.kind == EVENT_PRESS) {
    switch (pad.code) {
      case PAD_DPAD_UP:
      case PAD_STICK_UP: return NAV_UP;
      case PAD_DPAD_DOWN:
      case PAD_STICK_DOWN: return NAV_DOWN;
      case PAD_DPAD_LEFT:
      case PAD_STICK_LEFT: return NAV_LEFT;
      case PAD_DPAD_RIGHT:
      case PAD_STICK_RIGHT: return NAV_RIGHT;
      case PAD_A: return NAV_ACTIVATE;
      default: return NAV_NONE;
    }
  }
  if (pad.kind == EVENT_RELEASE && pad.code == PAD_B) return NAV_BACK;
  return NAV_NONE;
}

// A range test, so the four directions must stay together in NavCommand, NAV_UP first and
// NAV_RIGHT last.
bool NavMoves(NavCommand command) { return command >= NAV_UP && command <= NAV_RIGHT; }

bool KeysMovedLast() {
  if (MouseActivity() != g_activitySeen) {
    g_activitySeen = MouseActivity();
    g_keysMoved = false;
  }
  return g_keysMoved;
}

void NoteKeysMoved() {
  // Without the fresh count, mouse use from before this key would cancel the flag at the next
  // KeysMovedLast.
  g_activitySeen = MouseActivity();
  g_keysMoved = true;
}

void NavInputResetForTest() {
  g_activitySeen = MouseActivity();
  g_keysMoved = false;
}
