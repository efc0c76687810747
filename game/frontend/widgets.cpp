#include "game/frontend/widgets.h"

#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sprites.h"
#include "game/play/random.h"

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

struct Glint {
  bool active;
  int16_t life;
  int16_t x, y;
  uint16_t frame;  // 0 to 17
};

Widget g_widgets[WIDGET_SLOTS];
Notice g_notice;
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

// Draws one button; true when it is hot (for a disabled standard button
// "hot" only means it is drawn sunk). dimmed: drawn as disabled whatever
// its flags (the screen's buttons under a notice).
bool DrawButton(const Widget& w, int16_t mx, int16_t my, bool dimmed) {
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
  // Raised labels are always in font 0, the only font the game builds.
  if (raised) SelectFont(0);
  const uint8_t textFlags = disabled ? (TEXT_CENTRE | TEXT_SOFT) : (TEXT_CENTRE | TEXT_SHADOW);
  DrawText(int16_t(w.x + hot * s), int16_t(top + hot * s + (ph - FontLineHeight()) / 2), w.text, textFlags, c.white,
           DRAW_ALPHA_DEFAULT);
  return hot != 0 && !disabled;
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
  TextCopy(ok.text, sizeof ok.text, "OK");
  const bool hot = DrawButton(ok, mx, my, false);
  InputEvent e;
  for (PopMouseEvent(&e); e.kind != EVENT_NONE; PopMouseEvent(&e))
    if (hot && e.kind == EVENT_RELEASE && e.code == 0) CloseNotice();
}

// Draws the active slots (with a notice showing, the ones it leaves
// visible, faint) and returns the one under the mouse, or -1.
int16_t DrawSlots(int16_t mx, int16_t my) {
  int16_t hot = -1;
  for (int i = 0; i < WIDGET_SLOTS; ++i) {
    const Widget& w = g_widgets[i];
    if (!w.active || (g_notice.showing && (i == WIDGET_NOTICE_SLOT || UnderNotice(w)))) continue;
    if (w.style != WIDGET_STYLE_STANDARD && w.style != WIDGET_STYLE_RAISED) continue;
    if (DrawButton(w, mx, my, g_notice.showing) && !(w.flags & (WIDGET_DISABLED_BIT | WIDGET_HIDDEN_BIT)))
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
}

const Widget* WidgetAt(int slot) { return slot >= 0 && slot < WIDGET_SLOTS ? &g_widgets[slot] : nullptr; }

int16_t UpdateWidgets() {
  InputEvent discarded;
  PopKeyEvent(&discarded);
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
  for (Glint& g : g_glints) g = Glint{};
  g_glintCount = 0;
  for (int r = 0; r < BAND_ROWS; ++r) g_bandOffsetA[r] = g_bandOffsetB[r] = 0;
}
