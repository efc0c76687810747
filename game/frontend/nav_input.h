// Keys and pads as menu commands, and which of the mouse or the keys moved
// last.
//
// The menus' focus and the board cursor read the same few commands from
// the key ring and the pad ring. Moving and pressing act on a press, so a
// held key or a held direction repeats (the keyboard's own repeat, the pad
// repeat of pad_input.h); going back acts on a release, as Escape does in
// the game, so neither half of one key press reaches the next screen with
// another meaning.
//
// Whichever moved last, the mouse or the keys (a pad counts as keys), is
// the one whose position counts: the focus and the board cursor show while
// the keys moved last, and moving or clicking the mouse hides them again.
#pragma once

#include <cstdint>

#include "engine/app/input.h"

enum NavCommand : uint8_t {
  NAV_NONE = 0,
  NAV_UP,
  NAV_DOWN,
  NAV_LEFT,
  NAV_RIGHT,
  NAV_ACTIVATE,  // Return, Space or the pad's A pressed
  NAV_BACK,      // Escape or the pad's B released
};

// The command of a key event (the arrows, Return, Space, Escape) or of a
// pad event (the D-pad and the left stick, A, B); NAV_NONE for any other.
NavCommand NavFromKey(const InputEvent& key);
NavCommand NavFromPad(const InputEvent& pad);
bool NavMoves(NavCommand command);  // one of the four directions

// True when the keys or a pad moved a focus or the cursor after the mouse
// last moved or was clicked.
bool KeysMovedLast();
// The keys moved: they count until the mouse is used again.
void NoteKeysMoved();

// Back to the mouse, as at program start (tests only).
void NavInputResetForTest();
