#include "game/frontend/widgets.h"

#include "engine/app/input.h"
#include "engine/app/main_loop.h"
#include "engine/app/pad_input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sprites.h"
#include "game/lang/language.h"
#include "game/rules/random.h"

namespace {

constexpr int GLINT_RECORDS = 80;
constexpr int16_t GLINT_LIFE = 110;
constexpr int16_t GLINT_FRAMES = 18;
constexpr int BAND_ROWS = 5;
constexpr int16_t BAND_PERIOD = 2720;  // eighths of a pixel: 340 pixels, one band sprite

// The notice box: the look of the game's questions (the reset question of
// the high-score screen), two panels in its blue, here of 14 x 9 tiles
// raised 7 scale units (y 142 to 430): the heading, up to three lines of
// text, and "OK" below them.
constexpr int NOTICE_COLUMNS = 14;
constexpr int NOTICE_ROWS = 9;
constexpr int NOTICE_RAISE = 7;
constexpr int16_t NOTICE_HEADING_Y = 168;
constexpr int16_t NOTICE_TEXT_Y = 212;
constexpr int16_t NOTICE_OK_Y = 334;
constexpr int16_t NOTICE_OK_PIECES = 3;

struct Notice {
  bool showing = false;
  int16_t centreX = 0;
  char heading[NOTICE_TEXT_CAPACITY] = "";
  char text[NOTICE_TEXT_CAPACITY] = "";
};

// The focus outline: a warm light whose strength breathes over
// FOCUS_PULSE_MS between FOCUS_OPACITY_LOW and 100, over a dark copy
// FOCUS_SHADOW_OFFSET pixels down and right that keeps it clear on light
// ground.
constexpr uint8_t FOCUS_RED = 255, FOCUS_GREEN = 250, FOCUS_BLUE = 200;
constexpr int16_t FOCUS_SHADOW_OPACITY = 55;
constexpr int16_t FOCUS_SHADOW_OFFSET = 2;
constexpr int32_t FOCUS_PULSE_MS = 1200;
constexpr int32_t FOCUS_OPACITY_LOW = 75;
// Buttons whose tops lie closer than this stand in one row.
constexpr int32_t FOCUS_ROW_TOLERANCE = 16;

struct Focus {
  int16_t slot = -1;     // -1: not placed on this screen yet
  int16_t backSlot = -1;
  int16_t firstSlot = -1;  // where the focus first shows on a new screen; -1: the top button
  int16_t chosen = -1;   // pressed by a key or a pad, not yet taken by the screen
  int16_t lastChosen = -1;  // the button chosen last on this screen, by any input
  FocusPlaces places;
};

// Where the focus comes back to: per screen, the button that left it last
// (-1: none, or it was left by its back button); and whether the screen
// being shown was come back to by a back button.
struct FocusMemory {
  int16_t slot[SCREEN_SLOT_COUNT];
  bool returned = false;
};
FocusMemory NoMemory() {
  FocusMemory m;
  for (int16_t& s : m.slot) s = -1;
  return m;
}

struct Glint {
  bool active;
  int16_t life;
  int16_t x, y;
  uint16_t frame;  // 0 to 17
};

Widget g_widgets[WIDGET_SLOTS];
Notice g_notice;
Focus g_focus;
FocusMemory g_memory = NoMemory();
Glint g_glints[GLINT_RECORDS];
int g_glintCount = 0;
int16_t g_bandOffsetA[BAND_ROWS];
int16_t g_bandOffsetB[BAND_ROWS];

bool AddWidget(int slot, int16_t x, int16_t y, int16_t pieces, const char* text, uint8_t flags, uint8_t style) {
  if (slot < 0 || slot >= WIDGET_SLOTS) return false;
  Widget& w = g_widgets[slot];
  w.active = true;
  w.x = x;
  w.y = y;
  w.pieces = pieces < 1 ? int16_t(1) : pieces;
  w.style = style;
  w.font = 0;
  w.flags = flags;
  TextCopy(w.text, sizeof w.text, text);
  return true;
}

int16_t UiScale() { return int16_t(Screens().uiScale); }

// The focus outline around a standard button's pieces, at its face.
void DrawFocusOutline(const Widget& w, int16_t left, int16_t top, int16_t pieceWidth, int16_t offset) {
  for (int i = 0; i < w.pieces; ++i) {
    uint32_t piece = SPRITE_BUTTON_FOCUS + 1;
    int16_t x = int16_t(left + i * pieceWidth + offset);
    if (i == 0) {
      piece = SPRITE_BUTTON_FOCUS;
      x = int16_t(x - BUTTON_FOCUS_MARGIN);
    } else if (i == w.pieces - 1) {
      piece = SPRITE_BUTTON_FOCUS + 2;
    }
    DrawFocusSprite(piece, x, int16_t(top + offset - BUTTON_FOCUS_RISE));
  }
}

// Draws one button; true when it is hot under the mouse (for a disabled
// standard button "hot" only means it is drawn sunk). dimmed: drawn as
// disabled whatever its flags (the screen's buttons under a notice).
// focusShown: the keys moved last, so a standard button is drawn sunk, with
// the focus outline, when it is the focused one, whatever the mouse does.
bool DrawButton(const Widget& w, int16_t mx, int16_t my, bool dimmed, bool focusShown = false, bool focused = false) {
  const bool raised = w.style == WIDGET_STYLE_RAISED;
  const int32_t first = Screens().uiSprites[raised ? UI_SPRITE_RAISED : UI_SPRITE_BUTTON];
  if (first < 0) return false;
  const uint32_t s0 = uint32_t(first);
  const bool hidden = !raised && (w.flags & WIDGET_HIDDEN_BIT);
  const bool disabled = !raised && (dimmed || (w.flags & WIDGET_DISABLED_BIT));
  if (hidden) return false;
  const int16_t pw = int16_t(SpriteWidth(s0)), ph = int16_t(SpriteHeight(s0));
  if (pw == 0 || ph == 0) return false;  // a missing piece: invisible and never hot
  const int16_t s = UiScale();
  const int16_t left = int16_t(w.x - (w.pieces * pw) / 2);
  const int16_t top = w.y;
  int16_t hot = 0;
  if (disabled || (left < mx && mx < left + w.pieces * pw && top < my && my < top + ph)) hot = 1;
  const int16_t mouseHot = hot;
  const bool byFocus = focusShown && !raised && !disabled;
  if (byFocus) hot = focused ? 1 : 0;
  const int16_t shadow = int16_t((raised ? 5 : 3) - hot);
  const StandardColours& c = Colours();
  for (int i = 0; i < w.pieces; ++i) {
    uint32_t piece = s0 + 1;
    if (i == 0)
      piece = s0;
    else if (i == w.pieces - 1)
      piece = s0 + 2;
    const int16_t place = int16_t(left + i * pw);
    if (disabled) {
      DrawSprite(piece, int16_t(place + s), int16_t(top + s), DRAW_BLEND, c.black, 75);
    } else {
      DrawSprite(piece, int16_t(place + shadow * s), int16_t(top + shadow * s), DRAW_ALPHA | DRAW_FILL, c.black, 50);
      DrawSprite(piece, int16_t(place + hot * s), int16_t(top + hot * s), DRAW_ALPHA, c.white, DRAW_ALPHA_DEFAULT);
    }
  }
  if (byFocus && focused) DrawFocusOutline(w, left, top, pw, int16_t(hot * s));
  // Raised labels are always in font 0, the only font the game builds.
  if (raised) SelectFont(0);
  const uint8_t textFlags = disabled ? (TEXT_CENTRE | TEXT_SOFT) : (TEXT_CENTRE | TEXT_SHADOW);
  DrawText(int16_t(w.x + hot * s), int16_t(top + hot * s + (ph - FontLineHeight()) / 2), w.text, textFlags, c.white,
           DRAW_ALPHA_DEFAULT);
  return mouseHot != 0 && !disabled;
}

// True when the button's row of pieces overlaps the notice box: it is not
// drawn under the box, whose translucent panels would show its label.
bool UnderNotice(const Widget& w) {
  const int32_t first = Screens().uiSprites[w.style == WIDGET_STYLE_RAISED ? UI_SPRITE_RAISED : UI_SPRITE_BUTTON];
  if (first < 0) return false;
  const int s = UiScale(), tile = 16 * s;
  const int halfWidth = w.pieces * SpriteWidth(uint32_t(first)) / 2;
  const int boxLeft = g_notice.centreX - NOTICE_COLUMNS * tile / 2, boxRight = boxLeft + NOTICE_COLUMNS * tile;
  const int boxTop = Screens().layoutHeight / 2 - NOTICE_ROWS * 8 * s - NOTICE_RAISE * s;
  const int boxBottom = boxTop + NOTICE_ROWS * tile;
  return w.x + halfWidth > boxLeft && w.x - halfWidth < boxRight && w.y + SpriteHeight(uint32_t(first)) > boxTop &&
         w.y < boxBottom;
}

// --- the focus --------------------------------------------------------------------

// A button the focus may rest on: a shown, enabled standard button whose
// pieces exist; while a notice shows, only its "OK".
bool Focusable(int slot) {
  if (slot < 0 || slot >= WIDGET_SLOTS) return false;
  if (g_notice.showing) return slot == WIDGET_NOTICE_SLOT;
  const Widget& w = g_widgets[slot];
  const int32_t first = Screens().uiSprites[UI_SPRITE_BUTTON];
  return w.active && w.style == WIDGET_STYLE_STANDARD && !(w.flags & (WIDGET_DISABLED_BIT | WIDGET_HIDDEN_BIT)) &&
         first >= 0 && SpriteWidth(uint32_t(first)) > 0;
}

bool SameRow(const Widget& a, const Widget& b) {
  const int32_t dy = int32_t(a.y) - b.y;
  return dy <= FOCUS_ROW_TOLERANCE && dy >= -FOCUS_ROW_TOLERANCE;
}

int32_t Distance(int32_t d) { return d < 0 ? -d : d; }

// Reading order: the higher row first, in a row the left button.
bool ReadsBefore(int a, int b) {
  const Widget& wa = g_widgets[a];
  const Widget& wb = g_widgets[b];
  if (!SameRow(wa, wb)) return wa.y < wb.y;
  if (wa.x != wb.x) return wa.x < wb.x;
  return a < b;
}

int FirstFocusable() {
  int best = -1;
  for (int i = 0; i < WIDGET_SLOTS; ++i)
    if (Focusable(i) && (best < 0 || ReadsBefore(i, best))) best = i;
  return best;
}

// The focusable button nearest to (x, y), its row counting double, so that
// the focus stays in its row when it can.
int NearestFocusable(int16_t x, int16_t y) {
  int best = -1;
  int32_t bestCost = 0;
  for (int i = 0; i < WIDGET_SLOTS; ++i) {
    if (!Focusable(i)) continue;
    const int32_t cost = Distance(int32_t(g_widgets[i].x) - x) + 2 * Distance(int32_t(g_widgets[i].y) - y);
    if (best < 0 || cost < bestCost || (cost == bestCost && ReadsBefore(i, best))) {
      best = i;
      bestCost = cost;
    }
  }
  return best;
}

// A screen's first place for the focus when the player came back to it by
// a back button: the button that left it. -1 otherwise.
int RememberedFocus() {
  const int screen = CurrentScreenId();
  if (!g_memory.returned || screen < 0 || screen >= SCREEN_SLOT_COUNT) return -1;
  return Focusable(g_memory.slot[screen]) ? g_memory.slot[screen] : -1;
}

// Keeps the focus on a button that can hold it: placed on the first one of
// a new screen (or the remembered one), handed to the nearest one when its
// own became disabled, hidden or went. -1 when no button can hold it.
int16_t PlaceFocus() {
  if (Focusable(g_focus.slot)) return g_focus.slot;
  if (g_notice.showing) return g_focus.slot = WIDGET_NOTICE_SLOT;
  if (g_focus.slot >= 0 && g_focus.slot < WIDGET_SLOTS && g_focus.slot != WIDGET_NOTICE_SLOT) {
    g_focus.slot = int16_t(NearestFocusable(g_widgets[g_focus.slot].x, g_widgets[g_focus.slot].y));
  } else {
    const int remembered = g_focus.slot < 0 ? RememberedFocus() : -1;
    const int first = Focusable(g_focus.firstSlot) ? g_focus.firstSlot : FirstFocusable();
    g_focus.slot = int16_t(remembered >= 0 ? remembered : first);
  }
  return g_focus.slot;
}

// The screen's own places hold the focus: no button shows it.
bool PlacesHold() { return g_focus.places.holds && g_focus.places.holds(); }

// The screen being left: remembers the button that left it, and whether
// that was its back button (the next screen is then come back to).
void RememberLeaving() {
  const int screen = CurrentScreenId();
  const int16_t chosen = g_focus.lastChosen;
  g_memory.returned = chosen >= 0 && chosen == g_focus.backSlot;
  if (screen < 0 || screen >= SCREEN_SLOT_COUNT || chosen < 0) return;
  g_memory.slot[screen] = g_memory.returned ? int16_t(-1) : chosen;
}

// The button the focus moves to from slot: up and down to the nearest
// button of another row that way (across counting double), wrapping round
// to the farthest row the other way; left and right to the nearest button
// of the same row, or nowhere.
int FocusTarget(int slot, NavCommand direction) {
  const Widget& from = g_widgets[slot];
  const bool vertical = direction == NAV_UP || direction == NAV_DOWN;
  const int sign = (direction == NAV_UP || direction == NAV_LEFT) ? -1 : 1;
  int best = -1, wrap = -1;
  int32_t bestCost = 0, wrapCost = 0;
  for (int i = 0; i < WIDGET_SLOTS; ++i) {
    if (i == slot || !Focusable(i)) continue;
    const Widget& w = g_widgets[i];
    const int32_t dx = int32_t(w.x) - from.x, dy = int32_t(w.y) - from.y;
    if (vertical) {
      if (SameRow(w, from)) continue;
      const int32_t along = sign * dy;
      if (along > 0) {
        const int32_t cost = along + 2 * Distance(dx);
        if (best < 0 || cost < bestCost || (cost == bestCost && ReadsBefore(i, best))) {
          best = i;
          bestCost = cost;
        }
      } else {
        // The farthest row the other way, then the nearest across.
        const int32_t cost = along * 4096 + Distance(dx);
        if (wrap < 0 || cost < wrapCost || (cost == wrapCost && ReadsBefore(i, wrap))) {
          wrap = i;
          wrapCost = cost;
        }
      }
    } else {
      if (!SameRow(w, from) || sign * dx <= 0) continue;
      const int32_t cost = sign * dx;
      if (best < 0 || cost < bestCost) {
        best = i;
        bestCost = cost;
      }
    }
  }
  if (best >= 0) return best;
  return vertical ? wrap : -1;
}

void CloseNotice() {
  g_notice.showing = false;
  g_widgets[WIDGET_NOTICE_SLOT].active = false;
}

// Draws the notice and its "OK" button; a left release while "OK" is hot
// closes it. Every mouse event waiting is taken: the screen below sees none.
void NoticeFrame(int16_t mx, int16_t my) {
  const StandardColours& c = Colours();
  const uint16_t blue = MakeColour(20, 20, 50);
  for (int k = 0; k < 2; ++k) DrawPanel(NOTICE_COLUMNS, NOTICE_ROWS, blue, NOTICE_RAISE, g_notice.centreX);
  const int16_t x = g_notice.centreX;
  DrawText(x, NOTICE_HEADING_Y, g_notice.heading, TEXT_CENTRE | TEXT_SHADOW, c.white, DRAW_ALPHA_DEFAULT);
  DrawTextWrapped(int16_t(x - NOTICE_TEXT_WIDTH / 2), NOTICE_TEXT_Y, NOTICE_TEXT_WIDTH, g_notice.text,
                  TEXT_CENTRE | TEXT_SHADOW, c.white, DRAW_ALPHA_DEFAULT);
  Widget& ok = g_widgets[WIDGET_NOTICE_SLOT];
  ok.active = true;
  ok.x = x;
  ok.y = NOTICE_OK_Y;
  ok.pieces = NOTICE_OK_PIECES;
  ok.style = WIDGET_STYLE_STANDARD;
  ok.flags = WIDGET_NORMAL;
  // TRANSLATORS: the button that closes a notice.
  TextCopy(ok.text, sizeof ok.text, Tr("OK"));
  const bool hot = DrawButton(ok, mx, my, false, KeysMovedLast(), true);
  InputEvent e;
  for (PopMouseEvent(&e); e.kind != EVENT_NONE; PopMouseEvent(&e))
    if (hot && e.kind == EVENT_RELEASE && e.code == 0) CloseNotice();
}

// Draws the active slots (with a notice showing, the ones it leaves
// visible, faint; while the keys moved last, the focused one sunk and
// outlined) and returns the one under the mouse, or -1.
int16_t DrawSlots(int16_t mx, int16_t my) {
  const bool focusShown = KeysMovedLast() && !PlacesHold();
  const int16_t focused = focusShown ? PlaceFocus() : int16_t(-1);
  int16_t hot = -1;
  for (int i = 0; i < WIDGET_SLOTS; ++i) {
    const Widget& w = g_widgets[i];
    if (!w.active || (g_notice.showing && (i == WIDGET_NOTICE_SLOT || UnderNotice(w)))) continue;
    if (w.style != WIDGET_STYLE_STANDARD && w.style != WIDGET_STYLE_RAISED) continue;
    if (DrawButton(w, mx, my, g_notice.showing, focusShown, i == focused) &&
        !(w.flags & (WIDGET_DISABLED_BIT | WIDGET_HIDDEN_BIT)))
      hot = int16_t(i);
  }
  return hot;
}

}  // namespace

bool AddButton(int slot, int16_t x, int16_t y, int16_t pieces, const char* text, uint8_t flags) {
  return AddWidget(slot, x, y, pieces, text, flags, WIDGET_STYLE_STANDARD);
}

bool AddRaisedButton(int slot, int16_t x, int16_t y, int16_t pieces, const char* text, uint8_t flags) {
  return AddWidget(slot, x, y, pieces, text, flags, WIDGET_STYLE_RAISED);
}

void SetWidgetText(int slot, const char* text) {
  if (slot >= 0 && slot < WIDGET_SLOTS) TextCopy(g_widgets[slot].text, sizeof g_widgets[slot].text, text);
}

void SetWidgetFlags(int slot, uint8_t flags) {
  if (slot >= 0 && slot < WIDGET_SLOTS) g_widgets[slot].flags = flags;
}

void RemoveWidget(int slot) {
  if (slot < 0 || slot >= WIDGET_SLOTS) return;
  g_widgets[slot].active = false;
  g_widgets[slot].font = 0;
}

void RemoveAllWidgets() {
  for (int i = 0; i < WIDGET_SLOTS; ++i) RemoveWidget(i);
  g_notice.showing = false;
  RememberLeaving();
  g_focus = Focus();
}

void FocusCommand(NavCommand command) {
  if (command == NAV_NONE) return;
  // A notice has one answer: pressing anything closes it.
  if (g_notice.showing && (command == NAV_BACK || command == NAV_ACTIVATE)) {
    CloseNotice();
    return;
  }
  if (!g_notice.showing && g_focus.places.take && g_focus.places.take(command)) return;
  if (command == NAV_BACK) {
    if (Focusable(g_focus.backSlot)) g_focus.chosen = g_focus.backSlot;
    return;
  }
  // Hidden, the focus first shows where it is, and nothing else happens.
  const bool shown = KeysMovedLast();
  NoteKeysMoved();
  const int16_t slot = PlaceFocus();
  if (!shown || slot < 0) return;
  if (command == NAV_ACTIVATE) {
    g_focus.chosen = slot;
    return;
  }
  const int target = FocusTarget(slot, command);
  if (target >= 0) g_focus.slot = int16_t(target);
}

int16_t FocusedWidget() { return PlaceFocus(); }
bool FocusShown() { return KeysMovedLast() && !PlacesHold() && PlaceFocus() >= 0; }

void SetFocusPlaces(const FocusPlaces& places) { g_focus.places = places; }

void SetBackButton(int slot) { g_focus.backSlot = int16_t(slot >= 0 && slot < WIDGET_SLOTS ? slot : -1); }

void SetFirstFocus(int slot) { g_focus.firstSlot = int16_t(slot >= 0 && slot < WIDGET_SLOTS ? slot : -1); }

void DrawFocusSprite(uint32_t id, int16_t x, int16_t y) {
  const int32_t phase = int32_t(AnimationMs() % uint32_t(FOCUS_PULSE_MS));
  const int32_t half = FOCUS_PULSE_MS / 2;
  const int32_t wave = phase < half ? phase : FOCUS_PULSE_MS - phase;  // 0 .. half
  const int16_t opacity = int16_t(FOCUS_OPACITY_LOW + (100 - FOCUS_OPACITY_LOW) * wave / half);
  DrawSprite(id, int16_t(x + FOCUS_SHADOW_OFFSET), int16_t(y + FOCUS_SHADOW_OFFSET), DRAW_ALPHA | DRAW_FILL,
             Colours().black, FOCUS_SHADOW_OPACITY);
  DrawSprite(id, x, y, DRAW_ALPHA | DRAW_FILL, MakeColour(FOCUS_RED, FOCUS_GREEN, FOCUS_BLUE), opacity);
}

int16_t ChosenWidget(int16_t hot, const InputEvent& mouseEvent) {
  int16_t chosen = g_focus.chosen;
  g_focus.chosen = -1;
  if (mouseEvent.kind == EVENT_RELEASE && mouseEvent.code == MOUSE_LEFT) chosen = hot;
  if (chosen >= 0) g_focus.lastChosen = chosen;
  return chosen;
}

const Widget* WidgetAt(int slot) { return slot >= 0 && slot < WIDGET_SLOTS ? &g_widgets[slot] : nullptr; }

int16_t UpdateWidgets() {
  InputEvent key, pad;
  PopKeyEvent(&key);
  FocusCommand(NavFromKey(key));
  PopPadEvent(&pad);
  FocusCommand(NavFromPad(pad));
  int16_t mx, my;
  MousePosition(&mx, &my);
  const int16_t hot = DrawSlots(mx, my);
  if (!g_notice.showing) return hot;
  NoticeFrame(mx, my);
  return -1;
}

void DrawWidgets() {
  int16_t mx, my;
  MousePosition(&mx, &my);
  DrawSlots(mx, my);
}

void ShowNotice(const char* heading, const char* text, int16_t centreX) {
  g_notice.showing = true;
  g_notice.centreX = centreX > 0 ? centreX : int16_t(Screens().layoutWidth / 2);
  TextCopy(g_notice.heading, sizeof g_notice.heading, heading ? heading : "");
  TextCopy(g_notice.text, sizeof g_notice.text, text ? text : "");
}

bool NoticeShowing() { return g_notice.showing; }
const char* NoticeHeading() { return g_notice.showing ? g_notice.heading : ""; }
const char* NoticeText() { return g_notice.showing ? g_notice.text : ""; }

void DrawMenuBackground() {
  const StandardColours& c = Colours();
  for (int r = 0; r < BAND_ROWS; ++r) {
    const int16_t y = int16_t(-33 + 126 * r);
    for (int k = 0; k < 4; ++k)
      DrawSprite(SPRITE_BAND_UPPER, int16_t(g_bandOffsetA[r] / 8 + k * 340 - 340), y, DRAW_OPAQUE, c.white,
                 DRAW_ALPHA_DEFAULT);
    g_bandOffsetA[r] = int16_t(g_bandOffsetA[r] + 5 - r);
    if (g_bandOffsetA[r] >= BAND_PERIOD) g_bandOffsetA[r] = int16_t(g_bandOffsetA[r] - BAND_PERIOD);
  }
  for (int r = 0; r < BAND_ROWS; ++r) {
    const int16_t y = int16_t(55 + 126 * r);
    for (int k = 0; k < 4; ++k) {
      const int16_t x = int16_t(g_bandOffsetB[r] / 8 + k * 340 - 340);
      DrawSprite(SPRITE_BAND_LOWER_TOP, x, int16_t(y - 9), DRAW_ALPHA, c.white, DRAW_ALPHA_DEFAULT);
      DrawSprite(SPRITE_BAND_LOWER, x, y, DRAW_OPAQUE, c.white, DRAW_ALPHA_DEFAULT);
      DrawSprite(SPRITE_BAND_LOWER_BOTTOM, x, int16_t(y + 48), DRAW_ALPHA, c.white, DRAW_ALPHA_DEFAULT);
    }
    g_bandOffsetB[r] = int16_t(g_bandOffsetB[r] - (r + 2));
    if (g_bandOffsetB[r] < 0) g_bandOffsetB[r] = int16_t(g_bandOffsetB[r] + BAND_PERIOD);
  }
  const uint16_t border = MakeColour(0, 24, 0);
  const uint8_t f = DRAW_ALPHA | DRAW_FILL;
  for (int16_t y = 20; y <= 560; y = int16_t(y + 20)) {
    DrawSprite(SPRITE_BORDER + 3, 0, y, f, border, DRAW_ALPHA_DEFAULT);
    DrawSprite(SPRITE_BORDER + 5, 780, y, f, border, DRAW_ALPHA_DEFAULT);
  }
  for (int16_t x = 20; x <= 760; x = int16_t(x + 20)) {
    DrawSprite(SPRITE_BORDER + 1, x, 0, f, border, DRAW_ALPHA_DEFAULT);
    DrawSprite(SPRITE_BORDER + 7, x, 580, f, border, DRAW_ALPHA_DEFAULT);
  }
  DrawSprite(SPRITE_BORDER + 0, 0, 0, f, border, DRAW_ALPHA_DEFAULT);
  DrawSprite(SPRITE_BORDER + 2, 780, 0, f, border, DRAW_ALPHA_DEFAULT);
  DrawSprite(SPRITE_BORDER + 6, 0, 580, f, border, DRAW_ALPHA_DEFAULT);
  DrawSprite(SPRITE_BORDER + 8, 780, 580, f, border, DRAW_ALPHA_DEFAULT);
}

void DrawLogo() {
  const int16_t x = int16_t(Screens().layoutWidth / 2 - SpriteWidth(SPRITE_LOGO) / 2);
  DrawSprite(SPRITE_LOGO, x, int16_t(13 * UiScale()), DRAW_ALPHA, Colours().white, DRAW_ALPHA_DEFAULT);
}

void DrawPanel(int columns, int rows, uint16_t colour, int verticalOffset, int centreX) {
  if (columns < 1 || rows < 1) return;
  const int s = UiScale();
  const int tile = 16 * s;
  const int centre = centreX > 0 ? centreX : Screens().layoutWidth / 2;
  const int left = centre - columns * tile / 2;
  const int top = Screens().layoutHeight / 2 - rows * 8 * s - verticalOffset * s;
  for (int r = 0; r < rows; ++r) {
    const int row = r == 0 ? 0 : (r == rows - 1 ? 2 : 1);
    for (int c = 0; c < columns; ++c) {
      // A one-column box takes the right-hand pieces.
      const int column = (c == columns - 1) ? 2 : (c == 0 ? 0 : 1);
      DrawSprite(SPRITE_PANEL + uint32_t(3 * row + column), int16_t(left + c * tile), int16_t(top + r * tile),
                 DRAW_ALPHA | DRAW_FILL, colour, 66);
    }
  }
}

void UpdateGlints(int attempts, int threshold) {
  const int w = Screens().layoutWidth, h = Screens().layoutHeight;
  for (int a = 0; a < attempts; ++a) {
    const int16_t x = int16_t(EffectsRandomRange(35, w - 35));
    const int16_t y = int16_t(EffectsRandomRange(5, h - 35));
    if (ColourBrightness(GetPixel(x, y)) < threshold) continue;
    for (int i = 0; i < GLINT_RECORDS; ++i) {
      if (g_glints[i].active) continue;
      g_glints[i] = Glint{true, GLINT_LIFE, x, y, 0};
      if (i >= g_glintCount) g_glintCount = i + 1;
      break;
    }
    break;
  }
  int lastActive = -1;
  for (int i = 0; i < g_glintCount; ++i) {
    Glint& g = g_glints[i];
    if (!g.active) continue;
    lastActive = i;
    g.frame = uint16_t((g.frame + 1) % GLINT_FRAMES);
    const uint32_t id = SPRITE_GLINT + g.frame / 2;
    DrawSprite(id, int16_t(g.x - SpriteWidth(id) / 2), int16_t(g.y - SpriteHeight(id) / 2), DRAW_ALPHA | DRAW_FILL,
               Colours().white, int16_t(g.life < 100 ? g.life : 100));
    g.life = int16_t(g.life - 6);
    if (g.life < 6) g.active = false;
  }
  if (lastActive + 1 < g_glintCount) g_glintCount = lastActive + 1;
}

void DrawVersion(int16_t x, int16_t y) {
  for (const char* p = "v1.1.1"; *p; ++p) {
    uint32_t id = SPRITE_VERSION_V;
    if (*p == '.')
      id = SPRITE_VERSION_DOT;
    else if (*p >= '0' && *p <= '9')
      id = SPRITE_VERSION_DIGIT + uint32_t(*p - '0');
    DrawSprite(id, x, y, DRAW_BLEND, Colours().white, DRAW_ALPHA_DEFAULT);
    x = int16_t(x + (*p == '.' ? 4 : 6));
  }
}

int GlintCount() { return g_glintCount; }

void WidgetsResetForTest() {
  for (Widget& w : g_widgets) w = Widget();
  g_notice = Notice();
  g_focus = Focus();
  g_memory = NoMemory();
  for (Glint& g : g_glints) g = Glint{};
  g_glintCount = 0;
  for (int r = 0; r < BAND_ROWS; ++r) g_bandOffsetA[r] = g_bandOffsetB[r] = 0;
}
