// vantor-data: a command-line tool for people who make or inspect the game's
// data files. Each command is one module; the first that knows the command
// name runs it.
#include <cstdio>
#include <cstring>

#include "tools/vantor-data/daily_command.h"
#include "tools/vantor-data/image_commands.h"
#include "tools/vantor-data/replay_commands.h"
#include "tools/vantor-data/scores_command.h"
#include "tools/vantor-data/sound_commands.h"
#include "tools/vantor-data/stats_command.h"

namespace {
// Goes to standard error for a requested --help too; only the exit status tells the two uses
// apart.
void Usage() {
  std::fprintf(stderr,
               "usage: vantor-data COMMAND ...\n"
               "  to-png IN OUT.png                 VXP1, BMP or TGA image to PNG\n"
               "  to-vxp IN.png OUT.vxp             PNG to a 24-bit zlib VXP1\n"
               "  sprites OUT.png [FOLDER]          every game sprite (data from FOLDER/data)\n"
               "  scores FILE                       a scores.vhs table and its seal\n"
               "  daily FILE                        a daily.dat record, day by day, and its seal\n"
               "  stats FILE                        a stats.dat file of the player's statistics and its seal\n"
               "  replay-export SCORES.vhs RANK OUT.rpl  the replay of the entry at RANK (1 = best)\n"
               "  replay-info FILE.rpl [--actions]  a replay's kind, frames, size and end\n"
               "  sounds-list FILE.var              the sound archive's entries\n"
               "  sounds-extract FILE.var NAME OUT.wav\n"
               "  to-raw IN.wav OUT.raw             decoded 16-bit PCM\n");
}
}  // namespace

int main(int argc, char** argv) {
  // The count is tested first, so argv[1] is not compared when it is absent. A missing command
  // exits with 2, a request for help with 0.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    Usage();
    return argc < 2 ? 2 : 0;
  }
  using Command = int (*)(int, char**);
  // A new module must be added to this table to be reachable. Each entry has to return a negative
  // value for a name it does not know, or the entries after it are never tried.
  const Command commands[] = {VantorDataImageCommand, VantorDataScoresCommand, VantorDataReplayCommand,
                             VantorDataSoundCommand, VantorDataDailyCommand,
                             VantorDataStatsCommand};
  for (Command command : commands) {
    // The program name is shifted off: "vantor-data daily x.dat" reaches the module with argc 2,
    // "daily" in argv[0] and "x.dat" in argv[1].
    int status = command(argc - 1, argv + 1);
    // Zero is success and must end the search just as an error status does.
    if (status >= 0) return status;
  }
  std::fprintf(stderr, "vantor-data: unknown command \"%s\" (try --help)\n", argv[1]);
  return 2;
}
