// The driver's commands for the game's requests to the score server
// (game/scores/score_online.h). Under the driver the frames do not poll
// them, so a script sees the same frames however fast the server answers;
// "online wait" is where they move.
//
//   online wait [SECONDS]        polls every request under way until none is
//                                (real time, at most SECONDS, 20 by default;
//                                no frame runs); fails when time runs out
//   expect online seed held|none a seed for the next game is held
//   expect online entry STATE [RANK]
//                                the day's entry sent last: none, sending,
//                                taken, known, refused, failed, no-name,
//                                no-server; with RANK, its rank too
//   expect online table STATE [ROWS]
//                                the daily screen's online table: off,
//                                waiting, done, failed; with ROWS, the rows
//                                it shows
#pragma once

// Adds the table to the driver (DriveAddCommands) and turns the frames'
// polling off; false when the table is full.
bool AddOnlineCommands();
