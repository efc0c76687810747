// vantor-data daily FILE: the daily record of a "daily.dat" file, day by
// day, and whether its seal holds.
#pragma once

// argv[0] is the command name; -1 when it is not "daily", otherwise the
// exit status (0 record printed, seal intact; 1 unreadable, seal broken or
// no daily record; 2 usage).
int VantorDataDailyCommand(int argc, char** argv);
