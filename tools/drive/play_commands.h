// The play screen's commands for scripted sessions (yolkshaper-drive):
// expectations on the game state and a player that makes moves with the
// mouse, the keys or a pad, so whole games can be played and checked from a
// script.
//
//   expect game FIELD VALUE   hand, nest0, nest1, nest2 (1 present, 0 empty),
//                             placed, level, score (shown plus pending), over,
//                             mode, instructions, refills, formations,
//                             next-nest, hand-placements, nest0-placements ..,
//                             kind, ticks, seeded (1: from the score
//                             server's seed); cursor pointer|holding
//   expect game-over TEXT     the game-over text, "|" included
//   board remember            keeps the game (cells, scores, level, nests,
//                             hand, queue) in memory
//   expect board same|changed compares the game with the kept one
//   board save NAME           writes the game as text to NAME in the user folder
//   expect board NAME         compares the game with the text in NAME
//   expect hand turned N      the hand is the kept hand turned N sixths
//   play pick                 presses the first nest with a formation that fits
//                             (waits up to 2000 frames for one) and keeps the
//                             button down
//   play drop                 turns the hand with the right button and drops
//                             it on the cell the player would choose
//   play hover                points at the first cell where the hand fits as
//                             it lies (its ghost eggs show there)
//   play hurry                clicks the empty next nest (it fills at once)
//   play move                 pick and drop
//   play moves N              N moves
//   play to-end FRAMES [PAUSE] moves (each on the first cell that fits, so
//                             the board fills fast) until the game is over,
//                             PAUSE frames after each (a person's pace, as a
//                             verifier asks); fails when it still runs after
//                             FRAMES frames
//   play keys N               N moves by keys: the nest's number, E for each
//                             turn, the arrows to the cell, Return
//   play keys-drop            drops the formation in hand so
//   play keys-to-end FRAMES   as play to-end, by keys
//   play pad N, play pad-drop, play pad-to-end FRAMES
//                             the same with the pad connected last: the
//                             D-pad to the nest and the cell, A, Y to turn
//   expect cursor U V|nest N|hidden
//                             the board cursor of the keys and pads
//   setup fill [U V]          fills every empty cell (but (U, V)) with a
//                             cracked egg and recounts: a board (nearly) full
//   play rules-alone MOVES    starts a new game of the current kind (the
//                             play screen must show, its instructions gone),
//                             plays MOVES moves and 60 more frames, then
//                             replays the game from the same state and seed
//                             through the rule functions alone, nothing drawn,
//                             with the same button events at the same frames;
//                             fails unless both agree (cells, scores, level,
//                             queue, nests, hand) after every placement and
//                             at the end
//   replay export NAME        writes the replay of the last finished game as
//                             NAME in the output folder, and NAME.result: the
//                             line yolkshaper-sim --replay gives for it, from
//                             the game's own score, level, placements and
//                             minutes as it ended and the replay's frames
//   expect replay whole|none  the last finished game has (has no) replay
//   expect watch STATE        off (no replay watched), playing, paused,
//                             ended, x1, x2, x4, x8 (the speed)
#pragma once

// Adds the commands to the driver. False when the driver's table is full.
bool PlayDriveInstall();
