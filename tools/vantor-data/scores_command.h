// vantor-data scores FILE: the high-score table of a "scores.vhs" file and
// whether its seal holds.
#pragma once

// argv[0] is the command name; -1 when it is not "scores", otherwise the
// exit status (0 table printed, seal intact; 1 unreadable or seal broken; 2 usage).
int VantorDataScoresCommand(int argc, char** argv);
