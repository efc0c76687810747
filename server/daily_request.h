// The day's game on the score server: its entries (POST /daily/entry) and
// its tables (GET /daily, /daily/YYYY-MM-DD), as protocol/daily_entry.h
// has them. The request handling (score_request.h) hands these paths here.
//
// An entry is taken only from a whole replay of the day's game (the rules'
// seeding of that date, DailySeeding in game/rules/supply.h, which the
// replay's play starts from: a game of another day's formations does not
// play back) of the server's UTC day, or of the day before while the grace
// lasts; whose play time fits between 00:00 UTC of its day and the upload;
// under a name with no entry of that day (its one counted try); and whose
// game is no other name's entry of that day. It is played again with the
// verifier's limits (replay_check.h, VerifyLimits), so no entry costs more
// to check or refuse than that bound, and every refusal before the play
// costs a read of the bytes at most. Nothing is stored for a refusal.
#pragma once

#include <cstdint>
#include <string>

#include "server/score_reply.h"
#include "server/score_store.h"

// A name's bytes after percent-decoding: what the game's name entry allows.
constexpr size_t SCORED_DAILY_NAME_MAX = 16;

// True for the paths handled here: "/daily" and everything under "/daily/".
bool IsDailyPath(const std::string& path);
// True for the entry's path (DAILY_ENTRY_PATH).
bool IsDailyEntryPath(const std::string& path);

// The query of an entry: "name=NAME" (unknown keys passed over). False with
// a reason (ASCII, no marker) when the name is missing, given twice, badly
// escaped, empty, too long or holds control characters.
bool ParseDailyQuery(const std::string& query, std::string* name, std::string* reason);

// POST DAILY_ENTRY_PATH?query with the replay as body, at now (seconds
// since 1970, the server's clock), the day before taken for graceSeconds
// after it ends. One line: "[OK] [VERIFIED] RANK SCORE LEVEL PLACEMENTS",
// "[BAD_GOT] RANK SCORE LEVEL PLACEMENTS" for the name's entry sent again
// (byte for byte, at any time),
// or "[BAD] reason" (400 malformed or not verified, 403 not the day's game
// of a day that takes entries now, 409 the name's try or the game taken,
// 413 too large); 503 without a marker when the store fails.
ScoreReply ServeDailyEntry(const std::string& query, const std::string& body, int64_t now, int64_t graceSeconds,
                           ScoreStore& store);

// GET or HEAD of a table: "/daily" and "/daily/" are today's (the server's
// UTC day), "/daily/YYYY-MM-DD" that day's; the page, or JSON with the
// query "format=json". 400 for a malformed day or query, 404 for a day
// whose game does not exist or has not begun, 503 when the store fails.
ScoreReply ServeDailyTable(const std::string& path, const std::string& query, int64_t now, ScoreStore& store);
