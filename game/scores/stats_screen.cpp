#include "game/scores/stats_screen.h"

#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sprites.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"
#include "game/scores/player_stats.h"

namespace {

constexpr uint8_t TEXT_STYLE = TEXT_CENTRE | TEXT_SHADOW;

// The tabs along the top, under the title.
constexpr int16_t TAB_Y = 46;
constexpr int16_t TAB_PIECES = 4;
constexpr int16_t TAB_FIRST_X = 96, TAB_STEP = 152;
constexpr int16_t TAB_MARK_Y = 108;  // the chosen tab's gold bar below its face
constexpr int TOP_TABS = 5;          // "All" and the game kinds; "Daily" sits beside "Back"
constexpr int16_t BACK_X = 120, DAILY_TAB_X = 280;
constexpr int16_t BOTTOM_MARK_ABOVE = 6;  // the bottom tab's gold bar: this far above its face

// Two panels of 13 tiles' height, their tops at 112: the figures on the
// left (12 tiles wide), the charts on the right (10 tiles).
constexpr int PANEL_ROWS = 13, PANEL_OFFSET = -10;
constexpr int FIGURES_COLUMNS = 12, FIGURES_CENTRE = 216;
constexpr int CHARTS_COLUMNS = 10, CHARTS_CENTRE = 600;
constexpr int16_t FIGURES_LEFT = 40, FIGURES_RIGHT = 394;
constexpr int16_t FIGURES_INDENT = 24;  // the rows-at-once lines under "Rows cleared"
constexpr int16_t FIGURES_TOP = 120, LINE_STEP = 30;

// The chart of the last scores: a bar of BAR_WIDTH every BAR_STEP pixels.
constexpr int16_t CHART_HEADING_Y = 120;
constexpr int16_t BARS_LEFT = 451, BARS_BOTTOM = 296, BARS_HEIGHT = 130;
constexpr int16_t BAR_STEP = 6, BAR_WIDTH = 5;
// The histogram of levels: a column every COLUMN_STEP pixels.
constexpr int16_t LEVELS_HEADING_Y = 316;
constexpr int16_t COLUMNS_LEFT = 458, COLUMNS_BOTTOM = 470, COLUMNS_HEIGHT = 104;
constexpr int16_t COLUMN_STEP = 18, COLUMN_WIDTH = 14;
constexpr int16_t DIGIT_ADVANCE = 6;  // the small digits under the columns and beside the charts

constexpr int16_t NOTE_X = 590, NOTE_Y = 540;  // right of "Back" and "Daily"

int g_kind = STATS_KIND_ALL;

int16_t W() { return int16_t(Screens().layoutWidth); }
int16_t H() { return int16_t(Screens().layoutHeight); }
int16_t S() { return int16_t(Screens().uiScale); }

// The tabs' labels, translated where they are drawn.
const char* const kTabText[STATS_TABS] = {TrMark("All"), TrMark("Easy"), TrMark("Medium"), TrMark("Hard"),
                                          TrMark("Relaxed"), TrMark("Daily")};

// Each kind's colour in the charts; the last for a newer game's kinds.
uint16_t KindColour(int kind) {
  switch (kind) {
    case 1:
      return MakeColour(120, 210, 90);
    case 2:
      return MakeColour(232, 200, 56);
    case 3:
      return MakeColour(236, 112, 56);
    case 4:
      return MakeColour(110, 170, 240);
    case 5:
      return MakeColour(210, 130, 230);
    default:
      return MakeColour(200, 200, 200);
  }
}

uint16_t Gold() { return MakeColour(212, 212, 40); }

// A filled box with a soft shadow below and to its right, as the game's
// texts and buttons have.
void DrawBar(int16_t left, int16_t top, int16_t width, int16_t bottom, uint16_t colour) {
  if (top > bottom) return;
  FillRect(int16_t(left + 2), int16_t(top + 2), int16_t(left + width + 1), int16_t(bottom + 2), Colours().black,
           DRAW_MODE_TINT, 50);
  FillRect(left, top, int16_t(left + width - 1), bottom, colour, DRAW_MODE_SOLID, DRAW_ALPHA_DEFAULT);
}

// A number in the small digits of the version text, from x (centred on x
// when centred is set).
void DrawSmallNumber(int16_t x, int16_t y, uint32_t value, bool centred) {
  char text[16];
  TextFormat(text, sizeof text, "%u", unsigned(value));
  if (centred) x = int16_t(x - int(TextLength(text)) * DIGIT_ADVANCE / 2);
  for (const char* p = text; *p; ++p) {
    DrawSprite(SPRITE_VERSION_DIGIT + uint32_t(*p - '0'), x, y, DRAW_ALPHA | DRAW_FILL, Colours().white,
               DRAW_ALPHA_DEFAULT);
    x = int16_t(x + DIGIT_ADVANCE);
  }
}

// One line of figures: the label on the left, the value right-aligned.
void DrawFigure(int line, bool indented, const char* label, const char* value) {
  const uint16_t white = Colours().white;
  const int16_t y = int16_t(FIGURES_TOP + LINE_STEP * line);
  DrawText(int16_t(FIGURES_LEFT + (indented ? FIGURES_INDENT : 0)), y, label, TEXT_SHADOW, white, DRAW_ALPHA_DEFAULT);
  DrawText(int16_t(FIGURES_RIGHT - MeasureText(value, 0)), y, value, TEXT_SHADOW, white, DRAW_ALPHA_DEFAULT);
}

void DrawCount(int line, bool indented, const char* label, uint64_t value) {
  char text[32];
  TextFormat(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
  DrawFigure(line, indented, label, text);
}

void DrawFigures(const StatsTotals& t) {
  DrawCount(0, false, Tr("Games played"), t.games);
  const uint64_t minutes = StatsPlayedMs(t) / 60000;
  char time[48];
  // TRANSLATORS: time played, in hours and minutes: "3:07 h".
  TextFormat(time, sizeof time, Tr("%d:%02d h"), int(minutes / 60 > 999999 ? 999999 : minutes / 60),
             int(minutes % 60));
  DrawFigure(1, false, Tr("Time played"), time);
  DrawCount(2, false, Tr("Best score"), t.bestScore);
  DrawCount(3, false, Tr("Mean score"), StatsMeanScore(t));
  DrawCount(4, false, Tr("Best level"), t.bestLevel);
  DrawCount(5, false, Tr("Rows cleared"), t.rows);
  uint64_t fourOrMore = 0;
  for (int i = 3; i < STATS_AT_ONCE; ++i) fourOrMore += t.atOnce[i];
  // TRANSLATORS: placements that cleared two rows at once, under "Rows cleared".
  DrawCount(6, true, Tr("Two at once"), t.atOnce[1]);
  DrawCount(7, true, Tr("Three at once"), t.atOnce[2]);
  DrawCount(8, true, Tr("Four or more"), fourOrMore);
  DrawCount(9, false, Tr("Eggs placed"), t.eggsPlaced);
  DrawCount(10, false, Tr("Eggs cracked"), t.eggsCracked);
  DrawCount(11, false, Tr("Undos"), t.undos);
  // TRANSLATORS: games that were saved and later continued.
  DrawCount(12, false, Tr("Continued games"), t.continued);
}

// A chart's frame: its base line, and the largest value at its top left.
void DrawChartFrame(int16_t left, int16_t right, int16_t bottom, int16_t height, uint32_t largest) {
  DrawLine(int16_t(left - 4), int16_t(bottom + 1), int16_t(right + 4), int16_t(bottom + 1), Gold(), DRAW_MODE_SOLID);
  DrawLine(int16_t(left - 4), int16_t(bottom + 2), int16_t(right + 4), int16_t(bottom + 2), Gold(), DRAW_MODE_SOLID);
  for (int16_t x = int16_t(left - 4); x <= right + 4; x = int16_t(x + 4))
    DrawLine(x, int16_t(bottom - height), int16_t(x + 1), int16_t(bottom - height), Gold(), DRAW_MODE_SOLID);
  DrawSmallNumber(int16_t(left - 4), int16_t(bottom - height - 12), largest, false);
}

void DrawNoGames(int16_t y) {
  DrawText(int16_t(CHARTS_CENTRE), y, Tr("No games yet"), TEXT_CENTRE | TEXT_SOFT, Colours().white, DRAW_ALPHA_DEFAULT);
}

void DrawRecentScores(const StatsRecent& recent) {
  DrawText(int16_t(CHARTS_CENTRE), CHART_HEADING_Y, Tr("Last 50 scores"), TEXT_STYLE, Colours().white,
           DRAW_ALPHA_DEFAULT);
  uint32_t largest = 0;
  for (uint32_t i = 0; i < recent.count; ++i)
    if (recent.games[i].score > largest) largest = recent.games[i].score;
  const int16_t right = int16_t(BARS_LEFT + BAR_STEP * STATS_RECENT_GAMES - (BAR_STEP - BAR_WIDTH));
  DrawChartFrame(BARS_LEFT, right, BARS_BOTTOM, BARS_HEIGHT, largest);
  if (recent.count == 0) {
    DrawNoGames(int16_t(BARS_BOTTOM - BARS_HEIGHT / 2 - 12));
    return;
  }
  for (uint32_t i = 0; i < recent.count; ++i) {
    const StatsRecentGame& g = recent.games[i];
    const int16_t height = largest ? int16_t(uint64_t(g.score) * uint64_t(BARS_HEIGHT) / largest) : 0;
    const int16_t x = int16_t(BARS_LEFT + BAR_STEP * int(i));
    // The latest game's bar in white, so it can be found at a glance.
    const uint16_t colour = i + 1 == recent.count ? Colours().white : KindColour(g.kind);
    DrawBar(x, int16_t(BARS_BOTTOM - (height > 0 ? height : 1) + 1), BAR_WIDTH, BARS_BOTTOM, colour);
  }
}

void DrawLevels(const StatsTotals& t, int kind) {
  DrawText(int16_t(CHARTS_CENTRE), LEVELS_HEADING_Y, Tr("Levels reached"), TEXT_STYLE, Colours().white,
           DRAW_ALPHA_DEFAULT);
  uint32_t largest = 0;
  for (uint32_t n : t.levels)
    if (n > largest) largest = n;
  const int16_t right = int16_t(COLUMNS_LEFT + COLUMN_STEP * STATS_LEVELS - (COLUMN_STEP - COLUMN_WIDTH));
  DrawChartFrame(COLUMNS_LEFT, right, COLUMNS_BOTTOM, COLUMNS_HEIGHT, largest);
  for (int level = 1; level <= STATS_LEVELS; ++level) {
    const int16_t x = int16_t(COLUMNS_LEFT + COLUMN_STEP * (level - 1));
    const uint32_t n = t.levels[level - 1];
    if (n > 0) {
      const int16_t height = int16_t(uint64_t(n) * uint64_t(COLUMNS_HEIGHT) / largest);
      DrawBar(x, int16_t(COLUMNS_BOTTOM - (height > 0 ? height : 1) + 1), COLUMN_WIDTH, COLUMNS_BOTTOM,
              kind == STATS_KIND_ALL ? Gold() : KindColour(kind));
    }
    DrawSmallNumber(int16_t(x + COLUMN_WIDTH / 2), int16_t(COLUMNS_BOTTOM + 6), uint32_t(level), true);
  }
  if (t.games == 0) DrawNoGames(int16_t(COLUMNS_BOTTOM - COLUMNS_HEIGHT / 2 - 12));
}

void DrawTabMark() {
  const Widget* tab = WidgetAt(STATS_SLOT_FIRST_TAB + g_kind);
  const int32_t first = Screens().uiSprites[UI_SPRITE_BUTTON];
  if (!tab || !tab->active || first < 0) return;
  const int16_t width = int16_t(tab->pieces * int16_t(SpriteWidth(uint32_t(first))));
  const int16_t left = int16_t(tab->x - width / 2 + 14), right = int16_t(tab->x + width / 2 - 14);
  // Below a tab along the top; above the one at the bottom.
  const int16_t y = g_kind < TOP_TABS ? TAB_MARK_Y : int16_t(tab->y - BOTTOM_MARK_ABOVE * S());
  FillRect(int16_t(left + 2), int16_t(y + 2), int16_t(right + 2), int16_t(y + 5), Colours().black, DRAW_MODE_TINT, 50);
  FillRect(left, y, right, int16_t(y + 3), Gold(), DRAW_MODE_SOLID, DRAW_ALPHA_DEFAULT);
}

// What is worth a line beside "Back": a write that failed, else a saved
// game whose figures are still to come.
void DrawNote() {
  const char* note = nullptr;
  if (StatsSaveFailed())
    note = Tr("The statistics could not be saved.");
  else if (Stats().saved.open)
    note = Tr("A saved game counts once it ends.");
  if (note) DrawText(NOTE_X, NOTE_Y, note, TEXT_CENTRE | TEXT_SOFT, Colours().white, DRAW_ALPHA_DEFAULT);
}

}  // namespace

bool StatsScreenOpen(uint8_t) {
  g_kind = STATS_KIND_ALL;
  const int16_t bottomY = int16_t(H() - 38 * S());
  AddButton(STATS_SLOT_BACK, BACK_X, bottomY, 4, Tr("Back"), WIDGET_NORMAL);
  for (int i = 0; i < TOP_TABS; ++i)
    AddButton(STATS_SLOT_FIRST_TAB + i, int16_t(TAB_FIRST_X + TAB_STEP * i), TAB_Y, TAB_PIECES, Tr(kTabText[i]),
              WIDGET_NORMAL);
  AddButton(STATS_SLOT_FIRST_TAB + STATS_KIND_DAILY, DAILY_TAB_X, bottomY, TAB_PIECES, Tr(kTabText[STATS_KIND_DAILY]),
            WIDGET_NORMAL);
  SetBackButton(STATS_SLOT_BACK);
  return true;
}

void StatsScreenFrame() {
  DrawMenuBackground();
  DrawText(int16_t(W() / 2), int16_t(7 * S()), Tr("Statistics"), TEXT_STYLE, Colours().white, DRAW_ALPHA_DEFAULT);
  const uint16_t green = MakeColour(20, 40, 20);
  DrawPanel(FIGURES_COLUMNS, PANEL_ROWS, green, PANEL_OFFSET, FIGURES_CENTRE);
  DrawPanel(CHARTS_COLUMNS, PANEL_ROWS, green, PANEL_OFFSET, CHARTS_CENTRE);
  const StatsTotals totals = StatsTotalsOf(Stats(), g_kind);
  DrawFigures(totals);
  DrawRecentScores(StatsRecentOf(Stats(), g_kind));
  DrawLevels(totals, g_kind);
  DrawNote();
  DrawTabMark();
  const int16_t hot = UpdateWidgets();
  InputEvent mouse;
  PopMouseEvent(&mouse);
  const int16_t chosen = ChosenWidget(hot, mouse);
  if (chosen == STATS_SLOT_BACK) {
    StartTransition();
    GoToScreen(SCREEN_HIGH_SCORES, 0);
  } else if (chosen >= STATS_SLOT_FIRST_TAB && chosen < STATS_SLOT_FIRST_TAB + STATS_TABS) {
    g_kind = chosen - STATS_SLOT_FIRST_TAB;
  }
}

int StatsScreenKind() { return g_kind; }
