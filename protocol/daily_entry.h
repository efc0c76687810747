// What the game and the score server (server/) agree on for the daily
// game's table: the paths, the query, the reply lines and the JSON the game
// reads. The day's game and its replay are the rules' own (a replay of
// seeding 2 names its UTC day as YYYYMMDD); nothing here is a secret.
#pragma once

#include <cstdint>

// An entry: POST here with the query "name=NAME" (the player's name,
// percent-encoded, 1 to 16 bytes of Latin-1 as the high-score table takes
// them) and the replay's bytes as the body (application/octet-stream, at
// most SCORE_REPLAY_BYTES_MAX). The server plays the replay again with the
// verifier's limits and takes the score, level and placements from that
// play, never from the request. It takes the entry only when
//   - the replay is of the day's game (seeding 2) of the server's UTC day,
//     or of the day before while DAILY_GRACE_SECONDS of the new day have
//     not passed (a setting of the server, this by default);
//   - the game cannot have started before its day began: the replay's play
//     time is at most the time from 00:00 UTC of its day to the upload;
//   - the name has no entry for that day yet: the first game a player sends
//     for a day is the day's try, any later one a practice game.
// Replies, one line:
//   "[OK] [VERIFIED] <rank> <score> <level> <placements>"  taken; its rank in
//                                                 the day's table, from 1
//   "[BAD_GOT] <rank> ..."   the same replay was taken before (a resend)
//   "[BAD] <reason>"         refused: another day, too late, a practice
//                            game (the name's day is taken), a replay that
//                            does not verify, a malformed request
// Status 200 with [OK] or [BAD_GOT], 400/403/409/413 with [BAD], 429 with
// [BAD] and Retry-After for too many uploads, 503 when the store fails.
constexpr const char* DAILY_ENTRY_PATH = "/daily/entry";
constexpr uint32_t DAILY_GRACE_SECONDS = 3 * 3600;

// A day's table: GET DAILY_TABLE_PATH "YYYY-MM-DD" (a page for people), or
// with "?format=json" for the game:
//   {"date":"2027-01-02","entries":[{"rank":1,"name":"Ann","score":1950,
//    "level":6,"placements":41}, ...]}
// best score first (ties: fewer placements, then the earlier entry), at
// most DAILY_TABLE_ROWS_MAX entries; names are JSON strings of the
// Latin-1 name in UTF-8 with \" \\ and \u00XX escapes. An unknown or
// malformed day: 404 / 400 with "[BAD] reason". GET DAILY_TABLE_PATH alone
// answers the server's today.
constexpr const char* DAILY_TABLE_PATH = "/daily/";
constexpr int DAILY_TABLE_ROWS_MAX = 100;
