// The game state: the play area of 61 cells on a 9 x 9 grid, the formation
// in hand and the three nests, scores, level, supply and timers, and the
// list of what happened that the play screen shows (its sounds, popups,
// sparkles, the line hint and the nests' drop animation are its own).
//
// Grid positions (U, V) run 0 to 8; neighbours differ by (+-1, 0), (0, +-1)
// or (+1, +1) / (-1, -1) (axial coordinates). The play area is the hexagon
// |U - V| <= 4. Cells are stored U-major: index 9 * U + V.
//
// One record per thread, reached through Game(): the game's one thread holds
// the game, and a thread that plays a replay again (the score server checks
// several at once) holds that one. Rule functions in this folder change it;
// the play screen and the drawing read it.
#pragma once

#include <cstdint>

#include "game/rules/board_geometry.h"
#include "game/rules/formation.h"
#include "game/rules/random.h"

constexpr int BOARD_SIZE = 9;                 // positions per grid side
constexpr int BOARD_CELLS = BOARD_SIZE * BOARD_SIZE;
constexpr int PLAY_AREA_CELLS = 61;
constexpr int NEST_COUNT = 3;
static_assert(NEST_COUNT == GEOMETRY_NESTS, "a nest point for every nest");
constexpr int SHAPE_QUEUE_LENGTH = 22;
constexpr int GAME_OVER_TEXT_CAPACITY = 32;   // bytes, terminator included
constexpr int LEVEL_FIRST = 1;
constexpr int LEVEL_LAST = 16;
constexpr int TINT_COUNT = 13;
constexpr int LINE_DIRECTIONS = 3;

// PlayCell::state values; 2 or more is an egg of colour state - 1.
constexpr int8_t CELL_OUTSIDE = 0;
constexpr int8_t CELL_EMPTY = 1;
constexpr int8_t CELL_EGG = 2;                // first egg state (colour 1)
constexpr int8_t CELL_INVALID = -1;           // every cell at program load

constexpr int16_t REMOVAL_END = 600;          // removal value that empties the cell
constexpr int8_t CRACK_AGE = 61;              // placements an egg survives before it cracks
constexpr int8_t PREVIEW_NONE = -1;
constexpr int8_t PREVIEW_SHOWN = -2;          // showed a ghost egg earlier

// Game kinds (GameState::gameKind).
constexpr int16_t GAME_EASY = 1;
constexpr int16_t GAME_MEDIUM = 2;
constexpr int16_t GAME_HARD = 3;
constexpr int16_t GAME_RELAXED = 4;

// GameState::nextNest besides 0 to 2.
constexpr int16_t NEXT_NEST_NONE_FREE = 3;
constexpr int16_t NEXT_NEST_UNCHOSEN = -1;

constexpr int16_t REFILL_TIMER_FULL = 450;    // refill timer value that fills a nest or cracks an egg
constexpr uint32_t REFILL_WAIT_MS = 700;      // least time between two refills while nests are free
constexpr uint32_t CLOCK_SETTLE_MS = 63;      // the play clock runs once more than this has passed
constexpr uint32_t GAME_OVER_SHOW_MS = 5000;  // game-over box before the game-over screen

struct PlayCell {
  int8_t state;           // CELL_OUTSIDE, CELL_EMPTY, or CELL_EGG + colour - 1
  uint16_t lineMarks;     // bit n: egg of the n-th full line of the latest placement, not yet taken
  int8_t pattern;         // 0 plain, 1 to 16
  uint8_t patternOpacity; // 50 to 100
  uint8_t patternTint;    // tint table index 0 to 12
  int8_t preview;         // -1 none; 0 to 8 = 3 * v + u of the egg in hand landing here; -2 shown earlier
  int8_t age;             // placements seen; cracks at CRACK_AGE
  int8_t crack;           // 0 intact; 1 to 6 cracked (chooses the crack image)
  int16_t removal;        // 0 not removed; 1 to 599 animation; REMOVAL_END empties the cell
  int16_t placeInLine;    // 1 to 9: position along the removing line (sets the animation speed)
};

// --- what happened, for the presentation ---------------------------------------
// The rules say what happened by appending to the game state's event list;
// they play no sound and touch no screen. The play screen drains the list
// into sounds, its effects (popups, sparkles, the line hint, the nests'
// drops), the cursor, the cross-fade and the mouse queue; tools that run the
// rules alone clear it. Events keep the order in which they happened, and
// the play screen must take them in that order (its effects draw numbers
// from the effects' generator as they come).
enum PlayEventKind : uint8_t {
  PLAY_EVENT_GAME_STARTED = 1,  // value: 1 continued, 0 new (the level-up sound, the popups go, Easy shows the hint again)
  PLAY_EVENT_PLACED,            // u, v: the anchor's cell; value: eggs written; variant: placing sound 1 to 3 (0 none)
  PLAY_EVENT_LINE_SCORED,       // a line scored and its eggs' removal began; value: points; variant: line number;
                                // eggs, sumDifference, sumTotal: where its eggs lie (a popup over their middle)
  PLAY_EVENT_LEVEL_UP,          // value: the new level (the popups go)
  PLAY_EVENT_EGG_CRACKED,       // u, v: the cracked egg (grey sparkles over it)
  PLAY_EVENT_TURNED,            // the formation in hand turned; value: sixths of a turn
  PLAY_EVENT_NEST_FILLED,       // u: the nest (its formation drops in); variant: laying sound 0 to 7, bigger formations higher
  PLAY_EVENT_GAME_OVER,         // value: the mode; variant: 1 when it ran out of space (the game-over sound)
  PLAY_EVENT_ROW_FULL,          // a full row was found; variant: its direction (0 V fixed, 1 U fixed, 2 U - V fixed)
  PLAY_EVENT_UNDO_POINT,        // the undo image was taken (before a placement)
  PLAY_EVENT_UNDONE,            // the last placement was undone: the game is as it was at the undo point
};

struct PlayEvent {
  uint8_t kind;       // PlayEventKind
  uint8_t variant;    // which sound of the kind's set, as the kind says
  int8_t u, v;        // a cell or a nest; -1 when the kind names none
  int16_t value;
  // PLAY_EVENT_LINE_SCORED: the line's eggs (1 to 9) and the sums of U - V
  // and of U + V over them; 0 for the other kinds.
  uint8_t eggs;
  int16_t sumDifference, sumTotal;
};

// Events one rule step can make at most: a placement that cracks every egg
// on the board makes 61 cracks, 27 full rows, 16 line numbers, the undo
// point and three more.
constexpr int PLAY_EVENT_CAPACITY = 128;

struct PlayEventList {
  uint16_t count;                         // 0 to PLAY_EVENT_CAPACITY
  PlayEvent items[PLAY_EVENT_CAPACITY];   // oldest first
};

struct GameState {
  PlayCell cells[BOARD_CELLS];

  int32_t score;          // shown score
  int32_t pendingScore;   // earned, flowing into score a tenth per frame
  int32_t levelScore;     // points of the current level (stored by the saved game only)
  uint32_t ticks;         // play frames

  int16_t gameKind;       // GAME_EASY .. GAME_RELAXED
  int16_t difficulty;     // 1 to 3; Relaxed plays with 3
  int16_t refillTimer;    // counts up to REFILL_TIMER_FULL
  int16_t timerDivider;   // slows the timer while three formations wait
  int16_t placedInLevel;
  int16_t placedInGame;
  int16_t lineCredit;     // grows with every scored line (speeds the timer)
  int16_t level;          // 1 to 16

  Formation hand;               // the formation in hand
  Formation nest[NEST_COUNT];

  int16_t placementTotal; // sum of the placements of the present formations
  uint8_t formationCount; // present formations among the hand and the nests
  int8_t lastShape;       // shape placed last; -1 at the start of a game
  int16_t shapeQueue[SHAPE_QUEUE_LENGTH];
  int16_t queuePosition;  // 0 to 21
  int16_t nextNest;       // 0 to 2; NEXT_NEST_NONE_FREE; NEXT_NEST_UNCHOSEN
  int16_t removing;       // 1 while any removal animation runs
  uint8_t refillsSincePlacement;  // refills and timer cracks since the last placement
  uint8_t freeNests;      // empty nests, minus 1 while a formation is in hand; per frame
  int16_t crackCounter;   // 0 to 5, numbers the cracks

  uint32_t lastRefillTime;  // ms
  uint8_t presentCount;     // formations present as counted by the last refill step

  uint8_t gameOver;
  uint8_t gameOverMode;     // 1 when the game ended by saving it
  uint32_t gameOverTime;    // ms
  char gameOverText[GAME_OVER_TEXT_CAPACITY];
  uint32_t gameStartTime;   // ms
  uint32_t clockStartTime;  // ms; the play clock runs from CLOCK_SETTLE_MS + 1 after it

  PlayEventList events;     // what happened since the presentation last looked

  // --- the chain of play: what lets a verifier follow a game exactly ---
  // Every game this version starts keeps it: an undo puts the rules'
  // generator back with the board, and the saved game keeps the generator,
  // the seed and the counters the image did not hold before, so a continued
  // game goes on exactly where it stopped (save_image.h). A game continued
  // from an older saved game, or replayed from an older replay, keeps none
  // and plays as it always did.
  uint8_t chainKept;
  uint8_t seededByToken;                    // the score server's token seeded the generator
  uint8_t seedToken[RANDOM_TOKEN_BYTES];
  uint8_t tokenForNextGame;                 // ChooseGameSeed chose nextToken for the next new game
  uint8_t nextToken[RANDOM_TOKEN_BYTES];
  RulesRandom undoRandom;                   // the generator at the undo point
  uint8_t loadedChain;                      // the image read last held the chain, and
  RandomHistory loadedRandom;               // the generator as the image was written
  RandomHistory loadedSupply;               // (the day's game) the supply's stream as it was written

  // --- the day's game (supply.h, ChooseDailyGame) ---
  uint8_t daily;                            // this game is the day's
  uint32_t dailyDate;                       // its day, YYYYMMDD
  uint32_t dailyForNextGame;                // ChooseDailyGame chose this day for the next new game (0: none)
  uint16_t formationsMade;                  // formations given so far: the next one's place in the day's order
  int8_t madeShapes[2];                     // the shapes of the last two given, newest first (-1: none)
  uint8_t dailyQueueLevel;                  // the level the shape queue was built for

  // Counts of the current game for tools and tests; not part of a saved game.
  uint32_t linesScored;     // scored line numbers (a line taken whole by others is not counted)
  uint32_t cracksInGame;    // eggs cracked by age or by the timer
};

// The calling thread's game state.
GameState& Game();
// Back to the state at program load: every cell CELL_INVALID, level 1,
// empty formations. Tests and tools start from here.
void GameStateResetToLoad();

// The saved game, reached from inside three rules: starting a game loads it
// (before deciding what to reset) and invalidates it, the placement step
// takes the undo image before it changes the board, and undoing puts that
// image back. Set by the saved-game code (the player of replays sets its
// own, kept in memory); a null entry does nothing (a loader that is absent
// loads nothing, an undo image that cannot be built is simply not taken,
// nor put back), so tools and tests run the rules without touching any
// file. One table per thread, like the game state.
struct PlayHooks {
  bool (*loadSavedGame)();       // continues the saved game; false when there is none
  void (*invalidateSaveFile)();  // marks the saved game used
  bool (*buildSaveImage)();      // takes the undo image before a placement
  bool (*restoreUndoImage)();    // the undo image back into the game; false when there is none
  void (*dropUndoImage)();       // the undo image is used up
};
PlayHooks& GamePlayHooks();

// --- the event list ------------------------------------------------------------
// Appends an event; a full list drops it (nobody drained it since).
void AddPlayEvent(PlayEventKind kind, int8_t u, int8_t v, int16_t value, uint8_t variant);
// Appends a whole event record (the line event's extra fields).
void AddPlayEventRecord(const PlayEvent& event);
// Empties the list.
void ClearPlayEvents();

// --- the board ---------------------------------------------------------------
inline int CellIndex(int u, int v) { return BOARD_SIZE * u + v; }
// True when U and V lie in 0 to 8 and U - V in -4 to 4.
inline bool InPlayArea(int u, int v) {
  return u >= 0 && u < BOARD_SIZE && v >= 0 && v < BOARD_SIZE && u - v >= -4 && u - v <= 4;
}
// The cell at (U, V); U and V must lie in 0 to 8.
PlayCell& CellAt(int u, int v);
// The cell holds state (CELL_OUTSIDE, CELL_EMPTY or an egg) and nothing
// else: no line marks, removal, pattern, age or crack, no preview. Its
// pattern opacity, pattern tint and place in line keep their values.
void ResetCell(PlayCell& cell, int8_t state);
// A new board: play-area cells empty, the rest outside, marks, removal,
// pattern, age, crack 0 and preview none; the hand and the nests cleared;
// next nest unchosen, removing 0, refills since placement 0, last shape -1,
// free nests 3.
void ResetBoard();

// The game's running counts (placements, line credit) plus add (0 or more),
// stopping at the largest 16-bit value instead of wrapping to negative
// numbers, which would upset the refill timer and make the game one the
// saved game refuses. A fast player reaches 32767 lines in a long game.
inline int16_t CountOn(int16_t count, int add) {
  return int16_t(count + add > INT16_MAX ? INT16_MAX : count + add);
}

// Tint table: red, green, blue for tint index 0 to 12.
extern const uint8_t TintTable[TINT_COUNT][3];
