// vantor-data's sound commands:
//   sounds-list FILE.var                 the archive's entries and their formats
//   sounds-extract FILE.var NAME OUT.wav one entry's bytes (name in any case)
//   to-raw IN.wav OUT.raw                the decoded 16-bit signed little-endian PCM
#pragma once

// argv[0] is the command name. -1 when the command is not one of these;
// otherwise the exit status (0 done; errors print one line on standard
// error and give 1, wrong arguments 2).
int VantorDataSoundCommand(int argc, char** argv);
