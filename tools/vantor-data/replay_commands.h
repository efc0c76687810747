// vantor-data's replay commands:
//   replay-export SCORES.vhs RANK OUT.rpl   the replay of the entry at RANK (1 = best)
//   replay-info FILE.rpl [--actions]        kind, frames, size and the claimed end;
//                                           --actions lists every action with its
//                                           frame and byte offset
#pragma once

// argv[0] is the command name; -1 when it is none of these, otherwise the
// exit status (0 done; 1 unreadable or refused input; 2 usage).
int VantorDataReplayCommand(int argc, char** argv);
