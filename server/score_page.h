// What the score server shows of its table: the HTML page for people and
// the same table as JSON for programs. Both list the best SCORED_PAGE_ROWS
// entries of each mode with name, score, level, minutes, the date they
// came (UTC) and whether they are verified; a verified entry's replay can
// be downloaded at SCORED_REPLAY_PREFIX ID SCORED_REPLAY_SUFFIX. Both say
// what a verified score promises and what it does not, and why an entry
// verified before the server issued seeds is verified no more. Names are
// the game's Latin-1 bytes: escaped on the page, turned into UTF-8 in the
// JSON.
#pragma once

#include <cstdint>
#include <string>

#include "server/score_reply.h"
#include "server/score_store.h"

constexpr int SCORED_PAGE_ROWS = 20;  // best scores shown per game mode

// The path a verified replay is served at: "/replay/ID.rpl".
constexpr const char* SCORED_REPLAY_PREFIX = "/replay/";
constexpr const char* SCORED_REPLAY_SUFFIX = ".rpl";

// What a verified score promises, and what it does not, with seeds limited
// as given (one sentence or two each, ASCII).
std::string VerifiedPromises();
std::string VerifiedDoesNotPromise(const SeedLimits& seeds);
// Why an entry that keeps a replay verified before seeds counts no more.
constexpr const char* SCORED_EARLIER_REASON =
    "verified before this server issued seeds, when a player could choose the start of a game: its replay is "
    "kept, the score counts as verified no more";

// The page; 503 when the store cannot be read.
ScoreReply RenderScoresPage(ScoreStore& store, bool verifiedOnly, const SeedLimits& seeds);

// {"game": "Yolkshaper", "verifiedOnly": false,
//  "verification": {"promises": "...", "doesNotPromise": "..."},
//  "modes": [{"mode": "Easy", "scores": [{"rank": 1, "id": 7, "name": "...",
//  "score": 4730, "level": 9, "minutes": 14, "date": "2026-01-31",
//  "verified": true, "replay": "/replay/7.rpl", "unverifiedReason": null},
//  ...]}, ...]}; "replay" is null for an entry that is not verified, and
// "unverifiedReason" is SCORED_EARLIER_REASON for one verified before
// seeds, null otherwise. 503 when the store cannot be read.
ScoreReply RenderScoresJson(ScoreStore& store, bool verifiedOnly, const SeedLimits& seeds);

// Escapes &, <, >, " and ' for HTML; bytes from 0x80 up (Latin-1) become
// numeric character references, so the page is valid UTF-8 whatever names
// hold.
std::string HtmlEscape(const std::string& text);

// A JSON string (quotes included) of Latin-1 bytes: UTF-8, with ", \ and
// every control character escaped, and <, > and & as \u escapes so the text
// stays inert wherever it is pasted.
std::string JsonString(const std::string& latin1);

// "/replay/ID.rpl".
std::string ReplayAddress(int64_t id);
