// What the play screen shows beyond the game state, carried from frame to
// frame: score popups, sparkles, the reward of cleared rows (their light,
// the shell pieces and sparks bursting from their eggs, the count of rows
// cleared at once), the line hint for beginners and the nests' drop
// animation. The rules know nothing of it; the play screen feeds it the
// rules' events (LookTakeEvent, in their order) and its drawing (play_draw.h)
// reads and animates it.
//
// One record per thread, like the game state: the game's, and the one a
// watched replay borrows for its time (it keeps the game's and puts it
// back).
#pragma once

#include <cstdint>

#include "game/rules/game_state.h"
#include "game/rules/save_image.h"

constexpr int POPUP_SLOTS = 30;
constexpr int SPARKLE_SLOTS = 40;

struct ScorePopup {
  int16_t points;
  int16_t x, y;           // screen
  int16_t age;            // -1 = free slot
  int16_t kind;           // the game makes kind 1 only
  int16_t lines;          // rows cleared with it at once (2 and more: larger figures); 0 as 1
};

constexpr int16_t SPARKLE_TINTED = 1;
constexpr int16_t SPARKLE_GREY = 2;

struct Sparkle {
  int16_t x, y;           // screen: the point given minus 8 each
  int16_t age;            // -1 = free slot; freed after 23
  int16_t kind;           // SPARKLE_TINTED or SPARKLE_GREY
  int16_t opacity;        // grey sparkles only, 50 to 70
  uint8_t red, green, blue;  // colour, 0 to 255 per channel
};

// The line hint for beginners (chosen and animated by the drawing).
struct HintState {
  uint8_t on;                             // 1 at program start; off for good once it gave up
  uint8_t directionSeen[LINE_DIRECTIONS]; // a full line of that direction has been made
  int8_t cellU, cellV;                    // chosen cell; cellU -1 = none
  int32_t direction;                      // 0 V fixed, 1 U fixed, 2 U - V fixed
  int32_t age;                            // frames since the cell was chosen
  float bounceOffset;
  float bounceSpeed;
  int16_t arrowX[BOARD_CELLS];            // -1000 = no arrow; index 9 * U + V
  int16_t arrowY[BOARD_CELLS];
  int16_t arrowSprite[BOARD_CELLS];
};

// The banner of a level-up over the board: "Level N" in a panel that
// opens, stays and closes again within LEVEL_BANNER_FRAMES drawn frames
// (about 1.3 s). Only drawn: it changes nothing of the game or its timing.
constexpr int16_t LEVEL_BANNER_FRAMES = 42;
struct LevelBanner {
  int16_t age;    // drawn frames shown so far; -1 = none
  int16_t level;  // the level it names
};

// --- the reward of cleared rows ---------------------------------------------------
// The rows one placement clears come as consecutive line events: the first
// starts a burst over every egg whose removal has just begun, each further
// one makes it the burst of several rows (more pieces, a golden light,
// larger figures and the "x N" badge). Shown only: the pieces scatter by a
// generator of their own, seeded from the burst, so the effects' shared
// generator gives every other effect the numbers it always did.
constexpr int CLEAR_PARTICLE_SLOTS = 480;  // 25 eggs of three rows, 13 pieces each, with room
constexpr int16_t CLEAR_PARTICLE_SHELL = 1;
constexpr int16_t CLEAR_PARTICLE_SPARK = 2;
constexpr int32_t CLEAR_SUBPIXELS = 16;    // particle positions and speeds: 1/16 pixel
constexpr int16_t CLEAR_BADGE_FRAMES = 64; // the "x N" badge of several rows
constexpr int CLEAR_BATCH_POPUPS = 16;     // popups of one placement's rows that grow with their count

struct ClearParticle {
  int32_t x, y;           // screen, 1/16 pixel: the piece's centre
  int16_t vx, vy;         // 1/16 pixel a frame
  int16_t gravity;        // added to vy every frame
  int16_t age;            // frames drawn; -1 = free slot
  int16_t life;           // frames it is drawn
  int16_t kind;           // CLEAR_PARTICLE_SHELL or CLEAR_PARTICLE_SPARK
  int16_t sprite;
  uint8_t red, green, blue;  // a spark's colour
};

struct ClearBurst {
  bool open;                  // the last event taken was a line's: further rows join this burst
  int16_t lines;              // rows of the latest burst
  uint16_t serial;            // bursts since load (seeds the scatter)
  int32_t eggs, sumDifference, sumTotal;  // of the latest burst's rows (the badge over their middle)
  int16_t popups[CLEAR_BATCH_POPUPS];     // slots of the latest burst's popups
  int16_t popupCount;
  int16_t badgeAge;           // -1 = no badge
  int16_t badgeX, badgeY;     // screen: the badge's middle
  uint8_t cellLines[BOARD_CELLS];  // rows of the burst each cell's removal began in (0: none)
  ClearParticle particles[CLEAR_PARTICLE_SLOTS];
};

constexpr int16_t HINT_NO_ARROW = -1000;
constexpr int16_t NEST_DROP_START = -80;  // pixels above its nest a new formation starts falling from

// One frame of the nests' drops: each nest's offset before the frame (where
// its formation starts) and after it (how much it is squeezed).
struct NestDrops {
  int16_t before[NEST_COUNT];
  int16_t after[NEST_COUNT];
};

struct PlayLook {
  ScorePopup popups[POPUP_SLOTS];
  Sparkle sparkles[SPARKLE_SLOTS];
  HintState hint;
  LevelBanner banner;
  ClearBurst clear;
  SaveImageLook drops;      // the nests' drops (the saved game keeps them)
  SaveImageLook undoDrops;  // as they were at the undo point
};

// The calling thread's look.
PlayLook& Look();
// Back to the state at program load: every popup and sparkle free, the hint
// on with no cell chosen, the nests settled.
void LookResetToLoad();

// What one event of the rules changes in the look: a line's popup over its
// eggs and the burst of the placement's rows (ClearBurst; it reads which
// removals have just begun from the game state), a cracked egg's sparkles, a new formation dropping into its nest,
// the popups gone at a new game or level, the level's banner at a level-up
// (gone with a new game or an undo), the hint gone at a placement and
// back for a new Easy game, the directions of full rows seen, the drops kept
// at the undo point and put back by the undo (and kept at the start of a
// continued game, whose undo point is where it was saved).
void LookTakeEvent(const PlayEvent& event);

// One frame of nest i's drop animation (a falling offset gains the speed,
// the speed gains 2, and the offset stops at 0); returns the new offset. 0
// for a nest that does not exist.
int16_t AdvanceNestDrop(int i);
// One frame of every nest's drop.
NestDrops AdvanceNestDrops();

// Takes the first free sparkle slot (none free: nothing). kind SPARKLE_GREY
// or SPARKLE_TINTED (tint: tint table index, shown as its pastel).
void AddSparkle(int32_t x, int32_t y, int kind, int tint);
// Records a popup of points near (x, y) when a slot is free: its slot, or
// -1.
int AddScorePopup(int32_t x, int32_t y, int32_t points);
// Frees every score popup slot.
void ClearPopups();
// Frames since cell's removal began (0 in the frame it began), counted from
// its removal value, which every removal frame raises by place in line + 6;
// -1 for a cell not being removed.
int32_t RemovalFrames(const PlayCell& cell);
// No hint cell, no arrows.
void ClearHint();
