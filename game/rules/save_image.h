// The save image: the game state in 4096 bytes, the form the saved game and
// the undo point take. The saved-game code (save_game.h) keeps it in a
// buffer and a file; the player of replays keeps its own in memory, built
// and read by the same functions, so a replay undoes and continues exactly
// as the game did.
//
// Image layout (all multi-byte fields little-endian):
//   0 valid (1 holds a game, 0 invalidated)   1 version (7)
//   2 pairing value, u16 (SAVE_PAIRING_MARKER when invalidated)
//   4 the 81 cells, 13 bytes each, record 9 * V + U:
//       marks u16, removal s16, place in line s16, state, pattern, opacity,
//       tint, preview, age, crack
//   1057 score s32, pending score s32, ticks u32, level score s32
//   1073 queue position, next nest, removing, difficulty, game kind, level,
//        refill timer, placed in level, placed in game, placement total,
//        line credit: s16 each
//   1095 formation count, refills since placement, last shape (s8), free nests
//   1099 shape queue, 22 x s16   1143 nests 0-2: drop offset, drop speed, s16
//   1155 hand, 1278 nest 0, 1401 nest 1, 1524 nest 2: 123 bytes each:
//       nine eggs of 12 bytes for frame indices 0,3,6,1,4,7,2,5,8 (colour,
//       pattern, opacity, tint, target x, target y, drawn x, drawn y s16),
//       then anchor u, anchor v, placements, shape (s8), moving, source nest,
//       box width, box height, anchor offset x, anchor offset y (s16), present
//   1647 the chain of play, for a game that keeps it (game_state.h): 1, else 0
//        and nothing more is written:
//   1648 seeded by a token (1) or the clock (0), 1649 the token, 16 bytes
//   1665 the rules' generator as the image was written: ij u16, kl u16, draws u32
//   1673 crack counter, present count (1 byte each), timer divider s16
//   1677 the day's game: 1 (the fields below follow), else 0 and zeros:
//   1678 its day (YYYYMMDD) u32, 1682 formations given u16, 1684 the last
//        two shapes given (s8 each, -1 none), 1686 the level the shape queue
//        was built for, 1687 the supply's stream: ij u16, kl u16, draws u32
//   1695 to 4095 not written (zero in a fresh buffer)
//
// An image is read as hostile input: a file's seal only detects damage, so
// an image with any field outside the range the game produces is refused.
#pragma once

#include <cstdint>

#include "game/rules/game_state.h"

constexpr int SAVE_IMAGE_BYTES = 4096;
constexpr uint8_t SAVE_IMAGE_VERSION = 7;
constexpr int32_t SAVE_PAIRING_HIGH = 60000;                     // pairing values run 0 to this
constexpr int32_t SAVE_PAIRING_MARKER = SAVE_PAIRING_HIGH + 1;   // an invalidated image's pairing field
// The most draws of the rules' generator an image may name: continuing draws
// them again (about 10 ns each); a game draws a few thousand an hour.
constexpr uint32_t SAVE_RANDOM_DRAWS_MAX = 1u << 26;

// The header: bytes 0 to 3.
void SaveImageWriteHeader(uint8_t* image, uint8_t valid, uint8_t version, uint16_t pairing);
// Valid set and version 7.
bool SaveImageHoldsGame(const uint8_t* image);
uint16_t SaveImagePairing(const uint8_t* image);
// What the image keeps of the play screen besides the game: the nests' drop
// animation (offset in pixels above the nest, negative while a formation
// falls in, and its speed). The rules alone keep none (zeros).
struct SaveImageLook {
  int16_t dropOffset[NEST_COUNT] = {};
  int16_t dropSpeed[NEST_COUNT] = {};
};
// The game's fields, and the look's (zeros when null), into bytes 4 to 1646,
// and the chain of play with the rules' generator as it stands now into
// 1647 to 1676 when the game keeps it (the rest of the image untouched).
void SaveImageWriteGame(const GameState& g, const SaveImageLook* look, uint8_t* image);
// The image's fields into g, whose other fields (timers the image does not
// hold) keep their values, and into look when one is given. An image that
// holds the chain of play sets g.loadedChain and g.loadedRandom (the
// generator itself is the caller's to put back: StartGame does) with the
// seed and the counters; one without clears g.loadedChain. False, g and
// look unchanged, when any field lies outside what the game produces.
bool SaveImageReadGame(const uint8_t* image, GameState& g, SaveImageLook* look = nullptr);
// A new pairing value, 0 to SAVE_PAIRING_HIGH, from the rules' generator:
// every undo image and every save draws one, so a replay draws it too.
int32_t DrawPairingValue();
