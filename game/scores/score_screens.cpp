#include "game/scores/score_screens.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/app/pad_input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "engine/storage/settings_store.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/game_sprites.h"
#include "game/frontend/menu_screens.h"
#include "game/frontend/save_report.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"
#include "game/scores/name_picker.h"
#include "game/scores/score_online.h"
#include "game/scores/score_submit.h"
#include "game/scores/score_table.h"

namespace {

constexpr int16_t OK_X = 624, OK_Y = 434;
constexpr int16_t NAME_PICKER_HINT_Y = 490, NAME_PICKER_HINT_STEP = 32;  // two lines below the name field
constexpr int16_t ROW_TOP = 92, ROW_STEP = 28;
constexpr uint8_t TEXT_STYLE = TEXT_CENTRE | TEXT_SHADOW;
constexpr size_t WEB_ADDRESS_CAPACITY = 1024;  // bytes of a web page address, terminator included
constexpr int16_t STATISTICS_BUTTON_X = 700, STATISTICS_BUTTON_Y = -4;

enum NameEntrySlot { NAME_END = 0, NAME_FIELD = 1, NAME_RESTART = 2 };
enum ScoresSlot {
  SCORES_BACK, SCORES_SHARE, SCORES_RESET, SCORES_YES, SCORES_NO, SCORES_VISIT, SCORES_STATISTICS, SCORES_BUTTONS
};

enum ShareMessage { SHARE_MESSAGE_ALL, SHARE_MESSAGE_ERROR, SHARE_MESSAGE_NOT_ALL, SHARE_MESSAGE_NO_SERVER };

uint8_t g_view = SCORES_VIEW_TABLE;
const char* g_shareMessage = "";  // the sharing view's message drawn last
// Set once a row failed in this round of sharing: the server is taken as
// down and the rows after it are not tried.
bool g_shareGivenUp = false;
uint8_t g_pulse = 0;
bool g_newHighScore = false;

// The letter picker of a pad on screen 8: shown once a pad was used there.
struct Picker {
  bool shown = false;
  int position = 0;
};
Picker g_picker;

int16_t W() { return int16_t(Screens().layoutWidth); }
int16_t H() { return int16_t(Screens().layoutHeight); }
int16_t S() { return int16_t(Screens().uiScale); }

FinishedGame (*g_finishedGame)() = nullptr;
ScoreReplayHooks g_replays;

// The play marker of a row with a replay, right of the score column.
constexpr int16_t REPLAY_MARK_X = 670;
constexpr int16_t REPLAY_MARK_HEIGHT = 21;  // pixels, odd: a point in the middle
// A row's box for the pointer: the text line and a little around it.
constexpr int16_t ROW_LEFT = 110, ROW_RIGHT = 700, ROW_ABOVE = 6;

bool RowHasReplay(uint32_t rank) {
  const ScoreEntry* e = ScoreEntryAt(rank);
  return e && e->attachmentSize > 0 && g_replays.isReplay && g_replays.isReplay(e->attachment, e->attachmentSize);
}

uint32_t ShownRows() { return uint32_t(ScoreListLength() < SCORE_SHOWN ? ScoreListLength() : SCORE_SHOWN); }

// The keys' and pads' way to the replays: the focus moves from the buttons
// up onto the rows that have one and back, and Return, Space or A watches
// the row it is on. -1: the focus is on the buttons.
int g_rowFocus = -1;
int g_rowChosen = -1;  // pressed this frame, to watch

// The next row with a replay above (up) or below the row given (-1: the
// buttons, which lie below the rows); -1 past the first or the last, for
// the buttons again.
int NextReplayRow(int from, bool up) {
  const int shown = int(ShownRows());
  if (up) {
    for (int r = (from < 0 ? shown : from) - 1; r >= 0; --r)
      if (RowHasReplay(uint32_t(r))) return r;
  } else {
    for (int r = from < 0 ? 0 : from + 1; r < shown; ++r)
      if (RowHasReplay(uint32_t(r))) return r;
  }
  return -1;
}

bool RowFocusShown() {
  return g_view == SCORES_VIEW_TABLE && g_rowFocus >= 0 && KeysMovedLast() && RowHasReplay(uint32_t(g_rowFocus));
}

// The table's commands for the rows, before the buttons see them. The
// statistics button lies above the rows, the other buttons below them: up
// and down pass from the one side through the rows to the other.
bool TakeRowCommand(NavCommand command) {
  if (!RowFocusShown()) g_rowFocus = -1;
  if (g_view != SCORES_VIEW_TABLE) return false;
  switch (command) {
    case NAV_UP:
    case NAV_DOWN: {
      // Hidden, the focus first only shows again, on the buttons.
      if (!KeysMovedLast()) return false;
      const bool up = command == NAV_UP;
      // The button the focus rests on while it is on the rows.
      const bool fromTop = FocusedWidget() == SCORES_STATISTICS;
      if (g_rowFocus < 0 && up == fromTop) return false;  // away from the rows: the buttons move
      const int next = NextReplayRow(g_rowFocus, up);
      if (next < 0 && g_rowFocus < 0) return false;  // no row to go to
      g_rowFocus = next;
      NoteKeysMoved();
      // Off the rows towards the button they came from, it shows again;
      // towards the other side, the buttons move on from it past the rows.
      return next >= 0 || up == fromTop;
    }
    case NAV_LEFT:
    case NAV_RIGHT:
      return g_rowFocus >= 0;  // a row has nothing beside it
    case NAV_ACTIVATE:
      if (g_rowFocus < 0) return false;
      g_rowChosen = g_rowFocus;
      return true;
    default:
      return false;
  }
}

// The shown row under the pointer, or -1.
int RowUnderPointer(uint32_t shown) {
  int16_t x, y;
  MousePosition(&x, &y);
  if (x < ROW_LEFT || x > ROW_RIGHT) return -1;
  for (uint32_t i = 0; i < shown; ++i) {
    const int16_t top = int16_t(ROW_TOP - ROW_ABOVE + ROW_STEP * int(i));
    if (y >= top && y < top + ROW_STEP) return int(i);
  }
  return -1;
}

// A small gold triangle pointing right, over its shadow.
void DrawReplayMark(int16_t y, bool hot) {
  const uint16_t gold = hot ? MakeColour(255, 255, 140) : MakeColour(212, 212, 40);
  for (int pass = 0; pass < 2; ++pass) {
    const int16_t dx = pass == 0 ? 2 : 0;
    const uint16_t colour = pass == 0 ? Colours().black : gold;
    for (int16_t r = 0; r < REPLAY_MARK_HEIGHT; ++r) {
      const int16_t w = r <= REPLAY_MARK_HEIGHT / 2 ? r : int16_t(REPLAY_MARK_HEIGHT - 1 - r);
      DrawLine(int16_t(REPLAY_MARK_X + dx), int16_t(y + r + dx), int16_t(REPLAY_MARK_X + dx + w), int16_t(y + r + dx),
               colour, DRAW_MODE_SOLID);
    }
  }
}

// The seal of a row whose replay the score server verified in this run: a
// gold rosette with a green tick, in the level column's free right part.
constexpr int16_t VERIFIED_SEAL_X = 556;     // its centre
constexpr float VERIFIED_SEAL_RADIUS = 10.5f;  // pixels, to the middle of its notched rim
constexpr int VERIFIED_SEAL_POINTS = 12;

// The rosette's outline: the radius at a point, notched VERIFIED_SEAL_POINTS times.
bool InSeal(int dx, int dy) {
  const float angle = std::atan2(float(dy), float(dx));
  const float edge = VERIFIED_SEAL_RADIUS + 1.0f * std::cos(float(VERIFIED_SEAL_POINTS) * angle);
  return float(dx * dx + dy * dy) <= edge * edge;
}

void DrawVerifiedSeal(int16_t cx, int16_t cy) {
  const int reach = int(VERIFIED_SEAL_RADIUS) + 2;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (InSeal(dx - 2, dy - 2))
        DrawLine(int16_t(cx + dx), int16_t(cy + dy), int16_t(cx + dx), int16_t(cy + dy), Colours().black,
                 DRAW_MODE_SOLID);
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (!InSeal(dx, dy)) continue;
      const float d = std::sqrt(float(dx * dx + dy * dy));
      // The rim darker; the face lit from above, brighter at its top.
      const int light = 30 - 3 * dy;
      const uint16_t colour =
          d > VERIFIED_SEAL_RADIUS - 2.5f
              ? MakeColour(176, 140, 24)
              : MakeColour(uint8_t(std::min(255, 215 + light / 2)), uint8_t(std::min(255, 180 + light)), 60);
      DrawLine(int16_t(cx + dx), int16_t(cy + dy), int16_t(cx + dx), int16_t(cy + dy), colour, DRAW_MODE_SOLID);
    }
  }
  const uint16_t tick = MakeColour(24, 96, 40);
  for (int16_t t = 0; t < 3; ++t) {
    DrawLine(int16_t(cx - 5), int16_t(cy - 1 + t), int16_t(cx - 2), int16_t(cy + 2 + t), tick, DRAW_MODE_SOLID);
    DrawLine(int16_t(cx - 2), int16_t(cy + 2 + t), int16_t(cx + 5), int16_t(cy - 5 + t), tick, DRAW_MODE_SOLID);
  }
}

FinishedGame LastGame() {
  if (g_finishedGame) return g_finishedGame();
  return {"", 0, 0, 0, 0, 0};
}

int32_t LastScore() { return LastGame().score; }

void DrawCentred(int16_t x, int16_t y, const char* text) {
  DrawText(x, y, text, TEXT_STYLE, Colours().white, DRAW_ALPHA_DEFAULT);
}

// The online scores page: the setting, or else the score server's own page
// ("http://HOST/" with the server setting as written); false without either.
bool ScoresPage(char* address, size_t capacity) {
  const char* page = SettingGet(SETTING_SCORES_PAGE);
  if (page && page[0]) return TextCopy(address, capacity, page);
  ScoreServerAddress server;
  if (!ParseScoreServer(SettingGet(SETTING_SCORE_SERVER), &server)) return false;
  TextFormat(address, capacity, "http://%s/", server.hostHeader);
  return true;
}

bool HasScoresPage() {
  char address[WEB_ADDRESS_CAPACITY];
  return ScoresPage(address, sizeof address);
}

// --- screen 8 parts ------------------------------------------------------------

// A pad enters the name with the letter picker: the D-pad or the stick
// picks letters and moves, B erases, A or Start enters the name as Return
// does.
void PickLetters(char* name) {
  InputEvent e;
  for (PopPadEvent(&e); e.kind != EVENT_NONE; PopPadEvent(&e)) {
    const NavCommand nav = NavFromPad(e);
    if (nav != NAV_NONE || e.code == PAD_B) NoteKeysMoved();  // the pad is in use: the next screen shows its focus
    if (!g_picker.shown && (NavMoves(nav) || (e.kind == EVENT_PRESS && e.code == PAD_B))) {
      g_picker.shown = true;
      g_picker.position = NamePickerStart(name, PLAYER_NAME_MAX);
    }
    static const PickerStep steps[] = {PICKER_UP, PICKER_DOWN, PICKER_LEFT, PICKER_RIGHT};
    if (NavMoves(nav))
      NamePickerStep(name, PLAYER_NAME_MAX, &g_picker.position, steps[nav - NAV_UP]);
    else if (e.kind == EVENT_PRESS && e.code == PAD_B)
      NamePickerStep(name, PLAYER_NAME_MAX, &g_picker.position, PICKER_ERASE);
    else if ((e.kind == EVENT_PRESS && e.code == PAD_A) || (e.kind == EVENT_RELEASE && e.code == PAD_START))
      OnCharacter(13);
  }
}

// The picker's place in the name field: small arrows above and below the
// letter it changes (or the place after the letters).
void DrawPicker(const char* label, const char* name) {
  const Widget* field = WidgetAt(NAME_FIELD);
  if (!g_picker.shown || !field || !field->active) return;
  SelectFont(0);
  const int32_t first = Screens().uiSprites[UI_SPRITE_RAISED];
  const int16_t ph = first >= 0 ? int16_t(SpriteHeight(uint32_t(first))) : 0;
  const int p = g_picker.position;
  char before[PLAYER_NAME_MAX + 2] = "{";
  TextAppend(before, sizeof before, name);
  before[p + 1] = 0;
  char letter[2] = {name[p] ? name[p] : '_', 0};
  const int16_t left = int16_t(field->x - MeasureText(label, 0) / 2);
  const int16_t centre = int16_t(left + MeasureText(before, 0) + MeasureText(letter, 0) / 2);
  const int16_t textTop = int16_t(field->y + (ph - FontLineHeight()) / 2);
  // The row-end arrows of the line hint, pointing up (0) and down (3).
  const int16_t arrow = int16_t(SpriteWidth(SPRITE_HINT_END));
  DrawSprite(SPRITE_HINT_END, int16_t(centre - arrow / 2), int16_t(textTop - arrow + 4), DRAW_ALPHA, Colours().white,
             DRAW_ALPHA_DEFAULT);
  DrawSprite(SPRITE_HINT_END + 3, int16_t(centre - arrow / 2), int16_t(textTop + FontLineHeight() - 4), DRAW_ALPHA,
             Colours().white, DRAW_ALPHA_DEFAULT);
}

// A pad is at hand for the name: one is connected, or the picker shows.
bool NamePickerHinted() { return g_picker.shown || PadsConnected() > 0; }

// Returns true when the name was entered (the screen has switched).
bool AskForName() {
  InputEvent mouse;
  PopMouseEvent(&mouse);
  char* name = LastNameBuffer();
  if (TextLength(name) > size_t(PLAYER_NAME_MAX)) name[PLAYER_NAME_MAX] = 0;
  PickLetters(name);
  if (!EditTextLine(name, PLAYER_NAME_MAX)) {  // Return was typed
    const FinishedGame game = LastGame();
    errno = 0;
    const bool saved =
        ScoreEnterPlayer(name, game.kind, game.score, game.level, game.ticks, game.replay, game.replaySize);
    const int reason = errno;
    g_newHighScore = false;
    ClearKeyEvents();
    ClearMouseEvents();
    StartTransition();
    GoToScreen(SCREEN_HIGH_SCORES, 0);
    if (!saved) ReportNotSaved(SAVE_FAILED_SCORES, reason, false);
    return true;
  }
  const StandardColours& c = Colours();
  if (name[0]) {
    ClearHitRegions();
    SetHitRegion(1, OK_X, OK_Y, 50, 25);
    if (HitTestMouse(0) == 1) {
      if (mouse.kind == EVENT_RELEASE) OnCharacter(13);
      DrawSprite(SPRITE_OK, OK_X, OK_Y, DRAW_TINTED_COPY, c.white, DRAW_ALPHA_DEFAULT);
    } else {
      DrawSprite(SPRITE_OK, OK_X + 2, OK_Y + 2, DRAW_TINT, c.black, DRAW_ALPHA_DEFAULT);
      DrawSprite(SPRITE_OK, OK_X - 1, OK_Y - 1, 0, c.white, DRAW_ALPHA_DEFAULT);
    }
  }
  const int16_t s = S();
  DrawCentred(int16_t(W() / 2), int16_t(170 * s), Tr("Well done! A new High Score!"));
  // With a pad at hand the prompt names the letter picker and how it goes.
  const bool pad = NamePickerHinted();
  DrawCentred(int16_t(W() / 2), int16_t(185 * s), Tr(pad ? NAME_PROMPT_PAD : NAME_PROMPT_KEYS));
  if (pad)
    for (int line = 0; line < 2; ++line)
      DrawCentred(int16_t(W() / 2), int16_t(NAME_PICKER_HINT_Y + line * NAME_PICKER_HINT_STEP), Tr(NAME_PICKER_HINT[line]));
  char label[PLAYER_NAME_MAX + 8];
  const bool blink = TextLength(name) < size_t(PLAYER_NAME_MAX) && (ElapsedSeconds() & 1u);
  TextFormat(label, sizeof label, blink ? "{%s_}" : "{%s }", name);
  SetWidgetText(NAME_FIELD, label);
  UpdateWidgets();
  DrawPicker(label, name);
  return false;
}

void OfferRestartOrEnd() {
  const int16_t s = S();
  RemoveWidget(NAME_FIELD);
  const int16_t hot = UpdateWidgets();
  AddButton(NAME_RESTART, int16_t(W() / 2 - 50 * s), int16_t(H() - 50 * s), 5, Tr("Restart"), WIDGET_NORMAL);
  AddButton(NAME_END, int16_t(W() / 2 + 50 * s), int16_t(H() - 50 * s), 5, Tr("End"), WIDGET_NORMAL);
  InputEvent mouse;
  PopMouseEvent(&mouse);
  const int16_t chosen = ChosenWidget(hot, mouse);
  if (chosen == NAME_END) {
    StartTransition();
    GoToScreen(SCREEN_MAIN_MENU, 0);
    PlayGameSound(SOUND_SELECT1, 0);
  } else if (chosen == NAME_RESTART) {
    StartTransition();
    GoToScreen(SCREEN_PLAY, 0);
    PlayGameSound(SOUND_SELECT1, 0);
  }
}

// --- screen 7 parts --------------------------------------------------------------

void SetViewFlags() {
  // Flags of each button per view; 0 leaves a button as it is.
  static const uint8_t flags[SCORES_BUTTONS][3] = {
      // confirm        table          sharing
      {WIDGET_DISABLED, WIDGET_NORMAL, 0},               // Back
      {WIDGET_DISABLED, WIDGET_NORMAL, WIDGET_HIDDEN},   // Share Scores
      {WIDGET_DISABLED, WIDGET_NORMAL, WIDGET_HIDDEN},   // Reset Scores
      {WIDGET_NORMAL, WIDGET_HIDDEN, 0},                 // Yes
      {WIDGET_NORMAL, WIDGET_HIDDEN, 0},                 // No!
      {WIDGET_HIDDEN, WIDGET_HIDDEN, WIDGET_NORMAL},     // Visit Online Scores Page
      {WIDGET_DISABLED, WIDGET_NORMAL, WIDGET_HIDDEN},   // Statistics
  };
  for (int slot = 0; slot < SCORES_BUTTONS; ++slot) {
    uint8_t f = flags[slot][g_view <= SCORES_VIEW_SHARING ? g_view : SCORES_VIEW_TABLE];
    if (slot == SCORES_VISIT && f == WIDGET_NORMAL && !HasScoresPage()) f = WIDGET_DISABLED;
    if (f) SetWidgetFlags(slot, f);
  }
  // Escape and the pad's B answer the reset question with "No!".
  SetBackButton(g_view == SCORES_VIEW_CONFIRM_RESET ? SCORES_NO : SCORES_BACK);
}

void DrawTableFrame() {
  const uint16_t gold = MakeColour(212, 212, 40);
  DrawMenuBackground();
  DrawCentred(int16_t(W() / 2), int16_t(10 * S()), Tr("Yolkshaper High Scores"));
  DrawPanel(19, 15, MakeColour(20, 40, 20), 7, 0);
  const uint16_t white = Colours().white;
  // TRANSLATORS: the high-score table's column headings.
  DrawText(160, 60, Tr("Name"), 0, white, DRAW_ALPHA_DEFAULT);
  DrawText(480, 60, Tr("Level"), 0, white, DRAW_ALPHA_DEFAULT);
  DrawText(580, 60, Tr("Score"), 0, white, DRAW_ALPHA_DEFAULT);
  static const int16_t rules[] = {89, 90};
  static const int16_t columns[] = {157, 158, 477, 478, 577, 578};
  for (int16_t y : rules) DrawLine(130, y, 660, y, gold, DRAW_MODE_SOLID);
  for (int16_t x : columns) DrawLine(x, 62, x, 512, gold, DRAW_MODE_SOLID);
}

const char* ShareMessageText(int code) {
  switch (code) {
    case SHARE_MESSAGE_ALL:
      return TrMark(
          "All scores shared with online server. Visit the Online Scores Page to see how your scores compare "
          "with other players!");
    case SHARE_MESSAGE_ERROR:
      return TrMark("There was an error sending scores to the server. Please try again later.");
    case SHARE_MESSAGE_NO_SERVER:
      return SHARE_NO_SERVER_TEXT;
    default:
      return TrMark("Not all scores could be submitted. Some scores may be from an old or incorrect version.");
  }
}

int16_t ShareMessageY(int code) {
  if (code == SHARE_MESSAGE_ALL) return int16_t(H() / 2 - 80);
  if (code == SHARE_MESSAGE_ERROR) return int16_t(H() / 2 - 60);
  if (code == SHARE_MESSAGE_NO_SERVER) return int16_t(H() / 2 - 95);
  return int16_t(H() / 2 - 75);
}

void DrawRows() {
  const uint16_t white = Colours().white;
  int message = SHARE_MESSAGE_ALL;
  const uint32_t shown = uint32_t(ScoreListLength() < SCORE_SHOWN ? ScoreListLength() : SCORE_SHOWN);
  for (uint32_t i = 0; i < shown; ++i) {
    const int16_t y = int16_t(ROW_TOP + ROW_STEP * int(i));
    char text[32];
    TextFormat(text, sizeof text, "%d", int(i + 1));
    DrawText(130, y, text, TEXT_STYLE, white, DRAW_ALPHA_DEFAULT);
    DrawText(164, y, ScoreText(i, SCORE_TEXT_NAME), TEXT_SHADOW, white, DRAW_ALPHA_DEFAULT);
    const int32_t level = ScoreValue(i, SCORE_VALUE_LEVEL);
    if (level > 0) {
      TextFormat(text, sizeof text, "%d", int(level));
      DrawText(480, y, text, TEXT_SHADOW, white, DRAW_ALPHA_DEFAULT);
    }
    if (ScoreVerifyStatus(i) == VERIFY_OK) DrawVerifiedSeal(VERIFIED_SEAL_X, int16_t(y + 11));
    const int32_t score = ScoreValue(i, SCORE_VALUE_SCORE);
    TextFormat(text, sizeof text, "%d", int(score));
    DrawText(580, y, text, TEXT_SHADOW, white, DRAW_ALPHA_DEFAULT);
    const int16_t scoreWidth = int16_t(MeasureText(text, 0));
    if (g_view == SCORES_VIEW_SHARING) {
      const int32_t status = ScoreShareStatus(i);
      if (status != 0) {
        uint32_t icon = SPRITE_SHARE_FAILED;
        if (status == SHARE_ACCEPTED) icon = SPRITE_SHARE_OK;
        if (status == SHARE_KNOWN) icon = SPRITE_SHARE_DUPLICATE;
        DrawSprite(icon, int16_t(585 + scoreWidth), int16_t(89 + ROW_STEP * int(i)), DRAW_ALPHA, white,
                   DRAW_ALPHA_DEFAULT);
        if (status == SHARE_REFUSED) message = SHARE_MESSAGE_NOT_ALL;
        if (status == SHARE_FAILED) message = SHARE_MESSAGE_ERROR;
      }
    } else if (score == LastScore() && LastScore() > 0) {
      g_pulse = uint8_t(g_pulse + 1 > 100 ? 0 : g_pulse + 1);
      const int16_t opacity = int16_t(g_pulse < 50 ? g_pulse + 50 : 150 - g_pulse);
      for (int16_t x = 0; x < W(); x = int16_t(x + 40))
        DrawSprite(SPRITE_HIGHLIGHT, x, int16_t(77 + ROW_STEP * int(i)), DRAW_ALPHA | DRAW_FILL,
                   MakeColour(90, 250, 90), opacity);
    }
    // A row with a replay: its mark, and a band while the pointer (or the
    // keys' focus, while they moved last) is on it.
    if (g_view == SCORES_VIEW_TABLE && RowHasReplay(i)) {
      const bool hot = KeysMovedLast() ? RowFocusShown() && g_rowFocus == int(i) : RowUnderPointer(shown) == int(i);
      if (hot)
        for (int16_t x = 0; x < W(); x = int16_t(x + 40))
          DrawSprite(SPRITE_HIGHLIGHT, x, int16_t(77 + ROW_STEP * int(i)), DRAW_ALPHA | DRAW_FILL,
                     MakeColour(212, 212, 40), 45);
      DrawReplayMark(int16_t(y + 1), hot);
    }
  }
  if (g_view == SCORES_VIEW_SHARING) {
    // Without a score server nothing can go anywhere: say where to set one.
    ScoreServerAddress server;
    if (!ParseScoreServer(SettingGet(SETTING_SCORE_SERVER), &server)) message = SHARE_MESSAGE_NO_SERVER;
    g_shareMessage = Tr(ShareMessageText(message));
    const uint16_t green = MakeColour(20, 50, 20);
    for (int k = 0; k < 3; ++k) DrawPanel(17, 7, green, 7, 0);
    DrawPanel(18, 8, green, 7, 0);
    DrawTextWrapped(int16_t(W() / 2 - 250), ShareMessageY(message), 500, g_shareMessage, TEXT_STYLE,
                    white, DRAW_ALPHA_DEFAULT);
  }
}

// Sends every shown row that has a level and was not sent in this run, in
// row order, each with its replay for verification. Each goes out over the
// whole screen as it stands (the table with the rows sent so far and their
// icons, the buttons), the waiting animation turning beside its score. Once
// a row or its replay fails for want of a connection or an answer the rest
// fail without being tried, so a dead server costs one wait, not one per
// row.
void ShareRows() {
  const uint32_t shown = uint32_t(ScoreListLength() < SCORE_SHOWN ? ScoreListLength() : SCORE_SHOWN);
  bool sent = false;
  for (uint32_t i = 0; i < shown; ++i) {
    if (ScoreValue(i, SCORE_VALUE_LEVEL) <= 0 || ScoreShareStatus(i) != SHARE_NOT_SENT) continue;
    sent = true;
    if (g_shareGivenUp) {
      SetScoreShareStatus(i, SHARE_FAILED);
      continue;
    }
    DrawTableFrame();
    DrawRows();
    DrawWidgets();
    char text[32];
    TextFormat(text, sizeof text, "%d", int(ScoreValue(i, SCORE_VALUE_SCORE)));
    SetShareAnimation(SPRITE_WAITING, int16_t(590 + MeasureText(text, 0)), int16_t(ROW_TOP + ROW_STEP * int(i) + 3),
                      3);
    if (SubmitScore(i, "Yolkshaper") == SHARE_FAILED || ScoreVerifyStatus(i) == VERIFY_FAILED) g_shareGivenUp = true;
  }
  // The next game's seed, asked for while the player looks at the table.
  if (sent && !g_shareGivenUp) OnlineSeedFetch();
}

}  // namespace

void SetFinishedGameSource(FinishedGame (*read)()) { g_finishedGame = read; }

void ScoresUseReplays(const ScoreReplayHooks& hooks) { g_replays = hooks; }

uint8_t ScoresView() { return g_view; }
int ScoresFocusedRow() { return RowFocusShown() ? g_rowFocus : -1; }
const char* ShareMessageShown() { return g_view == SCORES_VIEW_SHARING ? g_shareMessage : ""; }
bool NewHighScorePending() { return g_newHighScore; }

const char* NamePromptShown() {
  if (CurrentScreenId() != SCREEN_NAME_ENTRY || !g_newHighScore) return "";
  return Tr(NamePickerHinted() ? NAME_PROMPT_PAD : NAME_PROMPT_KEYS);
}

// --- screen 8 ----------------------------------------------------------------------

bool NameEntryOpen(uint8_t argument) {
  // A game ended by saving it is not over: its score goes into the table
  // when the continued game ends, not twice.
  if (argument == 0)
    g_newHighScore = LastGame().mode == 0 && ScoreValue(SCORE_SHOWN - 1, SCORE_VALUE_SCORE) < LastScore();
  AddRaisedButton(NAME_FIELD, int16_t(W() / 2), 420, 11, "", WIDGET_NORMAL);
  ClearCharEvents();
  g_picker = Picker();
  return true;
}

void NameEntryFrame() {
  const int16_t s = S();
  const FinishedGame game = LastGame();
  DrawMenuBackground();
  DrawPanel(17, 17, MakeColour(10, 10, 20), 0, 0);
  DrawLogo();
  DrawTextWrapped(int16_t(W() / 2 - 200), int16_t(75 * s), 400, Tr(game.endText), TEXT_STYLE, Colours().white,
                  DRAW_ALPHA_DEFAULT);
  char text[48];
  TextFormat(text, sizeof text, Tr("Score: %d"), int(LastScore()));
  DrawCentred(int16_t(W() / 2), int16_t(117 * s), text);
  TextFormat(text, sizeof text, Tr("Level Reached: %d"), int(game.level));
  DrawCentred(int16_t(W() / 2), int16_t(132 * s), text);
  TextFormat(text, sizeof text, Tr("Minutes Played: %d"), int(ScoreMinutesShown(game.ticks)));
  DrawCentred(int16_t(W() / 2), int16_t(147 * s), text);
  if (g_newHighScore) {
    if (AskForName()) return;
  } else {
    OfferRestartOrEnd();
  }
  UpdateGlints(10, 230);
}

// --- screen 7 ------------------------------------------------------------------------

bool HighScoresOpen(uint8_t) {
  g_view = SCORES_VIEW_TABLE;
  g_shareGivenUp = false;
  const int16_t y = int16_t(H() - 38 * S());
  AddButton(SCORES_BACK, 120, y, 4, Tr("Back"), WIDGET_NORMAL);
  AddButton(SCORES_SHARE, 350, y, 7, Tr("Share Scores"), WIDGET_NORMAL);
  AddButton(SCORES_RESET, 630, y, 7, Tr("Reset Scores"), WIDGET_NORMAL);
  // TRANSLATORS: the answers to "Reset All High Scores" / "Are you sure?".
  AddButton(SCORES_YES, 310, int16_t(145 * S()), 3, Tr("Yes"), WIDGET_NORMAL);
  AddButton(SCORES_NO, 490, int16_t(145 * S()), 3, Tr("No!"), WIDGET_NORMAL);
  AddButton(SCORES_VISIT, 480, y, 13, Tr("Visit Online Scores Page"), WIDGET_NORMAL);
  // The statistics, in the top right corner beside the title.
  // TRANSLATORS: the high-score screen's small button to the statistics
  // screen (room for about 8 letters; the screen's heading is "Statistics").
  AddButton(SCORES_STATISTICS, STATISTICS_BUTTON_X, STATISTICS_BUTTON_Y, 5, TrIn("button", "Statistics"),
            WIDGET_NORMAL);
  FocusPlaces places;
  places.take = TakeRowCommand;
  places.holds = RowFocusShown;
  SetFocusPlaces(places);
  // The first key shows the focus on "Back", the way out, not on the
  // statistics button that stands higher.
  SetFirstFocus(SCORES_BACK);
  // Back from watching a row's replay, the focus is on that row again.
  if (Screens().previousScreen != SCREEN_PLAY) g_rowFocus = -1;
  g_rowChosen = -1;
  return true;
}

void HighScoresFrame() {
  SetViewFlags();
  if (g_view == SCORES_VIEW_SHARING) ShareRows();
  DrawTableFrame();
  DrawRows();
  if (g_view == SCORES_VIEW_CONFIRM_RESET) {
    for (int k = 0; k < 2; ++k) DrawPanel(12, 7, MakeColour(20, 20, 50), 7, 0);
    DrawCentred(int16_t(W() / 2), 205, Tr("Reset All High Scores"));
    DrawCentred(int16_t(W() / 2), 235, Tr("Are you sure?"));
  }
  const int16_t hot = UpdateWidgets();
  InputEvent mouse;
  PopMouseEvent(&mouse);
  const int16_t chosen = ChosenWidget(hot, mouse);
  // A click on a row with a replay watches it, and so does a key or a pad
  // pressed on it.
  const int pressedRow = g_rowChosen;
  g_rowChosen = -1;
  if (chosen < 0 && g_view == SCORES_VIEW_TABLE && g_replays.watch &&
      ((hot < 0 && mouse.kind == EVENT_RELEASE && mouse.code == 0) || pressedRow >= 0)) {
    const int row = pressedRow >= 0 ? pressedRow : RowUnderPointer(ShownRows());
    if (row >= 0 && RowHasReplay(uint32_t(row))) {
      const ScoreEntry* e = ScoreEntryAt(uint32_t(row));
      StartTransition();
      if (g_replays.watch(e->attachment, e->attachmentSize)) PlayGameSound(SOUND_SELECT1, 0);
      return;
    }
  }
  switch (chosen) {
    case SCORES_BACK:
      StartTransition();
      if (g_view == SCORES_VIEW_SHARING)
        g_view = SCORES_VIEW_TABLE;
      else if (LastScore() < 1)
        GoToScreen(SCREEN_MAIN_MENU, 0);
      else
        GoToScreen(SCREEN_NAME_ENTRY, 1);
      break;
    case SCORES_SHARE:
      g_view = SCORES_VIEW_SHARING;
      g_shareGivenUp = false;
      break;
    case SCORES_RESET:
      g_view = SCORES_VIEW_CONFIRM_RESET;
      break;
    case SCORES_YES:
      g_view = SCORES_VIEW_TABLE;
      errno = 0;
      if (!ScoresReset()) ReportNotSaved(SAVE_FAILED_SCORES, errno, false);
      break;
    case SCORES_NO:
      g_view = SCORES_VIEW_TABLE;
      break;
    case SCORES_STATISTICS:
      StartTransition();
      GoToScreen(SCREEN_STATISTICS, 0);
      break;
    case SCORES_VISIT: {
      char address[WEB_ADDRESS_CAPACITY];
      if (ScoresPage(address, sizeof address)) OpenWebPage(address);
      break;
    }
    default:
      break;
  }
}
