#include "game/scores/score_table.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "engine/storage/md5.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/sealed_file.h"

namespace {

constexpr int kGameKeyChars = 63;       // longer keys in a file refuse it
constexpr int32_t kRandomIdHigh = 32767;
constexpr int kDefaultAttemptsPerEntry = 1000;  // bounds the defaults loop for narrow ranges
constexpr uint8_t kFileMarker = 1;

const char* const kDefaultNames[SCORE_DEFAULT_NAMES] = {
    "Poppy", "Basil",   "Clementine", "Ziggy", "Marigold", "Otis",  "Hazel",
    "Pip",   "Juniper", "Mabel",      "Rufus", "Wren",     "Tilly", "Barnaby",
    "Olive", "Fennel",  "Dot",        "Humphrey", "Sunny"};

struct ScoreTable {
  // Places 0 to length - 1 are the list, best score first and empty places last; the place at
  // length is the scratch entry. An attachment is a heap block owned by the entry pointing to it.
  ScoreEntry entries[SCORE_STORAGE];
  uint32_t length = SCORE_LIST_MAX;

  // Created empty: every entry holds the empty marker.
  ScoreTable() {
    for (ScoreEntry& e : entries) {
      e = ScoreEntry{};
      for (int32_t& value : e.values) value = SCORE_EMPTY;
      e.id = SCORE_EMPTY;
    }
  }
};

ScoreTable g_table;

// Looked up afresh on each call because the place depends on the length. ScoreInsert reaches it as
// neighbour p + 1 of the last rank, so it must directly follow the list.
ScoreEntry& Scratch() { return g_table.entries[g_table.length]; }

ScoreRandomRange g_random = nullptr;

// Without a source the low bound comes back every time. The defaults then repeat one name and
// score, which ScoreInsert drops as duplicates, and the attempt limit ends the loop.
int32_t TableRandom(int32_t low, int32_t high) { return g_random ? g_random(low, high) : low; }

// The tag every inserted entry carries: the hex digest of the empty text.
const char* SystemTag() {
  static char tag[MD5_HEX_CHARS + 1] = "";
  if (!tag[0]) {
    Md5 md5;
    TextCopy(tag, sizeof tag, Md5OfText(md5, ""));
  }
  return tag;
}

// Frees the attachment before forgetting it, so an entry whose block has been handed elsewhere
// must not be cleared through here.
void ClearEntry(ScoreEntry& e) {
  MemFree(e.attachment);
  for (auto& text : e.texts) text[0] = 0;
  for (int32_t& value : e.values) value = SCORE_EMPTY;
  e.attachment = nullptr;
  e.attachmentSize = 0;
  e.tag[0] = 0;
  e.id = SCORE_EMPTY;
  e.spare = 0;
  e.shareStatus = 0;
  e.verifyStatus = 0;
}

// Attachment, spare and the two statuses are left out: an entry differing just in its replay
// counts as the same one.
bool SameEntry(const ScoreEntry& a, const ScoreEntry& b) {
  if (a.id != b.id || strcmp(a.tag, b.tag) != 0) return false;
  for (int i = 0; i < SCORE_TEXTS; ++i)
    if (strcmp(a.texts[i], b.texts[i]) != 0) return false;
  for (int i = 0; i < SCORE_VALUES; ++i)
    if (a.values[i] != b.values[i]) return false;
  return true;
}

// p + 1 belongs above p: it holds a score and p holds none or a lower one.
bool OutOfOrder(const ScoreEntry& p, const ScoreEntry& next) {
  int32_t s = p.values[SCORE_VALUE_SCORE], t = next.values[SCORE_VALUE_SCORE];
  // The empty marker is the largest int32_t, so a plain comparison would put empty places at the
  // top; both sides are tested for it first.
  return t != SCORE_EMPTY && (s == SCORE_EMPTY || t > s);
}

// --- the file, read as hostile input -----------------------------------------

// A cursor over the payload; every read is checked against its end.
struct Reader {
  const uint8_t* bytes;
  uint32_t size;
  uint32_t at;
  bool ok;

  // at never passes size, so the subtraction cannot wrap; adding count to at instead could
  // overflow for a huge count from the file.
  bool Has(uint32_t count) const { return ok && count <= size - at; }
  void Skip(uint32_t count) {
    if (Has(count))
      at += count;
    else
      ok = false;
  }
  uint8_t U8() {
    if (!Has(1)) {
      ok = false;
      return 0;
    }
    return bytes[at++];
  }
  uint32_t U32() {
    if (!Has(4)) {
      ok = false;
      return 0;
    }
    uint32_t value = GetU32LE(bytes + at);
    at += 4;
    return value;
  }
  // A scrambled text of at most maximum characters into text (maximum + 1
  // bytes, may be null to skip). Fails on a text without end or too long.
  void Text(char* text, int maximum) {
    // The key grows by one per character and wraps at 256, in step with Writer::Text. With start
    // k, "AB" is stored as 'A' + k, 'B' + k + 1 and a terminator of k + 2.
    uint8_t k = SCORE_SCRAMBLE_START;
    for (int length = 0;; ++length) {
      uint8_t plain = uint8_t(U8() - k++);
      if (!ok) return;
      if (plain == 0) {
        if (text) text[length] = 0;
        return;
      }
      if (length >= maximum) {
        ok = false;
        return;
      }
      if (text) text[length] = char(plain);
    }
  }
};

// Reads one record into e (attachment copied only when keep is set).
void ReadRecord(Reader& r, ScoreEntry& e, bool keep) {
  e.id = int32_t(r.U32());
  e.spare = int32_t(r.U32());
  r.Text(e.tag, SCORE_TEXT_CHARS);
  int texts = r.U8();
  // Texts and values beyond those the table holds are read and dropped, which keeps the cursor in
  // step. Missing ones keep what ClearEntry set: empty texts and the empty marker.
  for (int i = 0; i < texts && r.ok; ++i) r.Text(i < SCORE_TEXTS ? e.texts[i] : nullptr, SCORE_TEXT_CHARS);
  int values = r.U8();
  for (int i = 0; i < values && r.ok; ++i) {
    int32_t value = int32_t(r.U32());
    if (i < SCORE_VALUES) e.values[i] = value;
  }
  r.Skip(1);
  uint32_t attachmentSize = r.U32();
  // Tested before the allocation, so a false size cannot ask for more memory than the file has
  // bytes.
  if (!r.Has(attachmentSize)) {
    r.ok = false;
    return;
  }
  if (keep && attachmentSize > 0) {
    e.attachment = static_cast<uint8_t*>(MemAlloc(attachmentSize, MEM_ZERO));
    if (!e.attachment) {
      r.ok = false;
      return;
    }
    MemCopy(e.attachment, r.bytes + r.at, attachmentSize);
    e.attachmentSize = attachmentSize;
  }
  r.Skip(attachmentSize);
  // A block led by its own length, skipped whatever it holds; ScoresSave writes it with length 0.
  r.Skip(r.U32());
}

// Walks the whole payload; with commit set, inserts every record. The first
// walk (commit clear) proves the file sound before the table is touched.
bool ParseScores(const uint8_t* bytes, uint32_t size, bool commit) {
  Reader r{bytes, size, 0, true};
  r.Skip(8);  // "VGLS" and a random number
  if (r.U8() != kFileMarker) return false;
  char key[kGameKeyChars + 1];
  r.Text(key, kGameKeyChars);
  if (!r.ok || strcmp(key, SCORE_GAME_KEY) != 0) return false;
  r.Skip(6);  // 1, "VHSB", 0
  uint32_t count = r.U32();
  r.Skip(r.U32());
  // A count larger than the data stops at the first record that runs past the end, as a failed
  // read clears ok for good.
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    ScoreEntry& e = Scratch();
    ClearEntry(e);
    ReadRecord(r, e, commit);
    // Empty places are saved as records too and are passed over here. A file longer than the list
    // loses its lowest scores in ScoreInsert.
    if (commit && r.ok && e.id != SCORE_EMPTY) ScoreInsert();
    // ScoreInsert leaves a duplicate in the scratch place, and a skipped or failed record stays
    // there as well; this releases it.
    ClearEntry(Scratch());
  }
  return r.ok;
}

// --- writing --------------------------------------------------------------------

struct Writer {
  uint8_t* bytes;
  uint32_t at;
  void U8(uint8_t value) { bytes[at++] = value; }
  void U32(uint32_t value) {
    PutU32LE(bytes + at, value);
    at += 4;
  }
  void Raw(const void* source, uint32_t count) {
    MemCopy(bytes + at, source, count);
    at += count;
  }
  void Text(const char* text) {
    uint8_t k = SCORE_SCRAMBLE_START;
    for (size_t i = 0;; ++i) {
      U8(uint8_t(uint8_t(text[i]) + k++));
      if (!text[i]) return;
    }
  }
};

uint32_t TextBytes(const char* text) { return uint32_t(TextLength(text) + 1); }

// Must count exactly what ScoresSave writes, since Writer does not check its bounds. The 23 is 9
// bytes up to the marker, 6 around "VHSB" and 8 for the count and the zero after it; the end takes
// 4 + 16 + 4.
uint32_t FileBytes() {
  uint32_t size = 23 + TextBytes(SCORE_GAME_KEY) + 4 + 16 + 4;
  for (uint32_t i = 0; i < g_table.length; ++i) {
    const ScoreEntry& e = g_table.entries[i];
    size += 8 + TextBytes(e.tag) + 1 + 1 + 4 * SCORE_VALUES + 1 + 4 + e.attachmentSize + 4;
    for (const auto& text : e.texts) size += TextBytes(text);
  }
  return size;
}

// What became of whatever stood as "scores.vhs" and did not load.
enum KeptScores { SCORES_NONE_THERE, SCORES_KEPT, SCORES_LEFT };

// Renames whatever stands as "scores.vhs" and did not load (a damaged file,
// a FIFO, a folder) out of the way of the new table, so a player's table
// damaged by one bad sector is still there to mend, and says so. Only a
// name that holds nothing at all is no damage.
KeptScores KeepDamagedScores() {
  char kept[FILE_PATH_CAPACITY];
  if (!FileResolveName(SCORE_DAMAGED_FILE_NAME, FILE_USER, kept, sizeof kept)) kept[0] = 0;
  char line[FILE_PATH_CAPACITY + 160];
  errno = 0;
  const bool moved = FileRename(SCORE_FILE_NAME, SCORE_DAMAGED_FILE_NAME, FILE_USER);
  if (!moved && errno == ENOENT) return SCORES_NONE_THERE;
  if (moved)
    TextFormat(line, sizeof line, "Yolkshaper: %s could not be read; it is kept as %s and the high scores start afresh",
               SCORE_FILE_NAME, kept);
  else
    TextFormat(line, sizeof line, "Yolkshaper: %s could not be read, nor renamed to %s (%s); it is left as it is",
               SCORE_FILE_NAME, kept, strerror(errno ? errno : ENAMETOOLONG));
  Os().OsShowError(line);
  return moved ? SCORES_KEPT : SCORES_LEFT;
}

}  // namespace

void SetScoreListLength(int32_t length) {
  // The scratch place moves with the length: empty the places that change role.
  g_table.length = uint32_t(Clamp(length, SCORE_LIST_MIN, SCORE_LIST_MAX));
  // Shortening the list drops the entry that stood at the new length, its attachment included.
  ClearEntry(Scratch());
}

int32_t ScoreListLength() { return int32_t(g_table.length); }

void ScoresUseRandom(ScoreRandomRange range) { g_random = range; }

void ScoresClear() {
  // Goes through every place up to the longest list, whatever the current length, so entries left
  // beyond a shortened list are freed too.
  for (int i = 0; i < SCORE_LIST_MAX; ++i) ClearEntry(g_table.entries[i]);
  ClearEntry(g_table.entries[SCORE_LIST_MAX]);
}

// Adds the file's entries to those already in the table, so a caller wanting just the file's
// clears first, as ScoresStartup does.
bool ScoresLoad(const char* name) {
  const int32_t length = FileLength(name, FILE_USER);
  if (length < 0 || length > SCORE_FILE_LIMIT || !CheckSealedFile(name)) return false;
  auto* image = static_cast<uint8_t*>(FileLoadWhole(name, nullptr, FILE_USER));
  if (!image) return false;
  uint32_t size = MemSize(image);
  bool ok = size > uint32_t(SEAL_BYTES);
  // The seal sits at the end and is not part of the payload. The size test before it keeps the
  // subtraction from wrapping.
  uint32_t payload = ok ? size - SEAL_BYTES : 0;
  ok = ok && ParseScores(image, payload, false) && ParseScores(image, payload, true);
  MemFree(image);
  return ok;
}

void ScoresFillDefaults(int32_t a, int32_t b) {
  int attempts = kDefaultAttemptsPerEntry * int(g_table.length);
  // The list fills from the top, so a used last place means it is full. A duplicate fills nothing
  // but still costs an attempt.
  while (g_table.entries[g_table.length - 1].id == SCORE_EMPTY && attempts-- > 0) {
    ScoreBegin();
    ScoreSetTexts(kDefaultNames[Clamp(TableRandom(0, SCORE_DEFAULT_NAMES - 1), 0, SCORE_DEFAULT_NAMES - 1)], "", "",
                  "", "");
    // With b a multiple of 10, draws from b to b + 9 all round to b, which makes the top score as
    // likely as the others.
    int32_t score = TableRandom(a, b + 9);
    // The second remainder makes negative scores round down too: 57 loses 7 and gives 50, while -3
    // loses 7 and gives -10.
    score -= ((score % 10) + 10) % 10;  // down to a multiple of 10
    ScoreSetValues(score, SCORE_EMPTY, SCORE_EMPTY, SCORE_EMPTY, SCORE_EMPTY);
    // Replaces ScoreBegin's random id, so two defaults with the same name and score are recognised
    // as duplicates.
    ScoreSetId(0);
    ScoreInsert();
  }
}

bool ScoresSave(const char* name) {
  // The lowest entries' attachments go first, until the file fits its limit.
  for (uint32_t i = g_table.length; i-- > 0 && FileBytes() > uint32_t(SCORE_FILE_LIMIT);) {
    ScoreEntry& e = g_table.entries[i];
    MemFree(e.attachment);
    e.attachment = nullptr;
    e.attachmentSize = 0;
  }
  uint32_t size = FileBytes();
  auto* image = static_cast<uint8_t*>(MemAlloc(size, MEM_ZERO));
  if (!image) return false;
  Writer w{image, 0};
  w.Raw("VGLS", 4);
  w.U32(uint32_t(TableRandom(0, kRandomIdHigh)));
  w.U8(kFileMarker);
  w.Text(SCORE_GAME_KEY);
  w.U8(1);
  w.Raw("VHSB", 4);
  w.U8(0);
  w.U32(g_table.length);
  w.U32(0);
  for (uint32_t i = 0; i < g_table.length; ++i) {
    const ScoreEntry& e = g_table.entries[i];
    w.U32(uint32_t(e.id));
    w.U32(uint32_t(e.spare));
    w.Text(e.tag);
    w.U8(SCORE_TEXTS);
    for (const auto& text : e.texts) w.Text(text);
    w.U8(SCORE_VALUES);
    for (int32_t value : e.values) w.U32(uint32_t(value));
    w.U8(1);
    w.U32(e.attachmentSize);
    if (e.attachmentSize > 0) w.Raw(e.attachment, e.attachmentSize);
    w.U32(0);
  }
  w.Raw("BING", 4);
  const char* tag = SystemTag();
  // Takes every second of the tag's 32 digits. ParseScores stops after the last record and does
  // not look at this ending.
  for (int i = 0; i < 16; ++i) w.U8(uint8_t(tag[2 * i]));
  w.Raw("BONG", 4);
  bool ok = w.at == size && WriteSealedFile(name, image, int32_t(size));
  // Freeing the image may change errno, and a caller may want to report why the write failed.
  const int reason = errno;
  MemFree(image);
  errno = reason;
  return ok;
}

void ScoreBegin() {
  ClearEntry(Scratch());
  // The random id tells apart two games with the same name and result, which SameEntry would
  // otherwise take for one.
  Scratch().id = TableRandom(1, kRandomIdHigh);
}

void ScoreSetTexts(const char* t0, const char* t1, const char* t2, const char* t3, const char* t4) {
  const char* texts[SCORE_TEXTS] = {t0, t1, t2, t3, t4};
  for (int i = 0; i < SCORE_TEXTS; ++i) TextCopy(Scratch().texts[i], SCORE_TEXT_CHARS + 1, texts[i] ? texts[i] : "");
}

void ScoreSetValues(int32_t v0, int32_t v1, int32_t v2, int32_t v3, int32_t v4) {
  const int32_t values[SCORE_VALUES] = {v0, v1, v2, v3, v4};
  for (int i = 0; i < SCORE_VALUES; ++i) Scratch().values[i] = values[i];
}

void ScoreSetId(int32_t id) { Scratch().id = id; }

void ScoreInsert() {
  ScoreEntry& scratch = Scratch();
  // Set before the comparison because SameEntry includes the tag; it also replaces a tag read from
  // the file.
  TextCopy(scratch.tag, sizeof scratch.tag, SystemTag());
  for (uint32_t i = 0; i < g_table.length; ++i)
    if (SameEntry(g_table.entries[i], scratch)) return;
  // Exchanges of neighbours out of order until none is left: a stable sort,
  // so an entry goes below those with an equal score. The passes run from
  // the bottom up, which ends in the same order in fewer passes.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (uint32_t p = g_table.length; p-- > 0;) {
      // The first step compares the last rank with the scratch place. With 500, 300 and an empty
      // place, a new 400 passes the empty place and 300, then stops below 500.
      if (OutOfOrder(g_table.entries[p], g_table.entries[p + 1])) {
        std::swap(g_table.entries[p], g_table.entries[p + 1]);
        exchanged = true;
      }
    }
  }
  // Now holds the entry pushed out, or the new one when it ranked too low; either way its
  // attachment is freed.
  ClearEntry(Scratch());
}

// Points to a place, not to a particular entry: a later insertion can move another entry into it
// or free its attachment.
const ScoreEntry* ScoreEntryAt(uint32_t rank) { return rank < g_table.length ? &g_table.entries[rank] : nullptr; }

const char* ScoreText(uint32_t rank, uint32_t index) {
  return rank < g_table.length && index < SCORE_TEXTS ? g_table.entries[rank].texts[index] : "";
}

int32_t ScoreValue(uint32_t rank, uint32_t index) {
  if (rank >= g_table.length || index >= SCORE_VALUES) return 0;
  int32_t value = g_table.entries[rank].values[index];
  return value == SCORE_EMPTY ? 0 : value;
}

int32_t ScoreShareStatus(uint32_t rank) { return rank < g_table.length ? g_table.entries[rank].shareStatus : 0; }

// The status travels with its entry when ranks shift and is not written to the file, so it starts
// at 0 after a load.
void SetScoreShareStatus(uint32_t rank, int32_t status) {
  if (rank < g_table.length) g_table.entries[rank].shareStatus = status;
}

int32_t ScoreVerifyStatus(uint32_t rank) { return rank < g_table.length ? g_table.entries[rank].verifyStatus : 0; }

void SetScoreVerifyStatus(uint32_t rank, int32_t status) {
  if (rank < g_table.length) g_table.entries[rank].verifyStatus = status;
}

// A tie with the last shown place does not qualify: against 200, 200 fails and 201 passes. An
// empty place counts as 0, so a score of 0 does not enter there either.
bool ScoreQualifies(int32_t score) { return ScoreValue(SCORE_SHOWN - 1, SCORE_VALUE_SCORE) < score; }

const char* ScoreModeName(int16_t gameKind) {
  static const char* const kModes[] = {"Easy", "Medium", "Hard", "Relaxed"};
  return gameKind >= 1 && gameKind <= 4 ? kModes[gameKind - 1] : "";
}

// Counts 16 ticks as a second and rounds to the nearest minute: 1440 ticks are 90 seconds and give
// 2, 1439 ticks give 89 seconds and 1.
int32_t ScoreMinutesPlayed(uint32_t ticks) { return int32_t((ticks / 16 + 30) / 60); }

int32_t ScoreMinutesShown(uint32_t ticks) {
  constexpr uint64_t MS_PER_MINUTE = 60000;
  return int32_t((uint64_t(ticks) * SCORE_TICK_MS + MS_PER_MINUTE / 2) / MS_PER_MINUTE);
}

bool ScoreEnterPlayer(const char* name, int16_t gameKind, int32_t score, int32_t level, uint32_t ticks,
                      const uint8_t* replay, uint32_t replaySize) {
  ScoreBegin();
  ScoreSetTexts(name, ScoreModeName(gameKind), SCORE_VERSION_TEXT, "", "");
  ScoreSetValues(score, level, 0, ScoreMinutesPlayed(ticks), SCORE_EMPTY);
  if (replay && replaySize > 0) {
    ScoreEntry& e = Scratch();
    // The table keeps its own copy, so the caller's replay may go afterwards. When memory runs out
    // the score is entered without it. This has to follow ScoreBegin, which empties the
    // attachment.
    e.attachment = static_cast<uint8_t*>(MemAlloc(replaySize, MEM_ZERO));
    if (e.attachment) {
      MemCopy(e.attachment, replay, replaySize);
      e.attachmentSize = replaySize;
    }
  }
  ScoreInsert();
  return ScoresSave(SCORE_FILE_NAME);
}

const char* ScoreDefaultName(int index) {
  return index >= 0 && index < SCORE_DEFAULT_NAMES ? kDefaultNames[index] : "";
}

bool ScoresStartup() {
  ScoresClear();
  if (ScoresLoad(SCORE_FILE_NAME)) return ScoresSave(SCORE_FILE_NAME);
  ScoresFillDefaults(SCORE_DEFAULT_LOW, SCORE_DEFAULT_HIGH);
  if (KeepDamagedScores() == SCORES_LEFT) return true;
  return ScoresSave(SCORE_FILE_NAME);
}

bool ScoresReset() {
  ScoresClear();
  ScoresFillDefaults(SCORE_DEFAULT_LOW, SCORE_DEFAULT_HIGH);
  // A failed save that sets no errno then shows 0 instead of a reason left from an earlier call.
  errno = 0;
  return ScoresSave(SCORE_FILE_NAME);
}
