// vantor-data stats FILE: the player's statistics of a "stats.dat" file and
// whether its seal holds.
#pragma once

// argv[0] is the command name; -1 when it is not "stats", otherwise the
// exit status (0 printed, seal intact; 1 unreadable, seal broken or
// refused; 2 usage).
int VantorDataStatsCommand(int argc, char** argv);
