#include "game/scores/daily_screen.h"

#include <cerrno>

#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/calendar.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "engine/os/os_environment.h"
#include "engine/platform/window.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/save_report.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"
#include "game/play/play_screen.h"
#include "game/play/save_game.h"
#include "game/rules/play_actions.h"
#include "game/rules/supply.h"

namespace {

constexpr size_t LINE_CAPACITY = 160;
constexpr uint8_t TEXT_STYLE = TEXT_CENTRE | TEXT_SHADOW;

// The layout, in the game's large font (about 19 pixels a character, so a
// line holds some 28): the heading and a note under the logo, then the
// record or the online table, then a row of three buttons, "Back" at the
// foot as on the game choice.
constexpr int16_t HEADING_Y = 132;
constexpr int16_t NOTE_Y = 160;
constexpr int16_t RECORD_TOP = 192;
constexpr int16_t LINE_STEP = 26;
constexpr int16_t ONLINE_TOP = 188;
constexpr int16_t ONLINE_STEP = 24;
constexpr int16_t ONLINE_LEFT = 150;
constexpr int16_t ONLINE_RIGHT = 650;
constexpr int16_t BUTTON_ROW_Y = 428;
constexpr int16_t PLAY_X = 215, COPY_X = 400, VIEW_X = 585;
constexpr int16_t PLAY_PIECES = 5;
constexpr int16_t COPY_PIECES = 4;
constexpr int16_t VIEW_PIECES = 5;
constexpr int16_t BACK_PIECES = 4;

// The strip of the last 30 days: a bar a day over a dark band, its height
// the day's score against the best of the 30; a mark under today.
constexpr int16_t STRIP_LEFT = 192;
constexpr int16_t STRIP_PITCH = 14;
constexpr int16_t STRIP_BAR = 10;
constexpr int16_t STRIP_BASE = 366;       // the bars' foot
constexpr int16_t STRIP_HEIGHT = 48;      // the tallest bar
constexpr int16_t STRIP_LOWEST = 4;       // a counted day scoring little still shows
constexpr int16_t STRIP_LABEL_Y = 378;
constexpr int16_t COPIED_FRAMES = 75;     // the "Copied" note shows this long (2.5 s)

struct DailyScreenState {
  uint32_t today = 0;
  uint32_t savedToday = 0;                // the saved game is today's game
  char result[LINE_CAPACITY] = "";        // today's counted try (or that there is none)
  char detail[LINE_CAPACITY] = "";
  char note[LINE_CAPACITY] = "";          // the last game's outcome, or "Copied"
  int16_t noteFrames = -1;                // frames left for a passing note (-1: it stays)
  bool noteCounted = false;               // the note tells the last game counted: the entry's answer joins it
  DailyFetchState fetch = DAILY_FETCH_OFF;
  DailyOnlineRow rows[DAILY_ONLINE_ROWS] = {};
  int rowCount = 0;
  DailyStripDay strip[DAILY_STRIP_DAYS];
  bool online = false;                    // the view: today's best online, else the record
};

DailyScreenState g_screen;
DailyLastGame g_lastEnded;
bool g_lastShown = true;   // the last ended game was told on the daily screen already
DailyTableFetch g_fetch;

int16_t W() { return int16_t(Screens().layoutWidth); }
int16_t H() { return int16_t(Screens().layoutHeight); }
uint16_t PanelGreen() { return MakeColour(20, 50, 20); }

void Draw(int16_t x, int16_t y, const char* text) {
  DrawText(x, y, text, TEXT_STYLE, Colours().white, DRAW_ALPHA_DEFAULT);
}

// "1,950 points, level 6" and "41 placements, played out" as the screen
// shows a counted try.
void DescribeTry(const DailyDay& day, char* first, char* second) {
  char score[24], placements[24];
  DailyFormatNumber(day.score, score, sizeof score);
  DailyFormatNumber(day.placements, placements, sizeof placements);
  TextFormat(first, LINE_CAPACITY, Tr("%s points, level %d"), score, int(day.level));
  const bool one = day.placements == 1;
  const char* format = day.playedOut ? (one ? Tr("%s placement, played out") : Tr("%s placements, played out"))
                                     : (one ? Tr("%s placement, quit") : Tr("%s placements, quit"));
  TextFormat(second, LINE_CAPACITY, format, placements);
}

// The buttons and texts as the record stands now.
void Refresh() {
  DailyScreenState& s = g_screen;
  const DailyRecord& record = PlayerDailyRecord();
  const DailyDay* day = s.today ? DailyRecordFind(record, s.today) : nullptr;
  s.detail[0] = 0;
  if (!s.today)
    TextCopy(s.result, sizeof s.result, Tr("Your clock shows no day."));
  else if (day)
    DescribeTry(*day, s.result, s.detail);
  else
    TextCopy(s.result, sizeof s.result, Tr("Not played yet today."));
  // TRANSLATORS: the daily screen's play button (5 pieces: short) when
  // today's game is saved, when today's try is played, and before it.
  const char* play = s.savedToday ? TrIn("daily", "Continue") : day ? Tr("Practice") : Tr("Play");
  SetWidgetText(DAILY_PLAY, play);
  SetWidgetFlags(DAILY_PLAY, s.today ? WIDGET_NORMAL : WIDGET_DISABLED);
  SetWidgetFlags(DAILY_COPY, day ? WIDGET_NORMAL : WIDGET_DISABLED);
  SetWidgetText(DAILY_VIEW, s.online ? Tr("Record") : Tr("Top 10"));
  DailyRecordStrip(record, s.today, s.strip);
}

// The note after a day's game: whether it counted (for another day than
// today, which day).
void NoteLastGame() {
  DailyScreenState& s = g_screen;
  s.note[0] = 0;
  s.noteFrames = -1;
  if (g_lastShown || g_lastEnded.date == 0) return;
  g_lastShown = true;
  char date[11], score[24];
  if (!CalendarDayText(g_lastEnded.date, date, sizeof date)) return;
  DailyFormatNumber(g_lastEnded.result.score, score, sizeof score);
  const bool today = g_lastEnded.date == s.today;
  s.noteCounted = g_lastEnded.outcome == DAILY_COUNTED;
  if (g_lastEnded.outcome == DAILY_COUNTED && today)
    TextCopy(s.note, sizeof s.note, Tr("Counted as today's try"));
  else if (g_lastEnded.outcome == DAILY_COUNTED)
    TextFormat(s.note, sizeof s.note, Tr("Counted for %s"), date);
  else if (g_lastEnded.outcome == DAILY_PRACTICE)
    TextFormat(s.note, sizeof s.note, today ? Tr("Practice: %s points") : Tr("Practice for %s"), today ? score : date);
}

// The day's entry of the last counted game, once it is on its way: the note
// says how the score server took it.
void NoteEntry() {
  DailyScreenState& s = g_screen;
  const DailyEntryReply* entry = g_fetch.entry ? g_fetch.entry() : nullptr;
  if (!s.noteCounted || !entry || entry->date != g_lastEnded.date) return;
  switch (entry->state) {
    case DAILY_ENTRY_SENDING:
      TextCopy(s.note, sizeof s.note, Tr("Counted, sending online..."));
      break;
    case DAILY_ENTRY_TAKEN:
    case DAILY_ENTRY_KNOWN:
      // TRANSLATORS: the day's counted game was taken by the score server; %d is its place in the day's table.
      TextFormat(s.note, sizeof s.note, Tr("Counted, online rank %d"), int(entry->rank));
      break;
    case DAILY_ENTRY_REFUSED:
      TextCopy(s.note, sizeof s.note, Tr("Counted, refused online"));
      break;
    case DAILY_ENTRY_FAILED:
      TextCopy(s.note, sizeof s.note, Tr("Counted, not sent online"));
      break;
    case DAILY_ENTRY_NO_NAME:
      // TRANSLATORS: the daily game goes online under the name typed for a high score; none was typed yet.
      TextCopy(s.note, sizeof s.note, Tr("Counted, no name to send"));
      break;
    default:
      break;
  }
}

void Copy() {
  DailyScreenState& s = g_screen;
  const DailyDay* day = DailyRecordFind(PlayerDailyRecord(), s.today);
  char line[DAILY_SHARE_CAPACITY];
  if (!day || !DailyShareLine(*day, line, sizeof line)) return;
  const bool copied = WindowSetClipboardText(line);
  TextCopy(s.note, sizeof s.note, copied ? Tr("Copied to the clipboard.") : Tr("No clipboard to copy to."));
  s.noteFrames = COPIED_FRAMES;
  s.noteCounted = false;
  PlayGameSound(SOUND_SELECT2, 0);
}

void StartToday() {
  DailyScreenState& s = g_screen;
  if (!s.today) return;
  StartTransition();
  if (s.savedToday) {
    GoToScreen(SCREEN_PLAY, PLAY_OPEN_CONTINUE);
  } else {
    ChooseDailyGame(s.today);
    GoToScreen(SCREEN_PLAY, PLAY_OPEN_NEW);
  }
  PlayGameSound(SOUND_SELECT1, 0);
}

void DrawStrip() {
  const DailyScreenState& s = g_screen;
  const int16_t right = int16_t(STRIP_LEFT + STRIP_PITCH * (DAILY_STRIP_DAYS - 1) + STRIP_BAR - 1);
  FillRect(int16_t(STRIP_LEFT - 5), int16_t(STRIP_BASE - STRIP_HEIGHT - 5), int16_t(right + 5),
           int16_t(STRIP_BASE + 8), MakeColour(0, 0, 0), DRAW_MODE_TINT, 60);
  int32_t best = 0;
  for (const DailyStripDay& day : s.strip)
    if (day.counted && day.score > best) best = day.score;
  const uint16_t bar = MakeColour(250, 200, 70), todayBar = MakeColour(255, 246, 200),
                 empty = MakeColour(110, 130, 100);
  for (int i = 0; i < DAILY_STRIP_DAYS; ++i) {
    const DailyStripDay& day = s.strip[i];
    const int16_t x = int16_t(STRIP_LEFT + STRIP_PITCH * i);
    const int16_t x2 = int16_t(x + STRIP_BAR - 1);
    if (!day.counted) {
      FillRect(x, int16_t(STRIP_BASE - 1), x2, STRIP_BASE, empty, DRAW_MODE_SOLID, 0);
      continue;
    }
    const int32_t tall = best > 0 ? STRIP_LOWEST + int32_t((STRIP_HEIGHT - STRIP_LOWEST) * int64_t(day.score) / best)
                                  : STRIP_LOWEST;
    FillRect(x, int16_t(STRIP_BASE - tall + 1), x2, STRIP_BASE, i == DAILY_STRIP_DAYS - 1 ? todayBar : bar,
             DRAW_MODE_SOLID, 0);
  }
  // Today's place under the strip, played or not.
  const int16_t todayX = int16_t(STRIP_LEFT + STRIP_PITCH * (DAILY_STRIP_DAYS - 1));
  FillRect(todayX, int16_t(STRIP_BASE + 4), int16_t(todayX + STRIP_BAR - 1), int16_t(STRIP_BASE + 5),
           Colours().white, DRAW_MODE_SOLID, 0);
  // The first day's date (MM-DD) under its bar, "today" under the last.
  char first[11];
  if (s.strip[0].date && CalendarDayText(s.strip[0].date, first, sizeof first))
    DrawText(int16_t(STRIP_LEFT - 5), STRIP_LABEL_Y, first + 5, TEXT_SHADOW, Colours().white, DRAW_ALPHA_DEFAULT);
  const char* today = Tr("today");
  DrawText(int16_t(right + 5 - MeasureText(today, 0)), STRIP_LABEL_Y, today, TEXT_SHADOW, Colours().white,
           DRAW_ALPHA_DEFAULT);
}

void DrawRecord() {
  const DailyScreenState& s = g_screen;
  const int16_t x = int16_t(W() / 2);
  int16_t y = RECORD_TOP;
  Draw(x, y, s.result);
  y = int16_t(y + LINE_STEP);
  if (s.detail[0]) Draw(x, y, s.detail);
  y = int16_t(y + LINE_STEP);
  char text[LINE_CAPACITY];
  const DailyDay* day = s.today ? DailyRecordFind(PlayerDailyRecord(), s.today) : nullptr;
  if (day && day->practice > 0) {
    TextFormat(text, sizeof text, Tr("Practice games: %d"), int(day->practice));
    Draw(x, y, text);
  }
  y = int16_t(y + LINE_STEP);
  const DailyStreaks streaks = DailyRecordStreaks(PlayerDailyRecord(), s.today);
  // TRANSLATORS: days in a row with a counted daily game: now, and the most ever.
  TextFormat(text, sizeof text, Tr("Streak: %d   Best: %d"), int(streaks.current), int(streaks.best));
  Draw(x, y, text);
  DrawStrip();
}

// Today's best ten online, or where the asking stands.
void DrawOnline() {
  const DailyScreenState& s = g_screen;
  const char* state = nullptr;
  switch (s.fetch) {
    case DAILY_FETCH_OFF:
      state = g_fetch.start ? Tr("No score server is set.") : "-";
      break;
    case DAILY_FETCH_WAITING:
      state = Tr("Asking the score server...");
      break;
    case DAILY_FETCH_FAILED:
      state = Tr("The score server did not answer.");
      break;
    case DAILY_FETCH_DONE:
      if (s.rowCount == 0) state = Tr("Nobody has played today yet.");
      break;
  }
  if (state) {
    DrawTextWrapped(ONLINE_LEFT, int16_t(ONLINE_TOP + ONLINE_STEP), int16_t(ONLINE_RIGHT - ONLINE_LEFT), state,
                    TEXT_STYLE, Colours().white, DRAW_ALPHA_DEFAULT);
    return;
  }
  char text[LINE_CAPACITY], score[24];
  for (int i = 0; i < s.rowCount; ++i) {
    const int16_t y = int16_t(ONLINE_TOP + ONLINE_STEP * i);
    DailyFormatNumber(s.rows[i].score, score, sizeof score);
    const int16_t scoreX = int16_t(ONLINE_RIGHT - MeasureText(score, 0));
    TextFormat(text, sizeof text, "%d. %s", i + 1, s.rows[i].name);
    // A long name is cut before it reaches the score.
    for (size_t n = TextLength(text); n > 0 && ONLINE_LEFT + MeasureText(text, 0) + 12 > scoreX; --n) text[n - 1] = 0;
    DrawText(ONLINE_LEFT, y, text, TEXT_SHADOW, Colours().white, DRAW_ALPHA_DEFAULT);
    DrawText(scoreX, y, score, TEXT_SHADOW, Colours().white, DRAW_ALPHA_DEFAULT);
  }
}

void PollOnline() {
  DailyScreenState& s = g_screen;
  if (s.fetch != DAILY_FETCH_WAITING || !g_fetch.poll) return;
  int count = 0;
  const DailyFetchState state = g_fetch.poll(s.rows, DAILY_ONLINE_ROWS, &count);
  if (state == DAILY_FETCH_DONE) {
    s.rowCount = Clamp(count, 0, DAILY_ONLINE_ROWS);
    for (int i = 0; i < s.rowCount; ++i) s.rows[i].name[DAILY_ONLINE_NAME_CAPACITY - 1] = 0;
  }
  s.fetch = state;
}

void Leave() {
  if (g_fetch.stop && g_screen.fetch == DAILY_FETCH_WAITING) g_fetch.stop();
  g_screen.fetch = DAILY_FETCH_OFF;
}

}  // namespace

uint32_t DailyToday() {
  const uint32_t day = CalendarDay(Os().OsUnixTime());
  return IsDailyDate(day) ? day : 0;
}

bool DailyChoiceLabel(char* out, size_t capacity) {
  char date[11];
  const uint32_t today = DailyToday();
  if (!today || !CalendarDayText(today, date, sizeof date)) {
    TextCopy(out, capacity, Tr("Daily"));
    return false;
  }
  // TRANSLATORS: the game choice's button of the day's game; %s is the day, YYYY-MM-DD.
  TextFormat(out, capacity, Tr("Daily %s"), date);
  return true;
}

void DailyNoteGameOver(const GameState& game) {
  if (!game.daily || game.gameOverMode != 0) return;
  DailyResult result;
  result.score = game.score + game.pendingScore;
  result.level = game.level;
  result.placements = game.placedInGame;
  result.playedOut = !TextEquals(game.gameOverText, GAME_OVER_QUIT_TEXT, true);
  bool written = false;
  const DailyOutcome outcome = DailyRecordNoteAndSave(game.dailyDate, result, &written);
  if (outcome != DAILY_NOT_KEPT && !written) ReportNotSaved(SAVE_FAILED_DAILY, errno, false);
  g_lastEnded.date = game.dailyDate;
  g_lastEnded.outcome = outcome;
  g_lastEnded.result = result;
  g_lastShown = false;
}

const DailyLastGame& DailyLastEnded() { return g_lastEnded; }

void DailyUseTableFetch(const DailyTableFetch& fetch) { g_fetch = fetch; }

bool DailyScreenOpen(uint8_t) {
  DailyScreenState& s = g_screen;
  s.today = DailyToday();
  s.savedToday = 0;
  if (s.today && HasValidSave()) {
    static GameState saved;
    saved = Game();
    if (SaveImageReadGame(SaveImage(), saved) && saved.daily && saved.dailyDate == s.today) s.savedToday = s.today;
  }
  s.online = false;
  AddButton(DAILY_PLAY, PLAY_X, BUTTON_ROW_Y, PLAY_PIECES, "", WIDGET_NORMAL);
  AddButton(DAILY_COPY, COPY_X, BUTTON_ROW_Y, COPY_PIECES, Tr("Copy"), WIDGET_NORMAL);
  AddButton(DAILY_VIEW, VIEW_X, BUTTON_ROW_Y, VIEW_PIECES, "", WIDGET_NORMAL);
  AddButton(DAILY_BACK, int16_t(W() / 2), int16_t(H() - 100), BACK_PIECES, Tr("Back"), WIDGET_NORMAL);
  SetBackButton(DAILY_BACK);
  Refresh();
  s.noteCounted = false;
  NoteLastGame();
  // An entry that got no answer goes again (before the table is asked, so
  // the table waits for it).
  if (g_fetch.retry) g_fetch.retry();
  // Back on the screen later, the note still says how the entry went.
  const DailyEntryReply* entry = g_fetch.entry ? g_fetch.entry() : nullptr;
  if (!s.note[0] && entry && entry->state != DAILY_ENTRY_NONE && g_lastEnded.outcome == DAILY_COUNTED)
    s.noteCounted = true;
  s.rowCount = 0;
  s.fetch = s.today && g_fetch.start ? g_fetch.start(s.today) : DAILY_FETCH_OFF;
  return true;
}

void DailyScreenFrame() {
  DailyScreenState& s = g_screen;
  PollOnline();
  DrawMenuBackground();
  DrawPanel(17, 16, PanelGreen(), 0, 0);
  DrawLogo();
  char text[LINE_CAPACITY], date[11];
  if (s.today && CalendarDayText(s.today, date, sizeof date))
    // TRANSLATORS: the daily screen's heading; %s is the day by the player's clock (UTC), YYYY-MM-DD.
    TextFormat(text, sizeof text, Tr("Daily Game %s"), date);
  else
    TextCopy(text, sizeof text, Tr("Daily Game"));
  Draw(int16_t(W() / 2), HEADING_Y, text);
  NoteEntry();
  const char* under = s.online ? Tr("Today's best online") : Tr("Same eggs for all today");
  Draw(int16_t(W() / 2), NOTE_Y, s.note[0] ? s.note : under);
  if (s.noteFrames > 0 && --s.noteFrames == 0) s.note[0] = 0;
  if (s.online)
    DrawOnline();
  else
    DrawRecord();
  const int16_t hot = UpdateWidgets();
  InputEvent event;
  PopMouseEvent(&event);
  switch (ChosenWidget(hot, event)) {
    case DAILY_PLAY:
      Leave();
      StartToday();
      break;
    case DAILY_COPY:
      Copy();
      break;
    case DAILY_VIEW:
      s.online = !s.online;
      Refresh();
      PlayGameSound(SOUND_SELECT2, 0);
      break;
    case DAILY_BACK:
      Leave();
      StartTransition();
      GoToScreen(SCREEN_GAME_CHOICE, 0);
      PlayGameSound(SOUND_SELECT1, 0);
      break;
    default:
      break;
  }
  UpdateGlints(10, 230);
}

const char* DailyResultShown() { return g_screen.result; }
const char* DailyNoteShown() { return g_screen.note; }
DailyFetchState DailyFetchShown() { return g_screen.fetch; }
const DailyOnlineRow* DailyOnlineRowsShown(int* count) {
  *count = g_screen.rowCount;
  return g_screen.rows;
}

void DailyScreenResetForTest() {
  g_screen = DailyScreenState();
  g_lastEnded = DailyLastGame();
  g_lastShown = true;
  g_fetch = DailyTableFetch();
}
