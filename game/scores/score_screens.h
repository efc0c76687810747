// The high-score screen (7) and the screen after a game (8).
//
// Screen 8 shows why the game ended with its score, level and minutes, and
// asks for the player's name when the score earns a place in the table;
// otherwise it offers "Restart" and "End". Screen 7 shows the top 15 entries
// with the last score pulsing, and lets the player share the table with the
// score server, reset it, open the online scores page, or see the player's
// statistics (the button in the top right corner, stats_screen.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/text_mark.h"

// The game the screens report on: the one that ended last (or the state at
// program start, score 0, before any).
struct FinishedGame {
  const char* endText;  // why it ended, "|" breaking the lines; never null
  int32_t score;
  int16_t kind;         // the game kind (1 Easy .. 4 Relaxed), named in the table
  int16_t level;
  uint32_t ticks;       // play frames, for "Minutes Played"
  uint8_t mode;         // 1 when it ended by saving it: no table entry then
  const uint8_t* replay = nullptr;  // its replay, checked, for the table entry; null when it has none
  uint32_t replaySize = 0;          // bytes
};
// Where the screens read the finished game, every frame they show it. The
// game connects its game state at start-up; without a source the screens
// show an empty game (no text, score 0).
void SetFinishedGameSource(FinishedGame (*read)());

// The entries' replays, as the game hands them over at start-up: whether an
// attachment is a replay that can be watched (a quick look, no playing),
// and the watching of one (false when it cannot be watched). The
// high-score screen marks the rows with one and watches a row's replay
// when it is clicked; without these no row has one.
struct ScoreReplayHooks {
  bool (*isReplay)(const uint8_t* bytes, size_t size) = nullptr;
  bool (*watch)(const uint8_t* bytes, size_t size) = nullptr;
};
void ScoresUseReplays(const ScoreReplayHooks& hooks);

// Argument 0 after a game (decides whether a name is asked for), 1 when
// coming back from the high-score screen.
bool NameEntryOpen(uint8_t argument);
void NameEntryFrame();
bool HighScoresOpen(uint8_t argument);
void HighScoresFrame();

// Screen 7's views.
constexpr uint8_t SCORES_VIEW_CONFIRM_RESET = 0;
constexpr uint8_t SCORES_VIEW_TABLE = 1;
constexpr uint8_t SCORES_VIEW_SHARING = 2;
uint8_t ScoresView();
// The row of the table whose replay the keys' and pads' focus is on (the
// rank counted from 0), or -1 when the focus is not on a row (tests).
int ScoresFocusedRow();
// The sharing view's message as it was drawn last, in the language in use
// ("" in the other views), for tests; and the one it shows when no score
// server is set (the setting "ScoreServerHost" missing, empty or no
// host[:port]), in English.
const char* ShareMessageShown();
// TRANSLATORS: keep ScoreServerHost and config.xml as they are: the setting
// and the file the player edits.
constexpr const char* SHARE_NO_SERVER_TEXT = TrMark(
    "No score server is set, so nothing was sent. Set its address as ScoreServerHost in config.xml, among your "
    "Yolkshaper files, while the game is closed.");
// True while screen 8 asks for a name.
bool NewHighScorePending();
// The longest player name name entry accepts.
constexpr int PLAYER_NAME_MAX = 20;
// Name entry's prompt: by the keyboard, and once a pad is connected (or its
// letter picker shows), with the picker's controls below the name (English:
// drawn through Tr).
constexpr const char* NAME_PROMPT_KEYS = TrMark("Type in your name...");
constexpr const char* NAME_PROMPT_PAD = TrMark("Type or pick your name...");
// TRANSLATORS: the game pad's controls for picking a name's letters; A and
// B are the pad's buttons, named as printed on it.
constexpr const char* NAME_PICKER_HINT[2] = {TrMark("Up, Down: letter  A: done"),
                                             TrMark("Left, Right: move  B: erase")};
// The prompt name entry shows now, in the language in use ("" on other
// screens), for tests.
const char* NamePromptShown();
