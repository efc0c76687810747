// vantor-data scores FILE: the high-score table of a "scores.vhs" file and
// whether its seal holds.
#pragma once

#include <cstddef>

// argv[0] is the command name; -1 when it is not "scores", otherwise the
// exit status (0 table printed, seal intact; 1 unreadable or seal broken; 2 usage).
int VantorDataScoresCommand(int argc, char** argv);

// What VantorDataLoadScores found of the file.
struct ScoresFileRead {
  bool read = false;    // the file could be read
  bool sealed = false;  // its seal holds
  size_t bytes = 0;
};
// Loads the table of a "scores.vhs" file (the whole table, up to 200
// entries) into the game's score table. False with one line on standard
// error, "vantor-data COMMAND: ...", when it cannot be read, its seal does
// not hold or it is no Yolkshaper table.
bool VantorDataLoadScores(const char* command, const char* file, ScoresFileRead* read);
