// Input state, event queues and hit regions.
//
// The window procedure turns keyboard, character, mouse and focus messages
// into the On* handlers below. They keep a small input state (keys and
// buttons down and since when, the mouse in logical screen pixels, the
// focus) and append fixed-size events to three rings of 50: keys, typed
// characters, and mouse buttons with focus changes. Screens pop the rings
// once per frame; a full ring drops new events and never overwrites old
// ones. Every screen switch empties the key and mouse rings.
#pragma once

#include <cstdint>

#include "engine/platform/platform_sink.h"  // the mouse button numbers MOUSE_*

// --- events -------------------------------------------------------------------
constexpr uint16_t EVENT_NONE = 0;          // empty slot, or nothing popped
constexpr uint16_t EVENT_PRESS = 1;         // also: a typed character
constexpr uint16_t EVENT_RELEASE = 2;
constexpr uint16_t EVENT_FOCUS_LOST = 4;
constexpr uint16_t EVENT_FOCUS_GAINED = 8;

constexpr uint16_t MOD_SHIFT = 0x01;        // a Shift key was down
constexpr uint16_t MOD_CONTROL = 0x04;      // a Control key was down

struct InputEvent {
  uint32_t code = 0;      // key: engine key code; char: 0-255; mouse: button (0 for focus)
  int32_t value = 0;      // 0 for a press; for a release the time held, ms
  uint16_t kind = EVENT_NONE;
  uint16_t modifiers = 0; // MOD_*; 0 in character and focus events
  int16_t x = 0, y = 0;   // logical mouse position of a button event, else 0
};

constexpr int EVENT_QUEUE_CAPACITY = 50;

struct EventQueue {
  InputEvent slots[EVENT_QUEUE_CAPACITY];
  uint32_t write = 0, read = 0;  // 0 to 49
};

// --- engine key codes ---------------------------------------------------------
// Windows virtual keys are translated through a table of KEY_CODE_COUNT
// entries indexed by engine key code; a virtual key in no entry gives
// KEY_NONE and its events are dropped.
constexpr int KEY_CODE_COUNT = 126;
constexpr uint32_t KEY_NONE = 127;

constexpr uint32_t KEY_BACKSPACE = 4;
constexpr uint32_t KEY_TAB = 5;
constexpr uint32_t KEY_SHIFT = 8;
constexpr uint32_t KEY_CONTROL = 9;
constexpr uint32_t KEY_ALT = 10;
constexpr uint32_t KEY_PAUSE = 11;
constexpr uint32_t KEY_ESCAPE = 13;
constexpr uint32_t KEY_SPACE = 14;
constexpr uint32_t KEY_PAGE_UP = 15;
constexpr uint32_t KEY_PAGE_DOWN = 16;
constexpr uint32_t KEY_END = 17;
constexpr uint32_t KEY_HOME = 18;
constexpr uint32_t KEY_LEFT = 19;
constexpr uint32_t KEY_UP = 20;
constexpr uint32_t KEY_RIGHT = 21;
constexpr uint32_t KEY_DOWN = 22;
constexpr uint32_t KEY_INSERT = 24;
constexpr uint32_t KEY_DELETE = 25;
constexpr uint32_t KEY_0 = 27;              // digits 0-9: 27-36
constexpr uint32_t KEY_A = 37;              // letters A-Z: 37-62
constexpr uint32_t KEY_PAD_0 = 66;          // keypad 0-9: 66-75
constexpr uint32_t KEY_RETURN = 78;         // Return always arrives as 78
constexpr uint32_t KEY_F1 = 82;             // F1-F24: 82-105
constexpr uint32_t KEY_F6 = 87;             // the display keys F6, F7, F8
constexpr uint32_t KEY_F7 = 88;
constexpr uint32_t KEY_F8 = 89;
constexpr uint32_t KEY_LEFT_SHIFT = 108;
constexpr uint32_t KEY_RIGHT_SHIFT = 109;
constexpr uint32_t KEY_LEFT_CONTROL = 110;
constexpr uint32_t KEY_RIGHT_CONTROL = 111;

// Highest engine key code whose table entry holds the virtual key, or
// KEY_NONE.
uint32_t KeyCodeFromVirtualKey(uint32_t virtualKey);
// The virtual key of an engine key code; 0 for codes outside the table.
uint32_t VirtualKeyFromKeyCode(uint32_t keyCode);

// --- mouse buttons --------------------------------------------------------------
// The buttons are numbered as the window reports them (MOUSE_LEFT, ...).
constexpr uint32_t MOUSE_BUTTON_COUNT = 7;  // buttons 7 and above are dropped

// --- handlers (the window procedure's reports, through the platform sink) -------
void OnKeyDown(uint32_t virtualKey);   // auto-repeat pushes more presses
void OnKeyUp(uint32_t virtualKey);     // no event when the key is not down
void OnCharacter(uint32_t character);  // masked to 8 bits
// Pointer position in pixels of the area the picture fills (the client
// area in a window): scaled to logical pixels and clamped to the screen.
void OnMouseMove(int16_t x, int16_t y);
void OnMouseDown(uint32_t button);
void OnMouseUp(uint32_t button);
void OnFocus(uint8_t kind);            // EVENT_FOCUS_GAINED or EVENT_FOCUS_LOST

// --- reading the queues ---------------------------------------------------------
// Copies the oldest event into *event; kind EVENT_NONE when the ring is
// empty. Screens loop until EVENT_NONE.
void PopKeyEvent(InputEvent* event);
void PopMouseEvent(InputEvent* event);
void PopCharEvent(InputEvent* event);
void ClearKeyEvents();
void ClearCharEvents();
void ClearMouseEvents();

// Feeds typed characters into text (zero-terminated, at most maxLength
// characters, so the buffer holds maxLength + 1 bytes). Backspace, "=" and
// "\" remove the last character; characters 1-31 other than 8 and 13 are
// ignored, and so are 127 to 159 (DEL and the C1 controls), which no font
// draws, so a line holds only characters it shows. Returns false when
// Return was typed (events behind it stay), true when the ring ran empty.
bool EditTextLine(char* text, int maxLength);

// Current logical mouse position, always on the screen.
void MousePosition(int16_t* x, int16_t* y);
int16_t MouseX();
int16_t MouseY();
bool MouseButtonDown(uint32_t button);
// Counts the pointer's moves to another logical pixel and the presses of
// its left, right and middle buttons (not the wheel): a value that changed
// since it was last read means the mouse was used meanwhile.
uint32_t MouseActivity();
// ElapsedMs of the last input: a key, a character, a mouse button or wheel,
// a move to another logical pixel, a focus change, or a game pad's report
// or repeat (NoteInput). 0 before any. The main loop rests from it.
uint32_t LastInputMs();
void NoteInput();

// Focus state: FOCUS_ACTIVE while the window has the input focus,
// FOCUS_LOST after it lost it. Frame pacing reads it.
constexpr uint8_t FOCUS_ACTIVE = 8;
constexpr uint8_t FOCUS_LOST = 4;
uint8_t InputFocusState();

// --- hit regions ------------------------------------------------------------------
// Rectangles with inclusive right and bottom edges, tested against a point.
// Allocates capacity regions, all inactive. False leaves no table (hit
// tests then find nothing).
bool HitRegionsCreate(int16_t capacity);
void HitRegionsFree();
// Region index: left x, top y, right x + width, bottom y + height; made
// active. Ignored for a negative index, one beyond the table, or no table.
void SetHitRegion(int16_t index, int16_t x, int16_t y, uint16_t width, uint16_t height);
void ClearHitRegions();  // every region inactive
// First active region containing (x, y), or with wantLast == 1 the last; -1
// when none contains it or there is no table.
int16_t HitTest(uint16_t x, uint16_t y, uint8_t wantLast);
int16_t HitTestMouse(uint8_t wantLast);

// Back to the state of program load: keys and buttons up, rings empty, focus
// active, mouse at (0, 0). Hit regions are untouched (tests only).
void InputResetForTest();
