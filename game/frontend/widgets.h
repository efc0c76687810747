// Buttons and the drawing every menu screen shares.
//
// A button is a row of sprite pieces (left end, middle pieces, right end)
// with a centred label and a drop shadow that shrinks under the mouse, so the
// button seems to sink under the pointer. Twelve slots; every screen switch
// removes them all and the new screen's enter function adds its own. Each
// frame the screen calls UpdateWidgets, which draws the buttons and returns
// the slot under the mouse.
#pragma once

#include <cstdint>

#include "engine/app/input.h"
#include "game/frontend/nav_input.h"

constexpr int WIDGET_SLOTS = 12;
constexpr int WIDGET_TEXT_CAPACITY = 128;  // 127 characters and the terminator

constexpr uint8_t WIDGET_STYLE_STANDARD = 0;
constexpr uint8_t WIDGET_STYLE_RAISED = 1;

// Widget flags as the screens pass them.
constexpr uint8_t WIDGET_NORMAL = 1;
constexpr uint8_t WIDGET_DISABLED = 3;     // bit 1: drawn faint and sunk, never hot
constexpr uint8_t WIDGET_HIDDEN = 4;       // bit 2: neither drawn nor hot
constexpr uint8_t WIDGET_DISABLED_BIT = 2;
constexpr uint8_t WIDGET_HIDDEN_BIT = 4;

struct Widget {
  bool active = false;
  int16_t x = 0;       // horizontal centre
  int16_t y = 0;       // top edge
  int16_t pieces = 1;  // width in sprite pieces, at least 1
  uint8_t style = WIDGET_STYLE_STANDARD;
  uint8_t font = 0;
  uint8_t flags = 0;
  char text[WIDGET_TEXT_CAPACITY] = "";
};

// False for a slot above 11. Labels longer than 127 characters are cut.
bool AddButton(int slot, int16_t x, int16_t y, int16_t pieces, const char* text, uint8_t flags);
bool AddRaisedButton(int slot, int16_t x, int16_t y, int16_t pieces, const char* text, uint8_t flags);
void SetWidgetText(int slot, const char* text);
void SetWidgetFlags(int slot, uint8_t flags);
void RemoveWidget(int slot);
void RemoveAllWidgets();
// The slot's record, or null for a slot outside 0..11.
const Widget* WidgetAt(int slot);

// Takes one key event and one pad event for the focus (below), draws every
// active slot and returns the highest slot that is under the mouse and
// neither disabled nor hidden, or -1. While a notice shows (below) it draws
// the notice over the buttons and returns -1.
int16_t UpdateWidgets();
// Draws every active slot as UpdateWidgets does, and nothing else: for a
// picture of the screen taken in the middle of a frame.
void DrawWidgets();

// --- the keyboard and pad focus ---------------------------------------------------
// While the keys moved last (nav_input.h) one enabled, shown standard
// button holds the focus: it is drawn sunk, as under the mouse, with a
// glowing outline. The arrows move the focus to the nearest button that
// way: up and down to another row, wrapping round to the far end; left and
// right along the row, stopping at its ends. Disabled and hidden buttons
// are skipped, and a focused button that becomes one hands the focus to its
// nearest neighbour, in its row first. While the mouse moved last the focus
// is hidden; the first key that moves or presses only shows it again, where
// it was (on a new screen: on the top button, the left one of a row; on a
// screen come back to by a back button, on the button that left it).
// Return, Space and the pad's A press the focused button, Escape and B the
// screen's back button; while a notice shows they close it.
void FocusCommand(NavCommand command);
// The slot holding the focus, shown or not; -1 when no button can hold it.
int16_t FocusedWidget();
// True while the keys moved last and a button holds the focus (not the
// screen's own places, below).
bool FocusShown();
// A screen's own places for the focus besides its buttons (the rows of the
// high-score table), or its own use of some commands (the help screen's
// pages): take sees every focus command first, the notice's aside, and
// returns true for those it took; while holds returns true no button shows
// the focus. Either may be null. Every screen switch clears them.
struct FocusPlaces {
  bool (*take)(NavCommand command) = nullptr;
  bool (*holds)() = nullptr;
};
void SetFocusPlaces(const FocusPlaces& places);
// The button Escape and B press on this screen (-1: none). Every screen
// switch clears it, with the focus.
void SetBackButton(int slot);
// The button the focus first shows on when the screen is new, in place of
// the top one (-1: the top one; one that cannot hold the focus counts as
// -1). A screen come back to by a back button still starts on the button
// that left it. Every screen switch clears it.
void SetFirstFocus(int slot);
// What this frame's input chose: hot when the mouse event is a release of
// the left button (the mouse's own way), otherwise the button the keys or
// a pad pressed since the last call, or -1. The button chosen last before a
// screen switch is remembered for that screen: when the player comes back
// to it by the next screen's back button, the focus starts there.
int16_t ChosenWidget(int16_t hot, const InputEvent& mouseEvent);
// Draws a focus outline sprite at (x, y) the way the buttons' focus is
// drawn (a warm light breathing once a little more than a second, over a
// faint dark copy): for the play screen's cursor too.
void DrawFocusSprite(uint32_t id, int16_t x, int16_t y);

// --- the notice --------------------------------------------------------------------
// A short message over the current screen in the look of the game's
// questions: two panels, a heading, a few wrapped lines and an "OK" button
// in slot 11. While it shows, UpdateWidgets draws the screen's own buttons
// disabled and never returns them, and takes the mouse events itself: a
// left release on "OK" closes the notice, any other click is dropped. Any
// screen switch closes it too (RemoveAllWidgets), so a screen that switches
// shows its notice after the switch.
constexpr int WIDGET_NOTICE_SLOT = 11;
constexpr int16_t NOTICE_TEXT_WIDTH = 416;  // pixels of the text's column
constexpr int NOTICE_TEXT_LINES = 3;        // lines of text the box has room for
constexpr int NOTICE_TEXT_CAPACITY = 160;  // bytes of heading or text, terminator included
// Replaces any notice showing. centreX: the box's centre (0 or less: the
// layout centre). Texts longer than 159 characters are cut.
void ShowNotice(const char* heading, const char* text, int16_t centreX);
bool NoticeShowing();
// The heading of the notice showing, "" when none.
const char* NoticeHeading();
const char* NoticeText();

// --- shared menu drawing --------------------------------------------------------
// The drifting straw bands and the border; covers the whole screen.
void DrawMenuBackground();
// The logo, centred at the top.
void DrawLogo();
// A translucent box of columns x rows tiles of 16 x UI scale pixels, centred
// on centreX (the layout centre when centreX <= 0), raised by verticalOffset
// scale units from the middle of the screen.
void DrawPanel(int columns, int rows, uint16_t colour, int verticalOffset, int centreX);
// Starts a glint on a bright pixel (up to attempts tries, brightness at
// least threshold) and draws and ages the running ones.
void UpdateGlints(int attempts, int threshold);
// "v1.1.1" in the small version digits from (x, y).
void DrawVersion(int16_t x, int16_t y);

// The running glints, for tests.
int GlintCount();
// Clears the slots, glints and band offsets (tests only).
void WidgetsResetForTest();
