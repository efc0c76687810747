// A ScoreStore in memory, for the score server's tests and fuzz targets:
// the same answers as the SQLite store (the same key makes an entry known,
// the same order of the best, the same seed limits, the same day's tables),
// without a file. One thread at a time.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "server/score_store.h"

// Rows are held in public vectors that tests can read directly, and each lookup is a linear scan.
// The failure flags are tested before any row is changed, so a refused write leaves the rows as
// they were. A score entry and a seed are linked by id: AddReplay writes the entry's id into the
// seed.
class MemoryScoreStore : public ScoreStore {
 public:
  struct Entry {
    ScoreRecord record;
    int64_t received = 0;
    int64_t id = 0;
    bool verified = false;
    std::string replay;
    std::string game;
    // No method here sets this flag; while it is set, the entry takes no new replay and its game
    // stays taken for other entries.
    bool earlierReplay = false;  // a replay kept from before seeds (verified no more)
  };
  struct Seed {
    std::string token, client;
    int64_t issued = 0;
    bool checked = false;
    // Zero until AddReplay succeeds; Add gives out ids from 1, so 0 is free to mean no entry.
    int64_t entry = 0;
  };

  StoreResult Add(const ScoreRecord& r, int64_t received) override {
    if (failing || readOnly) return STORE_FAILED;
    if (FindEntry(r) != nullptr) return STORE_KNOWN;
    // The id comes from a counter and not from the vector's size, so clearing entries does not
    // bring old ids back into use.
    entries.push_back({r, received, ++lastId, false, {}, {}, false});
    return STORE_ADDED;
  }
  LookupResult Find(const ScoreRecord& r, StoredEntry* out) override {
    if (failing) return LOOKUP_FAILED;
    const Entry* e = FindEntry(r);
    if (e == nullptr) return LOOKUP_MISSING;
    out->id = e->id;
    out->verified = e->verified;
    out->earlierReplay = e->earlierReplay;
    return LOOKUP_FOUND;
  }
  // All refusals come before the first write, so the entry and the seed change together or not at
  // all.
  StoreResult AddReplay(int64_t id, const std::string& replay, const std::string& game, const std::string& token,
                        int64_t) override {
    if (failing || readOnly || failReplays) return STORE_FAILED;
    Entry* found = nullptr;
    for (Entry& e : entries)
      if (e.id == id) found = &e;
    if (found == nullptr) return STORE_FAILED;
    // This test must precede the search for the game below: a verified entry would find its own
    // game there and answer STORE_TAKEN instead of STORE_KNOWN.
    if (found->verified || found->earlierReplay) return STORE_KNOWN;
    for (const Entry& e : entries)
      if ((e.verified || e.earlierReplay) && e.game == game) return STORE_TAKEN;
    Seed* seed = FindSeedRow(token);
    if (seed == nullptr || seed->entry != 0) return STORE_TAKEN;
    seed->entry = id;
    found->verified = true;
    found->replay = replay;
    found->game = game;
    return STORE_ADDED;
  }
  LookupResult Replay(int64_t id, std::string* replay) override {
    if (failing) return LOOKUP_FAILED;
    for (const Entry& e : entries)
      if (e.id == id && (e.verified || e.earlierReplay)) {
        *replay = e.replay;
        return LOOKUP_FOUND;
      }
    return LOOKUP_MISSING;
  }
  bool Best(const std::string& mode, int limit, bool verifiedOnly, std::vector<StoredScore>* out) override {
    out->clear();
    if (failing) return false;
    std::vector<const Entry*> rows;
    for (const Entry& e : entries)
      if (e.record.mode == mode && (e.verified || !verifiedOnly)) rows.push_back(&e);
    // The stable sort leaves entries equal in score and time in the order they were added. Scores
    // 950 at time 20, 1645 at 30 and 950 at 10 come out as 1645, 950 at 10, 950 at 20.
    std::stable_sort(rows.begin(), rows.end(), [](const Entry* a, const Entry* b) {
      if (a->record.score != b->record.score) return a->record.score > b->record.score;
      return a->received < b->received;
    });
    for (const Entry* e : rows) {
      if (int(out->size()) >= limit) break;
      out->push_back({e->id, e->record.name, e->record.score, e->record.level, e->record.minutes, e->received,
                      e->verified, e->earlierReplay});
    }
    return true;
  }

  SeedIssue IssueSeed(const std::string& token, const std::string& client, int64_t now, const SeedLimits& limits,
                      int64_t* retryAfter) override {
    if (failing || readOnly) return SEED_FAILED;
    SeedWindows w;
    for (const Seed& k : seeds) {
      // The hour is open at its far end: with now 10000, a seed issued at 6400 no longer counts
      // and one issued at 6401 does.
      if (k.client != client || k.issued <= now - 3600) continue;
      if (w.lastHour++ == 0 || k.issued < w.oldestOfHour) w.oldestOfHour = k.issued;
      // Because of the short circuit, lastMinute goes up only for seeds younger than 60 seconds;
      // the first one counted sets oldestOfMinute and later ones can only lower it.
      if (k.issued > now - 60 && (w.lastMinute++ == 0 || k.issued < w.oldestOfMinute)) w.oldestOfMinute = k.issued;
    }
    // Refused requests are not stored, so they do not use up the client's allowance.
    if (!SeedWindowsAllow(w, now, limits, retryAfter)) return SEED_LIMITED;
    if (FindSeedRow(token) != nullptr) return SEED_FAILED;
    seeds.push_back({token, client, now, false, 0});
    return SEED_ISSUED;
  }
  LookupResult FindSeed(const std::string& token, StoredSeed* out) override {
    if (failing) return LOOKUP_FAILED;
    const Seed* k = FindSeedRow(token);
    if (k == nullptr) return LOOKUP_MISSING;
    *out = {k->issued, k->checked, k->entry};
    return LOOKUP_FOUND;
  }
  // The first claim gets STORE_ADDED and a repeated one STORE_KNOWN, until ReleaseSeed makes the
  // seed claimable again.
  StoreResult ClaimSeed(const std::string& token, int64_t) override {
    if (failing || readOnly) return STORE_FAILED;
    Seed* k = FindSeedRow(token);
    if (k == nullptr) return STORE_FAILED;
    if (k->checked) return STORE_KNOWN;
    k->checked = true;
    return STORE_ADDED;
  }
  bool ReleaseSeed(const std::string& token) override {
    if (failing || readOnly) return false;
    Seed* k = FindSeedRow(token);
    // Once a replay has used the seed it stays spent; only a claimed seed without an entry can be
    // given back.
    if (k == nullptr || k->entry != 0 || !k->checked) return false;
    k->checked = false;
    return true;
  }

  StoreResult AddDaily(const DailyRecord& entry, const std::string& game, const std::string& replay) override {
    if (failing || readOnly) return STORE_FAILED;
    // The name is tried first, so a player who sends the same game twice on one day gets
    // STORE_KNOWN, not STORE_TAKEN. The same game on another day is accepted.
    for (const Daily& d : daily)
      if (d.entry.day == entry.day && d.entry.name == entry.name) return STORE_KNOWN;
    for (const Daily& d : daily)
      if (d.entry.day == entry.day && d.game == game) return STORE_TAKEN;
    daily.push_back({entry, game, replay, int64_t(daily.size()) + 1});
    return STORE_ADDED;
  }
  LookupResult FindDaily(uint32_t day, const std::string& name, StoredDaily* out, std::string* replay) override {
    if (failing) return LOOKUP_FAILED;
    const std::vector<const Daily*> rows = Ranked(day);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i]->entry.name == name) {
        *out = {rows[i]->entry, int64_t(i) + 1};
        if (replay != nullptr) *replay = rows[i]->replay;
        return LOOKUP_FOUND;
      }
    return LOOKUP_MISSING;
  }
  bool DailyBest(uint32_t day, int limit, std::vector<StoredDaily>* out) override {
    out->clear();
    if (failing) return false;
    for (const Daily* d : Ranked(day)) {
      if (int(out->size()) >= limit) break;
      out->push_back({d->entry, int64_t(out->size()) + 1});
    }
    return true;
  }
  bool DailyDays(uint32_t before, int limit, std::vector<uint32_t>* out) override {
    out->clear();
    if (failing) return false;
    for (const Daily& d : daily)
      if (d.entry.day < before && std::find(out->begin(), out->end(), d.entry.day) == out->end())
        out->push_back(d.entry.day);
    // Sorting through reverse iterators puts the latest day first, and it must happen before the
    // cut: days 3, 5 and 4 with limit 2 leave 5 and 4.
    std::sort(out->rbegin(), out->rend());
    if (int(out->size()) > limit) out->resize(size_t(limit));
    return true;
  }

  bool Ping() override { return !failing && !readOnly; }

  int VerifiedCount() const {
    return int(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.verified; }));
  }

  struct Daily {
    DailyRecord entry;
    std::string game, replay;
    int64_t row = 0;
  };

  std::vector<Entry> entries;
  std::vector<Seed> seeds;
  std::vector<Daily> daily;
  int64_t lastId = 0;
  bool failing = false;   // every operation fails, as a store that cannot be read or written
  bool readOnly = false;  // reads work, writes fail, as a store on a full disk
  bool failReplays = false;  // AddReplay alone fails, as a store failing at the last step

 private:
  // A day's entries in rank order: best score, fewer placements, earlier.
  std::vector<const Daily*> Ranked(uint32_t day) const {
    std::vector<const Daily*> rows;
    for (const Daily& d : daily)
      if (d.entry.day == day) rows.push_back(&d);
    // AddDaily gives each entry its own row number, so the last comparison settles full ties and
    // the unstable sort still gives one fixed order.
    std::sort(rows.begin(), rows.end(), [](const Daily* a, const Daily* b) {
      if (a->entry.score != b->entry.score) return a->entry.score > b->entry.score;
      if (a->entry.placements != b->entry.placements) return a->entry.placements < b->entry.placements;
      if (a->entry.received != b->entry.received) return a->entry.received < b->entry.received;
      return a->row < b->row;
    });
    return rows;
  }
  Seed* FindSeedRow(const std::string& token) {
    for (Seed& k : seeds)
      if (k.token == token) return &k;
    return nullptr;
  }
  // The received time and the record's check value are not compared, so the same score sent again
  // later is still found.
  const Entry* FindEntry(const ScoreRecord& r) const {
    for (const Entry& e : entries) {
      const ScoreRecord& s = e.record;
      if (s.game == r.game && s.id == r.id && s.name == r.name && s.score == r.score && s.level == r.level &&
          s.extra == r.extra && s.spare == r.spare && s.minutes == r.minutes && s.mode == r.mode &&
          s.note == r.note && s.version == r.version)
        return &e;
    }
    return nullptr;
  }
};
