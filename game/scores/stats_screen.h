// The statistics screen (screen 5), reached from the high-score screen.
//
// Five tabs at the top choose what is shown: all kinds of game together, or
// Easy, Medium, Hard or Relaxed alone. Below them the figures of
// player_stats.h on the left, and on the right a bar chart of the last 50
// scores (oldest on the left; over all kinds each bar in its kind's colour)
// and a histogram of the levels the games ended at (1 to 16). "Back" (or
// Escape, or a pad's B) returns to the high-score screen. The keys and pads
// move over the tabs and "Back" as over any menu's buttons.
#pragma once

#include <cstdint>

bool StatsScreenOpen(uint8_t argument);
void StatsScreenFrame();

// Button slots: "Back", then the tabs in kind order: "All" and the four
// game kinds along the top, "Daily" beside "Back".
constexpr int STATS_SLOT_BACK = 0;
constexpr int STATS_SLOT_FIRST_TAB = 1;  // STATS_KIND_ALL, then kinds 1 to 5
constexpr int STATS_TABS = 6;

// The kind shown: STATS_KIND_ALL or 1 to 5 (tests).
int StatsScreenKind();
