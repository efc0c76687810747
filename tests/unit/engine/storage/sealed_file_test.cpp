/*
 * Checks the 32-byte seal that SealFile appends to a file and CheckSealedFile verifies: the MD5
 * hex digest of the payload, back to front, each character passed through SealMask. The fixture
 * gives each test a temporary user folder. Tests place raw bytes there, seal or check them by bare
 * file name, and read the bytes back to compare.
 */
#include "engine/storage/sealed_file.h"

#include <gtest/gtest.h>

#include "engine/storage/file_table.h"
#include "engine/storage/md5.h"
#include "tests/support/test_support.h"

namespace {

class SealedFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.ok()); }
  TempUserFolder folder;
};

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(SealMask, IsSelfInverseAndMovesEveryHexCharacter) {
  // Because the mask undoes itself, one function both writes and reads a seal. The loop covers all
  // 256 byte values, so the parameter's full range is held to this.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(SealMask(SealMask(uint8_t(b))), b);
  for (char c : std::string("0123456789abcdef")) EXPECT_NE(SealMask(uint8_t(c)), uint8_t(c));
}

// The seal is the reversed, masked hex digest of the payload.
TEST_F(SealedFile, LayoutIsReversedMaskedHexDigest) {
  WriteText(folder.file("f"), "abc");
  SealFile("f");
  auto bytes = ReadBytes(folder.file("f"));
  ASSERT_EQ(bytes.size(), 35u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "abc");
  const char* hex = "900150983cd24fb0d6963f7d28e17f72";
  // The first seal byte, at offset 3 after "abc", unmasks to the digest's last character, '2'; the
  // last seal byte unmasks to its first, '9'.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(SealMask(bytes[3 + i]), uint8_t(hex[31 - i])) << i;
  EXPECT_TRUE(CheckSealedFile("f"));
  EXPECT_FALSE(FileExists("f.tmp", FILE_USER));
}

TEST_F(SealedFile, SizesAndDamage) {
  WriteText(folder.file("one"), "x");
  SealFile("one");
  EXPECT_EQ(ReadBytes(folder.file("one")).size(), 33u);
  EXPECT_TRUE(CheckSealedFile("one"));

  auto sealed = ReadBytes(folder.file("one"));
  WriteBytes(folder.file("seal-only"), std::vector<unsigned char>(sealed.begin() + 1, sealed.end()));
  EXPECT_FALSE(CheckSealedFile("seal-only"));  // 32 bytes never verify
  EXPECT_FALSE(CheckSealedFile("missing"));

  WriteText(folder.file("empty"), "");
  SealFile("empty");  // nothing to seal: stays empty
  EXPECT_TRUE(ReadBytes(folder.file("empty")).empty());

  // Offset 0 is the payload byte and offsets 1 to 32 are the seal, so a single flipped bit must be
  // noticed in either part.
  for (size_t i = 0; i < sealed.size(); ++i) {
    SCOPED_TRACE(i);
    auto damaged = sealed;
    damaged[i] ^= 0x01;
    WriteBytes(folder.file("damaged"), damaged);
    EXPECT_FALSE(CheckSealedFile("damaged"));
  }
}

TEST_F(SealedFile, UppercaseHexDoesNotVerify) {
  std::string payload = "payload";
  Md5 md5;
  std::string hex = Md5OfText(md5, payload.c_str());
  // Without a letter in the digest both files would be identical and the test would prove nothing.
  ASSERT_NE(hex.find_first_of("abcdef"), std::string::npos);
  std::vector<unsigned char> lower = Bytes(payload), upper = Bytes(payload);
  for (int i = 0; i < 32; ++i) {
    // The seals are built by hand here, without SealFile. The lowercase file is the control: it
    // must verify, which shows that only the letter case makes the other one fail.
    char c = hex[31 - i];
    lower.push_back(SealMask(uint8_t(c)));
    upper.push_back(SealMask(uint8_t(c >= 'a' && c <= 'f' ? c - 32 : c)));
  }
  WriteBytes(folder.file("lower"), lower);
  WriteBytes(folder.file("upper"), upper);
  EXPECT_TRUE(CheckSealedFile("lower"));
  EXPECT_FALSE(CheckSealedFile("upper"));
}

TEST_F(SealedFile, SealingTwiceKeepsBothSeals) {
  WriteText(folder.file("f"), "twice");
  SealFile("f");
  auto once = ReadBytes(folder.file("f"));
  SealFile("f");
  auto twice = ReadBytes(folder.file("f"));
  // The second seal covers the payload and the first seal together: 5 bytes grow to 37, then to
  // 69. The first 37 bytes must stay as they were, and the check looks only at the last seal.
  ASSERT_EQ(twice.size(), once.size() + 32);
  EXPECT_TRUE(std::equal(once.begin(), once.end(), twice.begin()));
  EXPECT_TRUE(CheckSealedFile("f"));
  EXPECT_TRUE(CheckSealedBytes(twice.data(), int32_t(twice.size())));
}

TEST_F(SealedFile, WriteSealedFileEqualsWriteThenSeal) {
  WriteText(folder.file("a"), "same bytes");
  SealFile("a");
  ASSERT_TRUE(WriteSealedFile("b", "same bytes", 10));
  EXPECT_EQ(ReadBytes(folder.file("a")), ReadBytes(folder.file("b")));
  EXPECT_FALSE(FileExists("b.tmp", FILE_USER));
}

// A folder that cannot take the new file leaves the old one in place.
TEST_F(SealedFile, FailedReplacementKeepsOldFile) {
  ASSERT_TRUE(WriteSealedFile("keep", "old", 3));
  auto before = ReadBytes(folder.file("keep"));
  // The user folder now names a directory that does not exist, so the write has nowhere to create
  // its file and must report failure.
  SetUserFolder((folder.path() + "/no-such-folder/").c_str(), 0);
  EXPECT_FALSE(WriteSealedFile("keep", "new", 3));
  SetUserFolder((folder.path() + "/").c_str(), 0);
  EXPECT_EQ(ReadBytes(folder.file("keep")), before);
}
