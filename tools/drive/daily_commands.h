// The driver's commands for the day's game: expectations on the player's
// daily record as of the game's clock and on what the daily screen shows.
//
//   expect daily streak N      the current streak, in days, as of today
//   expect daily best N        the best streak
//   expect daily score N|none  today's counted try's score, or none yet
//   expect daily practice N    today's practice games
//   expect daily note TEXT     the daily screen's note (the last game's
//                              outcome, "Copied ..."); "" for none
#pragma once

// Adds the table to the driver (DriveAddCommands); false when it is full.
bool AddDailyCommands();
