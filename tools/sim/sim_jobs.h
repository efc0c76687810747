// Whole games played side by side in several processes, the results handed
// back in the order of the games.
//
// Every game is a function of its options alone (SimPlayGame starts the game
// state afresh from them), so game i gives the same result whichever process
// plays it and whatever that process played before. Job j of J plays games
// j, j + J, j + 2J, ... in a forked child and writes each result into a pipe
// of its own; the caller reads game i from job i mod J, so results arrive in
// order while later games are still being played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "tools/sim/autoplay.h"

constexpr int SIM_JOBS_MAX = 256;

// The processors this process may run on (its affinity), at least 1.
int SimProcessorCount();

// Plays games 0 .. count - 1, the options of game i from plan(i), in jobs
// processes (1: in this process, no child), and calls deliver(i, result) for
// i = 0, 1, 2, ... in order, in this process. False when a job could not be
// started or stopped before its last game (a crash): the games before it
// were delivered, error says what happened, and every child is gone.
bool SimPlayInJobs(int64_t count, int jobs, const std::function<SimOptions(int64_t)>& plan,
                   const std::function<void(int64_t, const SimResult&)>& deliver, char* error, size_t errorCapacity);
