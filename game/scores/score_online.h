// The game's requests to the score server beside sharing, each carried
// over frames without ever blocking (online_request.h): seeds for verified
// games, the day's counted game sent as the day's entry, and the day's table
// for the daily screen. Nothing is asked without a score server set
// (ScoreServerHost, score_submit.h).
//
// Seeds. A game that is to be verified must start from a seed the server
// issued (protocol/score_check.h, SCORE_SEED_PATH). The game asks for one
// ahead of the game that uses it, never while a game waits to start: when
// the game choice opens, after a share, and as a game takes the seed held
// (so a restart or the next game has one). It holds at most one; the next
// new game of the four kinds takes it (once: a seed verifies one game) and
// a game that finds none (no server, offline, the answer not come yet, the
// server's limit reached) starts from its clock as ever and is shared
// unverified. A seed held is used only while more than ONLINE_SEED_LEFT_MIN_S
// of its validity remain, so a game started from it can still be sent
// before it expires; an older one is dropped and another asked for. A seed
// fetched and never used is kept only in memory: it goes with the run, and
// the server, which issued it, drops it once it expires (48 h by default);
// it cost one of the address's seeds and nothing else.
//
// The day's entry. The counted try of a day (daily_record.h: the first of
// its games to end) is sent with its replay to DAILY_ENTRY_PATH under the
// player's name; practice games are never sent. The reply is kept for the
// daily screen. One that got no answer (no connection, no reply in time, a
// busy server) is sent again the next time the daily screen opens in the
// run; one taken or refused is final.
//
// The day's table: GET DAILY_TABLE_PATH YYYY-MM-DD ?format=json, read by
// daily_table_json.h, asked once the entry on its way (if any) has its
// answer, so the table shows it.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/scores/daily_screen.h"
#include "protocol/score_check.h"

// Validity a seed must have left to be used (the longest game a replay
// holds is four hours; the rest is the time to share it).
constexpr uint32_t ONLINE_SEED_LEFT_MIN_S = 6 * 3600;
// After a seed was refused or not answered, the next ask waits this long.
constexpr uint32_t ONLINE_SEED_RETRY_MS = 60000;
// The day's entry's name: the player's name cut to this many bytes.
constexpr int ONLINE_ENTRY_NAME_MAX = 16;

// True when the setting names a score server.
bool OnlineServerSet();

// --- seeds ---------------------------------------------------------------------------

// Asks for a seed when a server is set, none is held or on its way, and the
// last ask did not fail within ONLINE_SEED_RETRY_MS.
void OnlineSeedFetch();
// Takes the seed held into token (true), which is then no longer held, and
// asks for the next; false when none is held that is valid long enough.
bool OnlineSeedTake(uint8_t token[SCORE_SEED_BYTES]);
bool OnlineSeedHeld();

// --- the day's entry --------------------------------------------------------------------

// Sends date's counted try: replay (copied) under name. A name that is
// empty after trimming gives NO_NAME; a replay larger than
// SCORE_REPLAY_BYTES_MAX or none gives NONE.
void OnlineDailySend(uint32_t date, const uint8_t* replay, size_t size, const char* name);
// Sends again an entry that got no answer; nothing for any other state.
void OnlineDailyRetry();
const DailyEntryReply& OnlineDailyEntry();

// --- the day's table -----------------------------------------------------------------------

// The daily screen's table fetch (daily_screen.h, DailyUseTableFetch).
DailyTableFetch OnlineDailyTableFetch();

// --- the turn of every request -------------------------------------------------------------

// Takes the next ready step of every request under way; while one is, the
// screen is kept running (no rest). Called at every frame of every screen
// (game_startup.cpp) unless OnlinePollOnFrames(false).
void OnlinePoll();
// The frames' turn: OnlinePoll when frames poll (the default).
void OnlinePollOnFrame();
// The driver turns the frames' polling off, so what a script sees never
// depends on how fast the server answers; it polls where the script says.
void OnlinePollOnFrames(bool on);
// True while any request is started and has no answer.
bool OnlineBusy();
// Drops every request and what they brought (tests).
void OnlineResetForTest();
