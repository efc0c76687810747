// A ScoreStore in memory, for the score server's tests and fuzz targets:
// the same answers as the SQLite store (the same key makes an entry known,
// the same order of the best), without a file. One thread at a time.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "server/score_store.h"

class MemoryScoreStore : public ScoreStore {
 public:
  struct Entry {
    ScoreRecord record;
    int64_t received = 0;
    int64_t id = 0;
    bool verified = false;
    std::string replay;
    std::string game;
  };

  StoreResult Add(const ScoreRecord& r, int64_t received) override {
    if (failing || readOnly) return STORE_FAILED;
    if (FindEntry(r) != nullptr) return STORE_KNOWN;
    entries.push_back({r, received, ++lastId, false, {}, {}});
    return STORE_ADDED;
  }
  LookupResult Find(const ScoreRecord& r, StoredEntry* out) override {
    if (failing) return LOOKUP_FAILED;
    const Entry* e = FindEntry(r);
    if (e == nullptr) return LOOKUP_MISSING;
    out->id = e->id;
    out->verified = e->verified;
    return LOOKUP_FOUND;
  }
  StoreResult AddReplay(int64_t id, const std::string& replay, const std::string& game, int64_t) override {
    if (failing || readOnly) return STORE_FAILED;
    Entry* found = nullptr;
    for (Entry& e : entries)
      if (e.id == id) found = &e;
    if (found == nullptr) return STORE_FAILED;
    if (found->verified) return STORE_KNOWN;
    for (const Entry& e : entries)
      if (e.verified && e.game == game) return STORE_TAKEN;
    found->verified = true;
    found->replay = replay;
    found->game = game;
    return STORE_ADDED;
  }
  LookupResult Replay(int64_t id, std::string* replay) override {
    if (failing) return LOOKUP_FAILED;
    for (const Entry& e : entries)
      if (e.id == id && e.verified) {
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
    std::stable_sort(rows.begin(), rows.end(), [](const Entry* a, const Entry* b) {
      if (a->record.score != b->record.score) return a->record.score > b->record.score;
      return a->received < b->received;
    });
    for (const Entry* e : rows) {
      if (int(out->size()) >= limit) break;
      out->push_back({e->id, e->record.name, e->record.score, e->record.level, e->record.minutes, e->received,
                      e->verified});
    }
    return true;
  }

  bool Ping() override { return !failing && !readOnly; }

  int VerifiedCount() const {
    return int(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.verified; }));
  }

  std::vector<Entry> entries;
  int64_t lastId = 0;
  bool failing = false;   // every operation fails, as a store that cannot be read or written
  bool readOnly = false;  // reads work, writes fail, as a store on a full disk

 private:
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
