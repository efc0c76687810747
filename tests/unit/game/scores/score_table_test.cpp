/*
 * Exercises the score table from its defaults through insertion to its sealed file and back. The
 * table is state shared by the whole program, so the fixture clears it around each test, and tests
 * clear it again before a load whose result must come from disk. Entries get in either through
 * ScoreBegin, the setters and ScoreInsert, in that order, or as payloads put together byte by
 * byte, sealed and loaded. Whole tables are compared as text snapshots, which is how a refused
 * load is shown to have left nothing behind.
 */
#include "game/scores/score_table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "engine/storage/sealed_file.h"
#include "game/rules/random.h"
#include "game/rules/replay_player.h"
#include "tests/support/test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds "scores.vhs" files field by field, as a foreign writer would.
struct FileRecord {
  // The defaults make a record that loads as it stands, so a test sets just the fields it is
  // about. Records meant to stand side by side get different ids, since a record equal to one
  // already taken is dropped.
  int32_t id = 1;
  int32_t spare = 0;
  std::string tag = "tag";
  std::vector<std::string> texts = {"Name", "Easy", "111", "", ""};
  std::vector<int32_t> values = {100, 1, 0, 2, SCORE_EMPTY};
  Bytes attachment;
  // Written after the attachment with a length of its own; a loader has to step over these bytes
  // to find the next record.
  Bytes extra;
};

// Lowest byte first, whatever the machine's own order: 1234 (0x4D2) goes out as D2 04 00 00.
void PutU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Each byte has a running key added, which grows by one per character and wraps at 256. The
// terminator is the key itself, that is, a zero byte scrambled like the rest, so a text of n
// characters takes n + 1 bytes and cannot hold a zero character.
void PutText(Bytes& out, const std::string& text) {
  uint8_t k = SCORE_SCRAMBLE_START;
  for (char c : text) out.push_back(uint8_t(uint8_t(c) + k++));
  out.push_back(k);
}

// A count of UINT32_MAX stands for the true number of records; another value is written as given,
// so that a header can promise more than follows. The result is the bare payload, without the seal
// that WriteSealed puts on.
Bytes BuildFile(const std::vector<FileRecord>& records, const std::string& key = SCORE_GAME_KEY,
                uint8_t marker = 1, uint32_t count = UINT32_MAX, const Bytes& extraHeader = {}) {
  Bytes out = {'V', 'G', 'L', 'S'};
  PutU32(out, 1234);
  out.push_back(marker);
  PutText(out, key);
  out.push_back(1);
  out.insert(out.end(), {'V', 'H', 'S', 'B'});
  out.push_back(0);
  PutU32(out, count == UINT32_MAX ? uint32_t(records.size()) : count);
  PutU32(out, uint32_t(extraHeader.size()));
  out.insert(out.end(), extraHeader.begin(), extraHeader.end());
  for (const FileRecord& r : records) {
    PutU32(out, uint32_t(r.id));
    PutU32(out, uint32_t(r.spare));
    PutText(out, r.tag);
    out.push_back(uint8_t(r.texts.size()));
    for (const std::string& t : r.texts) PutText(out, t);
    out.push_back(uint8_t(r.values.size()));
    for (int32_t v : r.values) PutU32(out, uint32_t(v));
    out.push_back(1);
    PutU32(out, uint32_t(r.attachment.size()));
    out.insert(out.end(), r.attachment.begin(), r.attachment.end());
    PutU32(out, uint32_t(r.extra.size()));
    out.insert(out.end(), r.extra.begin(), r.extra.end());
  }
  // The trailer is always 24 bytes: 4 + 16 + 4. The 16 in the middle are filler here, while a
  // saved table has characters of the tag there; tests expect files with the filler to load, so
  // the loader must not insist on a match.
  out.insert(out.end(), {'B', 'I', 'N', 'G'});
  out.insert(out.end(), 16, 'x');
  out.insert(out.end(), {'B', 'O', 'N', 'G'});
  return out;
}

// Takes the characters at 0, 2, 4 and so on, which turns the 32 characters of a tag into the 16
// that a saved file's trailer holds.
std::string EvenCharacters(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i += 2) out += text[i];
  return out;
}

// Records the lines meant for standard error.
class ErrorLinesOs : public OSEnvironment {
 public:
  std::vector<std::string> lines;
  void OsShowError(const char* text) override { lines.push_back(text); }
};

class ScoreTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    // A fixed seed gives the same default names, scores and ids on each run, so a failure can be
    // repeated.
    RandomSeed(7);
    ScoresUseRandom(RandomRange);
    SetScoreListLength(SCORE_LIST_GAME);
    ScoresClear();
  }
  void TearDown() override {
    ScoresClear();
    SetScoreListLength(SCORE_LIST_MAX);
  }
  // The seal is made over the payload as given, so a malformed payload still arrives in a soundly
  // sealed file and has to be caught by the loader's own parsing. A failed ASSERT here leaves this
  // helper only; the calling test runs on.
  void WriteSealed(const Bytes& payload) {
    ASSERT_TRUE(WriteSealedFile(SCORE_FILE_NAME, payload.data(), int32_t(payload.size())));
  }
  // Every field of every table entry, for comparing whole tables.
  std::string Snapshot() {
    // Reads the raw values instead of ScoreValue, which gives 0 for an empty value and would hide
    // the difference between the two. The attachment is added by its size, so zero bytes inside it
    // count too. The share status is not part of the text.
    std::string s;
    for (int r = 0; r < ScoreListLength(); ++r) {
      const ScoreEntry* e = ScoreEntryAt(uint32_t(r));
      s += std::to_string(e->id) + "/" + std::to_string(e->spare) + "/" + e->tag;
      for (const auto& t : e->texts) s += "/" + std::string(t);
      for (int32_t v : e->values) s += "/" + std::to_string(v);
      s += "/" + std::string(reinterpret_cast<const char*>(e->attachment), e->attachmentSize) + "\n";
    }
    return s;
  }
  // Sets no id, so a test that wants the very same entry twice must read the id back and pass it
  // to ScoreSetId.
  void Insert(const char* name, int32_t score) {
    ScoreBegin();
    ScoreSetTexts(name, "Easy", "111", "", "");
    ScoreSetValues(score, 3, 0, 1, SCORE_EMPTY);
    ScoreInsert();
  }
  TempUserFolder folder;
};

}  // namespace

TEST_F(ScoreTable, FreshStartGivesThirtyDefaults) {
  ScoresStartup();
  ASSERT_EQ(ScoreListLength(), 30);
  for (int r = 0; r < 30; ++r) {
    SCOPED_TRACE(r);
    const ScoreEntry* e = ScoreEntryAt(uint32_t(r));
    int32_t score = ScoreValue(uint32_t(r), 0);
    EXPECT_EQ(score % 10, 0);
    EXPECT_GE(score, 300);
    EXPECT_LE(score, 500);
    if (r > 0) {
      EXPECT_LE(score, ScoreValue(uint32_t(r - 1), 0));
    }
    EXPECT_EQ(e->id, 0);
    EXPECT_EQ(e->values[1], SCORE_EMPTY);
    EXPECT_EQ(ScoreValue(uint32_t(r), 1), 0);
    EXPECT_STRNE(ScoreText(uint32_t(r), 0), "");
    EXPECT_LE(strlen(ScoreText(uint32_t(r), 0)), 15u);
    EXPECT_STREQ(ScoreText(uint32_t(r), 1), "");
  }
  EXPECT_TRUE(CheckSealedFile(SCORE_FILE_NAME));
  std::string before = Snapshot();
  // Without this the snapshot could match merely because the old table was still in memory. Had
  // the file not loaded, new defaults would be drawn from further along the random sequence.
  ScoresClear();
  ScoresStartup();  // the saved file loads back whole
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ScoreTable, DefaultScoresCoverTheWholeRange) {
  // One flag for each multiple of 10 from 300 to 500: 300 falls on index 0, 500 on (500 - 300) /
  // 10 = 20.
  bool seen[21] = {};
  for (int round = 0; round < 40; ++round) {
    ScoresClear();
    ScoresFillDefaults(300, 500);
    for (int r = 0; r < 30; ++r) seen[(ScoreValue(uint32_t(r), 0) - 300) / 10] = true;
  }
  for (int i = 0; i < 21; ++i) EXPECT_TRUE(seen[i]) << 300 + 10 * i;
  for (int i = 0; i < SCORE_DEFAULT_NAMES; ++i) EXPECT_LE(strlen(ScoreDefaultName(i)), 15u);
}

// A range too narrow for 30 different defaults ends instead of looping.
TEST_F(ScoreTable, NarrowDefaultRangeEnds) {
  // With a single possible score, entries can differ by little more than their names, so the test
  // is chiefly that this call returns.
  ScoresFillDefaults(300, 300);
  EXPECT_EQ(ScoreValue(0, 0), 300);
}

TEST_F(ScoreTable, QualifyingAndPlaceAmongEqualScores) {
  ScoresFillDefaults(300, 500);
  // Place 15, at rank 14, sets the bar, and a score must beat it, not equal it. Defaults are
  // multiples of 10, so one point more ties with no one: over a bar of 410, 411 goes below any 420
  // and above each 410.
  int32_t fifteenth = ScoreValue(14, 0);
  EXPECT_FALSE(ScoreQualifies(fifteenth));
  EXPECT_TRUE(ScoreQualifies(fifteenth + 1));
  Insert("Newcomer", fifteenth + 1);
  int rank = 0;
  while (rank < 30 && strcmp(ScoreText(uint32_t(rank), 0), "Newcomer") != 0) ++rank;
  ASSERT_LT(rank, 15);
  for (int r = 0; r < rank; ++r) EXPECT_GE(ScoreValue(uint32_t(r), 0), fifteenth + 1);
  for (int r = rank + 1; r < 30; ++r) EXPECT_LE(ScoreValue(uint32_t(r), 0), fifteenth);

  Insert("Equal", 400);
  Insert("Equal too", 400);
  // Starting both at -1 makes the check below fail if neither entry is found, as -1 is not -1 + 1.
  int first = -1, second = -1;
  for (int r = 0; r < 30; ++r) {
    if (!strcmp(ScoreText(uint32_t(r), 0), "Equal")) first = r;
    if (!strcmp(ScoreText(uint32_t(r), 0), "Equal too")) second = r;
  }
  EXPECT_EQ(second, first + 1);  // the later of two equal scores goes below
}

TEST_F(ScoreTable, IdenticalInsertChangesNothing) {
  Insert("Once", 900);
  std::string before = Snapshot();
  const ScoreEntry* e = ScoreEntryAt(0);
  // Copied before the next entry is begun, so the id does not depend on what the calls below do to
  // the table that e points into.
  int32_t id = e->id;
  ScoreBegin();
  ScoreSetTexts("Once", "Easy", "111", "", "");
  ScoreSetValues(900, 3, 0, 1, SCORE_EMPTY);
  ScoreSetId(id);
  ScoreInsert();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(ScoreValue(1, 0), 0);  // the second place is still empty
}

TEST_F(ScoreTable, ReadersOutsideTheTable) {
  Insert("A", 5);
  EXPECT_STREQ(ScoreText(30, 0), "");
  EXPECT_STREQ(ScoreText(0, 5), "");
  EXPECT_EQ(ScoreValue(30, 0), 0);
  EXPECT_EQ(ScoreValue(0, 5), 0);
  EXPECT_EQ(ScoreValue(0, 4), 0);  // empty marker
  SetScoreShareStatus(0, 3);
  SetScoreShareStatus(30, 3);
  EXPECT_EQ(ScoreShareStatus(0), 3);
  EXPECT_EQ(ScoreShareStatus(30), 0);
  EXPECT_EQ(ScoreEntryAt(30), nullptr);
  // Lengths are held between 5 and 200: 4 becomes 5 and 1000 becomes 200. TearDown puts the length
  // back for whatever test runs next.
  SetScoreListLength(4);
  EXPECT_EQ(ScoreListLength(), 5);
  SetScoreListLength(1000);
  EXPECT_EQ(ScoreListLength(), 200);
}

TEST_F(ScoreTable, FileLayout) {
  Insert("Ada", 1000);
  ASSERT_TRUE(ScoresSave(SCORE_FILE_NAME));
  Bytes file = ReadBytes(folder.file(SCORE_FILE_NAME));
  ASSERT_TRUE(CheckSealedFile(SCORE_FILE_NAME));
  ASSERT_GT(file.size(), 100u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "VGLS");
  EXPECT_EQ(file[8], 1);
  Bytes key;
  PutText(key, SCORE_GAME_KEY);
  ASSERT_TRUE(std::equal(key.begin(), key.end(), file.begin() + 9));
  // The scrambled key with its terminator; every offset after it shifts by this much. The fixed
  // parts add up to 23 bytes, so the first record starts at 23 + g, with its id at +0, the spare
  // at +4 and the tag at +8.
  size_t g = key.size();
  EXPECT_EQ(file[9 + g], 1);
  EXPECT_EQ(std::string(file.begin() + 10 + long(g), file.begin() + 14 + long(g)), "VHSB");
  EXPECT_EQ(file[14 + g], 0);
  // Only one entry was inserted, yet 30 records are announced: empty places are written as well.
  EXPECT_EQ(GetU32LE(&file[15 + g]), 30u);
  EXPECT_EQ(GetU32LE(&file[19 + g]), 0u);
  size_t at = 23 + g;
  EXPECT_EQ(GetU32LE(&file[at + 4]), 0u);  // spare
  Bytes tag;
  PutText(tag, "d41d8cd98f00b204e9800998ecf8427e");
  ASSERT_TRUE(std::equal(tag.begin(), tag.end(), file.begin() + long(at + 8)));
  at += 8 + tag.size();
  EXPECT_EQ(file[at], 5);
  Bytes name;
  PutText(name, "Ada");
  EXPECT_TRUE(std::equal(name.begin(), name.end(), file.begin() + long(at + 1)));
  // The last 32 bytes are the seal, so the payload ends here and its 24-byte trailer is measured
  // back from this point.
  size_t end = file.size() - 32;
  EXPECT_EQ(std::string(file.begin() + long(end - 24), file.begin() + long(end - 20)), "BING");
  EXPECT_EQ(std::string(file.begin() + long(end - 20), file.begin() + long(end - 4)), EvenCharacters("d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_EQ(std::string(file.begin() + long(end - 4), file.begin() + long(end)), "BONG");
}

TEST_F(ScoreTable, FullTableRoundTrip) {
  std::vector<FileRecord> records;
  for (int i = 0; i < 30; ++i) {
    FileRecord r;
    r.id = i + 1;
    r.spare = -i;
    // 255 characters is the longest text a file may hold; 256 is refused in the test of damaged
    // files. The bytes above 127 check that the scrambling survives values that are negative as a
    // signed char.
    r.texts = {std::string(255, char('a' + i % 26)), "Hard", "\xE9t\xE9", "t3", "t4"};
    // Scores fall from 1000 to 971, so the order in the file is the order in the table and record
    // i can be looked up at rank i.
    r.values = {1000 - i, i, -5, 7, i % 2 ? SCORE_EMPTY : 9};
    if (i == 3) r.attachment = {1, 2, 3, 0, 255};
    records.push_back(r);
  }
  WriteSealed(BuildFile(records));
  ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));
  std::string loaded = Snapshot();
  EXPECT_EQ(ScoreEntryAt(3)->attachmentSize, 5u);
  EXPECT_EQ(ScoreEntryAt(0)->spare, 0);
  EXPECT_EQ(ScoreEntryAt(29)->values[4], SCORE_EMPTY);
  EXPECT_EQ(ScoreValue(29, 4), 0);
  ASSERT_TRUE(ScoresSave(SCORE_FILE_NAME));
  ScoresClear();
  ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));
  EXPECT_EQ(Snapshot(), loaded);
}

TEST_F(ScoreTable, ManyRecordsKeepTheBest) {
  std::vector<FileRecord> records;
  for (int i = 0; i < 250; ++i) {
    FileRecord r;
    r.id = i + 1;
    // 37 and 250 share no factor, so the 250 records carry each score from 0 to 249 exactly once,
    // out of order. The best 30 are therefore 249 down to 220.
    r.values[0] = (i * 37) % 250;
    records.push_back(r);
  }
  records.push_back(records[10]);  // a duplicate is dropped
  FileRecord empty;
  empty.id = SCORE_EMPTY;
  // Higher than any real record's score, so the entry would show at rank 0 if it were taken.
  empty.values[0] = 99999;  // an empty record is not taken
  records.push_back(empty);
  WriteSealed(BuildFile(records));
  ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));
  for (int r = 0; r < 30; ++r) EXPECT_EQ(ScoreValue(uint32_t(r), 0), 249 - r) << r;

  SetScoreListLength(100);  // a file of another length loads the same way
  ScoresClear();
  ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));
  ASSERT_TRUE(ScoresSave(SCORE_FILE_NAME));
  SetScoreListLength(30);
  ScoresClear();
  ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));
  EXPECT_EQ(ScoreValue(0, 0), 249);
  EXPECT_EQ(ScoreValue(29, 0), 220);
}

TEST_F(ScoreTable, ShortAndLongRecordsAndExtraFields) {
  FileRecord few;
  few.texts = {"Few"};
  few.values = {500};
  FileRecord many;
  many.id = 2;
  many.texts = {"Many", "Easy", "111", "", "", "sixth", "seventh"};
  many.values = {400, 1, 2, 3, 4, 5, 6};
  many.extra = {9, 9, 9};
  // Extra bytes stand both in the header and in a record. Missing texts must come out as "" and
  // missing values as SCORE_EMPTY, while texts and values past the fifth are read over and
  // dropped.
  WriteSealed(BuildFile({few, many}, SCORE_GAME_KEY, 1, UINT32_MAX, {7, 7}));
  ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));
  EXPECT_STREQ(ScoreText(0, 0), "Few");
  EXPECT_STREQ(ScoreText(0, 1), "");
  EXPECT_EQ(ScoreEntryAt(0)->values[1], SCORE_EMPTY);
  EXPECT_STREQ(ScoreText(1, 0), "Many");
  EXPECT_EQ(ScoreValue(1, 4), 4);
}

TEST_F(ScoreTable, DamagedOrForeignFilesAreRefusedWhole) {
  FileRecord good;
  good.values[0] = 5000;
  FileRecord longText = good;
  longText.id = 2;
  longText.texts[1] = std::string(256, 'x');
  FileRecord longTag = good;
  longTag.id = 3;
  longTag.tag = std::string(256, 't');
  FileRecord bigAttachment = good;
  bigAttachment.id = 4;
  // The sound record comes first in the damaged payloads and scores 5000, so a loader that filled
  // the table as it read would push it above the entry "Kept" before reaching the damage.
  Bytes valid = BuildFile({good});

  struct Case {
    const char* name;
    Bytes payload;
  };
  std::vector<Case> cases = {
      {"text of 256 characters", BuildFile({good, longText})},
      {"tag of 256 characters", BuildFile({good, longTag})},
      {"wrong game key", BuildFile({good}, "OTHERGAME1")},
      {"game key of 64 characters", BuildFile({good}, std::string(64, 'K'))},
      {"marker byte", BuildFile({good}, SCORE_GAME_KEY, 2)},
      {"more records than the file holds", BuildFile({good}, SCORE_GAME_KEY, 1, 1000000)},
      {"cut inside a record", Bytes(valid.begin(), valid.begin() + 60)},
      {"cut inside the header", Bytes(valid.begin(), valid.begin() + 12)},
  };
  // An attachment length that reaches past the payload.
  Bytes past = valid;
  // Counted back over the trailer (24), the extra length (4) and the attachment length itself (4).
  // This holds only while the record's attachment and extra bytes are both empty.
  size_t lengthAt = past.size() - 24 - 4 - 4;  // before the record's extra length
  // Just under the largest signed 32-bit number: adding a read position of 16 or more overflows
  // it, so a bounds check must compare with the bytes left instead of adding.
  PutU32LE(&past[lengthAt], 0x7FFFFFF0u);
  cases.push_back({"attachment past the end", past});
  // An extra header length that reaches past the payload.
  Bytes header = valid;
  Bytes key;
  PutText(key, SCORE_GAME_KEY);
  // In 32 bits the sum wraps: the extra bytes would start at 23 + g, g being the key's size here,
  // and 23 + g + 0xFFFFFFF0 gives 7 + g, a position inside the file.
  PutU32LE(&header[19 + key.size()], 0xFFFFFFF0u);
  cases.push_back({"extra header past the end", header});
  // A text without its terminator at the end of the payload.
  Bytes open = Bytes(valid.begin(), valid.begin() + 40);
  cases.push_back({"open text", open});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScoresClear();
    Insert("Kept", 42);
    std::string before = Snapshot();
    WriteSealed(c.payload);
    EXPECT_FALSE(ScoresLoad(SCORE_FILE_NAME));
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(ScoreTable, EditedByteFallsBackToDefaults) {
  Insert("Player", 99999);
  ASSERT_TRUE(ScoresSave(SCORE_FILE_NAME));
  Bytes file = ReadBytes(folder.file(SCORE_FILE_NAME));
  // Changed after sealing, so the seal no longer fits the contents and the start must not take the
  // 99999 from this file.
  file[40] ^= 0x20;
  WriteBytes(folder.file(SCORE_FILE_NAME), file);
  ScoresStartup();
  EXPECT_LE(ScoreValue(0, 0), 500);
  EXPECT_EQ(ScoreEntryAt(29)->id, 0);
  EXPECT_TRUE(ScoresLoad(SCORE_FILE_NAME));  // the next save replaced the file
}

// A table the start cannot read is kept beside the new one (one
// generation) and named on standard error; a sound or a missing file keeps
// nothing and says nothing.
TEST_F(ScoreTable, ADamagedFileIsKeptBesideTheNewTable) {
  const std::string file = folder.file(SCORE_FILE_NAME), kept = folder.file(SCORE_DAMAGED_FILE_NAME);
  static const struct {
    const char* name;
    bool present, damaged;
  } cases[] = {
      {"one flipped bit", true, true},
      {"damaged again: the newer one is kept", true, true},
      {"sound", true, false},
      {"missing", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder and build on each other. Each enters its own name, so the second
    // damaged file differs from the first and shows that the kept copy was replaced; the sound and
    // missing cases then expect that copy untouched.
    Insert(c.name, 99999);
    ASSERT_TRUE(ScoresSave(SCORE_FILE_NAME));
    Bytes bytes = ReadBytes(file);
    if (c.damaged) bytes[40] ^= 0x01;
    WriteBytes(file, bytes);
    if (!c.present) std::remove(file.c_str());
    const Bytes keptBefore = ReadBytes(kept);
    ErrorLinesOs os;
    OsInstall(&os);
    EXPECT_TRUE(ScoresStartup());
    // Taken out before any ASSERT can leave the test, since the installed object lives only until
    // the end of this round.
    OsInstall(nullptr);
    EXPECT_TRUE(CheckSealedFile(SCORE_FILE_NAME));
    if (c.damaged) {
      EXPECT_EQ(ReadBytes(kept), bytes);
      ASSERT_EQ(os.lines.size(), 1u);
      EXPECT_NE(os.lines[0].find(kept), std::string::npos) << os.lines[0];
      EXPECT_EQ(ScoreEntryAt(0)->id, 0);  // the defaults
    } else {
      EXPECT_EQ(ReadBytes(kept), keptBefore);
      EXPECT_TRUE(os.lines.empty());
    }
  }
}

TEST_F(ScoreTable, MinutesShownAreRealMinutesAndTheStoredOnesStay) {
  static const struct {
    const char* name;
    uint32_t ticks;
    int32_t shown, stored;
  } cases[] = {
      {"none", 0, 0, 0},
      {"29.99 s", 967, 0, 1},
      {"30 s: the nearest minute", 968, 1, 1},
      {"120 s of play", 3871, 2, 4},
      {"14 min 27 s of play", 27968, 14, 29},
      {"the largest count", 0xFFFFFFFFu, 2219066, 4473924},
  };
  // The rows fit a tick of 31 ms for the minutes shown: 967 ticks are 29977 ms and give 0, 968 are
  // 30008 ms and give 1. The stored count takes 960 ticks as a minute, to the nearest: 27968 / 960
  // = 29.1 gives 29, where 14 is shown. At the largest count, ticks times 31 no longer fits 32
  // bits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScoreMinutesShown(c.ticks), c.shown);
    EXPECT_EQ(ScoreMinutesPlayed(c.ticks), c.stored);
  }
  // The entry keeps the stored count, which the score server checks.
  ScoreEnterPlayer("Ida", 1, 9000, 5, 27968);
  EXPECT_EQ(ScoreValue(0, SCORE_VALUE_MINUTES), 29);
}

TEST_F(ScoreTable, WhateverStandsInTheFilesPlaceIsKeptLikeADamagedFile) {
  const std::string file = folder.file(SCORE_FILE_NAME), kept = folder.file(SCORE_DAMAGED_FILE_NAME);
  static const struct {
    const char* name;
    bool fifo;  // else a folder
  } cases[] = {{"a FIFO", true}, {"a folder", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // What the round before kept is a FIFO, so both names are cleared to let each case start from
    // an empty place.
    std::filesystem::remove_all(file);
    std::filesystem::remove_all(kept);
    // Opening a FIFO to read normally blocks until a writer comes, so a start that simply opened
    // the file would hang here.
    if (c.fifo)
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    else
      ASSERT_TRUE(std::filesystem::create_directory(file));
    ErrorLinesOs os;
    OsInstall(&os);
    EXPECT_TRUE(ScoresStartup());
    OsInstall(nullptr);
    // Asks for the type without opening the thing; finding the same type under the kept name shows
    // that it was itself set aside.
    const auto status = std::filesystem::symlink_status(kept);
    EXPECT_EQ(status.type(), c.fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
    ASSERT_EQ(os.lines.size(), 1u);
    EXPECT_NE(os.lines[0].find(kept), std::string::npos) << os.lines[0];
    EXPECT_TRUE(CheckSealedFile(SCORE_FILE_NAME));  // the new table in its place
  }
}

TEST_F(ScoreTable, PlayerEntry) {
  ScoresFillDefaults(300, 500);
  // 16 * 60 * 3 = 2880 ticks are 3 stored minutes, and 2500 beats the highest possible default of
  // 500, so the entry must stand at rank 0. Its id lies from 1 up, which tells it from the
  // defaults with their 0.
  ScoreEnterPlayer("Henrietta", 4, 2500, 7, 16 * 60 * 3);
  EXPECT_STREQ(ScoreText(0, 0), "Henrietta");
  EXPECT_STREQ(ScoreText(0, 1), "Relaxed");
  EXPECT_STREQ(ScoreText(0, 2), "111");
  EXPECT_EQ(ScoreValue(0, 1), 7);
  EXPECT_EQ(ScoreValue(0, 3), 3);
  EXPECT_EQ(ScoreEntryAt(0)->values[4], SCORE_EMPTY);
  EXPECT_GE(ScoreEntryAt(0)->id, 1);
  EXPECT_LE(ScoreEntryAt(0)->id, 32767);
  EXPECT_STREQ(ScoreEntryAt(0)->tag, "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(ScoreMinutesPlayed(0), 0);
  EXPECT_EQ(ScoreMinutesPlayed(16 * 30), 1);
  EXPECT_STREQ(ScoreModeName(5), "");
  // No save is called in this test, so the load below succeeds only if entering the player wrote
  // the file.
  ScoresClear();
  ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));
  EXPECT_STREQ(ScoreText(0, 0), "Henrietta");
}

// A replay's minutes, which the score server compares with an entry's, are
// the table's own.
TEST(ScoreMinutes, AReplaysMinutesAreTheTablesMinutes) {
  // The counts sit at the rounding edges: 479 gives 0 and 480 gives 1, and 1439 is the last to
  // give 1. For the largest one, adding 480 before dividing would wrap in 32 bits and give 0
  // instead of 4473924.
  static const uint32_t ticks[] = {0, 479, 480, 959, 960, 1439, 16 * 60 * 3, 1000000, 4294967295u};
  for (uint32_t t : ticks) {
    SCOPED_TRACE(t);
    EXPECT_EQ(ReplayMinutes(t), ScoreMinutesPlayed(t));
  }
}
