/*
 * Checks that CatalogRead turns the bytes of a gettext .mo file into something CatalogFind can
 * search, and that it refuses damaged or oversized input with a reason. The bytes come either from
 * files msgfmt built or from MakeCatalog, whose output a test can damage one field at a time. Both
 * go through ReadCatalog, which reads in its constructor and frees in its destructor, so a test
 * only looks at ok, reason, the catalog's fields and Find. A single bad translation is dropped
 * without failing the read, while a broken layout or an unsupported charset fails it as a whole.
 */
#include "game/lang/catalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace {

std::vector<unsigned char> Fixture(const char* name) {
  return ReadBytes(std::string(YS_BUILD_DIR) + "/tests/lang/" + name);
}

// Frees the catalog even when the read failed, so CatalogFree has to accept a refused one. Don't
// copy it: two destructors would then free the same catalog.
struct ReadCatalog {
  Catalog catalog;
  bool ok = false;
  char reason[CATALOG_REASON_CAPACITY] = "";
  explicit ReadCatalog(const std::vector<unsigned char>& bytes) {
    ok = CatalogRead(bytes.data(), bytes.size(), &catalog, reason, sizeof reason);
  }
  ~ReadCatalog() { CatalogFree(&catalog); }
  // Takes the context last, the reverse of CatalogFind, so that it can default to null. A null
  // result becomes "(none)" because a std::string can't be made from null.
  std::string Find(const char* english, const char* context = nullptr) const {
    const char* t = CatalogFind(catalog, context, english);
    return t ? t : "(none)";
  }
};

// Overwrites four bytes in place, lowest first: 0x12345678 is stored as 78 56 34 12. The vector
// must already reach at + 4.
void PutU32(std::vector<unsigned char>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}

// A little-endian catalog of the given pairs, laid out as msgfmt lays one
// out (header fields, the two tables, then the strings); the first pair is
// usually the header ("" and its fields).
std::vector<unsigned char> MakeCatalog(const std::vector<std::pair<std::string, std::string>>& pairs) {
  const size_t n = pairs.size();
  // 28 bytes of header and 8 bytes per entry in each of two tables: two pairs take 60, so the
  // first string starts at offset 60. Fields not set below, such as the revision at 4, stay 0.
  std::vector<unsigned char> bytes(28 + 16 * n, 0);
  PutU32(bytes, 0, CATALOG_MAGIC);
  PutU32(bytes, 8, uint32_t(n));
  PutU32(bytes, 12, 28);
  PutU32(bytes, 16, uint32_t(28 + 8 * n));
  for (int table = 0; table < 2; ++table)
    for (size_t i = 0; i < n; ++i) {
      const std::string& s = table == 0 ? pairs[i].first : pairs[i].second;
      // With two pairs, the second original's entry is at 28 + 8 * 1 = 36 and the second
      // translation's at 28 + 8 * 3 = 52.
      const size_t entry = 28 + 8 * (table * n + i);
      PutU32(bytes, entry, uint32_t(s.size()));
      // The size before the insertion is the offset where this string will start, so this must
      // come before the insert.
      PutU32(bytes, entry + 4, uint32_t(bytes.size()));
      bytes.insert(bytes.end(), s.begin(), s.end());
      // The terminating 0 is in the file but not in the length stored above.
      bytes.push_back(0);
    }
  return bytes;
}

const std::pair<std::string, std::string> kUtf8Header = {"", "Content-Type: text/plain; charset=UTF-8\n"};

}  // namespace

// msgfmt's own output in both byte orders and both charsets the game takes:
// the same texts, as Latin-1.
TEST(Catalog, ReadsWhatMsgfmtWrites) {
  for (const char* name : {"fixture-le.mo", "fixture-be.mo", "fixture-latin1.mo"}) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> bytes = Fixture(name);
    ASSERT_FALSE(bytes.empty()) << "the test build compiles tests/fixtures/lang/fixture.po";
    ReadCatalog c(bytes);
    ASSERT_TRUE(c.ok) << c.reason;
    // The wanted texts are Latin-1 bytes. Their literals are split after an escape such as "\xdc"
    // because the "b" that follows would be read as another hex digit.
    static const struct {
      const char* english;
      const char* context;
      const char* want;
    } cases[] = {
        {"Play Game", nullptr, "Spiel starten"},
        {"Normal", "volume", "Mittel"},
        {"Normal", nullptr, "Normal"},
        {"Normal", "speed", "(none)"},
        {"Level Reached: %d", nullptr, "Erreichte Stufe: %d"},
        {"Size", nullptr, "\xdc" "bergr\xf6\xdf" "e \xbd \xdf"},
        {"one egg", nullptr, "ein Ei"},  // a plural: its singular and first form
        {"Not translated", nullptr, "(none)"},
        {"Fuzzy", nullptr, "(none)"},
        {"", nullptr, "(none)"},  // the header is no translation
        {"Play", nullptr, "(none)"},
        {"Play Game!", nullptr, "(none)"},
    };
    for (const auto& k : cases) {
      SCOPED_TRACE(k.english);
      EXPECT_EQ(c.Find(k.english, k.context), k.want);
    }
    // "Score: %d" is translated with "%s": left out, so it stays English.
    EXPECT_EQ(c.Find("Score: %d"), "(none)");
    // Only the "Score: %d" entry counts here: msgfmt itself leaves untranslated and fuzzy entries
    // out of the file.
    EXPECT_EQ(c.catalog.leftOut, 1u);
    EXPECT_EQ(c.catalog.count, 8u);
  }
}

TEST(Catalog, ConvertsUtf8ToLatin1) {
  // A character up to U+00FF becomes one byte: c3 a9 gives (3 << 6) | 0x29 = 0xe9. A well-formed
  // character beyond that becomes one "?", whether it took three bytes or four.
  static const struct {
    const char* name;
    std::string translation;
    std::string want;
  } cases[] = {
      {"Latin-1 letters", "caf\xc3\xa9 \xc2\xbf" "d\xc3\xb3nde?", "caf\xe9 \xbf" "d\xf3nde?"},
      {"beyond Latin-1", "\xe2\x80\x9eGut\xe2\x80\x9c \xe2\x82\xac", "?Gut? ?"},
      {"a four-byte character", "a\xf0\x9f\xa5\x9a" "b", "a?b"},
      {"a sequence cut short", "ab\xc3", "ab?"},
      {"a stray continuation byte", "a\x80" "b", "a?b"},
      {"an overlong ASCII: each byte a ?", "a\xc1\x81", "a??"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ReadCatalog c(MakeCatalog({kUtf8Header, {"Text", k.translation}}));
    ASSERT_TRUE(c.ok) << c.reason;
    EXPECT_EQ(c.Find("Text"), k.want);
  }
  // Originals are converted too.
  ReadCatalog c(MakeCatalog({kUtf8Header, {"Gr\xc3\xb6\xc3\x9f" "e", "Size"}}));
  EXPECT_EQ(c.Find("Gr\xf6\xdf" "e"), "Size");
}

TEST(Catalog, RefusesWhatIsNoCatalogOrIsDamaged) {
  const std::vector<unsigned char> good = MakeCatalog({kUtf8Header, {"Exit", "Beenden"}});
  // Changes one field in a copy, so each refusal has a single cause. As good has two pairs, 28 + 8
  // + 4 is the offset field of the original "Exit", and 28 + 16 + 8 the length field of "Beenden".
  auto with = [&good](size_t at, uint32_t value) {
    std::vector<unsigned char> bytes = good;
    PutU32(bytes, at, value);
    return bytes;
  };
  std::vector<unsigned char> noEnd = good;
  noEnd.back() = 'x';  // the last string loses its terminating 0
  // A valid catalog padded with zeros to one byte over the limit, which leaves its size as the
  // only ground for refusal.
  std::vector<unsigned char> big(CATALOG_BYTES_LIMIT + 1, 0);
  std::copy(good.begin(), good.end(), big.begin());
  // The largest values also catch sums done in 32 bits: a table at 0xFFFFFFF0 plus its 16 bytes
  // wraps to 0, as does a length of 0xFFFFFFFF plus the terminating 0, and both would seem to fit.
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"empty", {}},
      {"shorter than the header", std::vector<unsigned char>(good.begin(), good.begin() + 27)},
      {"another magic number", with(0, 0x12345678)},
      {"revision 2", with(4, 0x00020000)},
      {"more strings than allowed", with(8, CATALOG_ENTRIES_LIMIT + 1)},
      {"strings beyond the tables", with(8, 1000)},
      {"originals' table beyond the end", with(12, 0xFFFFFFF0)},
      {"a string's offset beyond the end", with(28 + 8 + 4, 0x7FFFFFFF)},
      {"a string's length beyond the end", with(28 + 16 + 8, 0xFFFFFFFF)},
      {"a string without its 0", noEnd},
      {"larger than the limit", big},
      {"another charset", MakeCatalog({{"", "Content-Type: text/plain; charset=ISO-8859-15\n"}, {"Exit", "Beenden"}})},
      {"msgfmt's catalog in CP1252", Fixture("fixture-cp1252.mo")},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ReadCatalog c(k.bytes);
    // A refused catalog holds no block but can still be searched, and finds nothing.
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.reason[0], 0);
    EXPECT_EQ(c.catalog.block, nullptr);
    EXPECT_EQ(c.Find("Exit"), "(none)");
  }
  // A hundred entries on the same two long strings would ask for far more
  // memory than the file holds: refused.
  const size_t n = 100, strings = 28 + 16 * n;
  std::vector<unsigned char> shared(strings, 0);
  PutU32(shared, 0, CATALOG_MAGIC);
  PutU32(shared, 8, uint32_t(n));
  PutU32(shared, 12, 28);
  PutU32(shared, 16, uint32_t(28 + 8 * n));
  // The tables adjoin, so one loop fills both: the first n entries point to the a's at 1628, the
  // others to the b's at 2629.
  for (size_t i = 0; i < 2 * n; ++i) {
    PutU32(shared, 28 + 8 * i, 1000);
    PutU32(shared, 28 + 8 * i + 4, uint32_t(i < n ? strings : strings + 1001));
  }
  shared.insert(shared.end(), 1000, 'a');
  shared.push_back(0);
  shared.insert(shared.end(), 1000, 'b');
  shared.push_back(0);
  ReadCatalog overlapping(shared);
  EXPECT_FALSE(overlapping.ok);
  // Each entry by itself lies inside the file and ends in 0, so the exact reason is compared to
  // show that the overlap was what failed.
  EXPECT_STREQ(overlapping.reason, "strings that overlap");
}

// Translations of formats keep the original's conversions, or are left out.
TEST(Catalog, ChecksFormatConversions) {
  // The conversion letters must agree in number and order, while flags, width and length may
  // differ. A "*" is refused even against itself, as is a lone "%" at the end.
  static const struct {
    const char* english;
    const char* translation;
    bool match;
  } cases[] = {
      {"Score: %d", "Punkte: %d", true},
      {"%d of %d", "%d von %d", true},
      {"%s: %d", "%d: %s", false},
      {"Score: %d", "Punkte: %s", false},
      {"Score: %d", "Punkte", false},
      {"Score", "Punkte: %d", false},
      {"100%%", "100 %%", true},
      {"Level %3d", "Stufe %-5d", true},
      {"%ld", "%d", true},  // the length is not compared, the conversion is
      {"%d", "%n", false},
      {"%d", "%1$d", false},
      {"%*d", "%*d", false},
      {"50%", "50%", false},
      {"Plain", "Schlicht", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.english) + " / " + k.translation);
    EXPECT_EQ(CatalogConversionsMatch(k.english, k.translation), k.match);
    ReadCatalog c(MakeCatalog({kUtf8Header, {k.english, k.translation}}));
    // A mismatch costs only that entry: the read succeeds and the lookup then finds nothing.
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.Find(k.english), k.match ? k.translation : "(none)");
  }
}
