/*
 * Checks the MD5 code against known text and digest pairs, against itself when the input arrives
 * in pieces, and with input given after the digest is final. Md5OfText handles a whole C string in
 * one call; the other tests drive an Md5 state by hand, with Md5Init before the Md5Update calls.
 */
#include "engine/storage/md5.h"

#include <gtest/gtest.h>

#include <string>

TEST(Md5, RfcTestSuite) {
  struct Case {
    const char* name;
    const char* text;
    const char* hex;
  };
  static const Case kCases[] = {
      {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"alphanumerics", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"80 digits", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Md5 md5;
    EXPECT_STREQ(Md5OfText(md5, c.text), c.hex);
  }
}

// Split input crossing the 56- and 64-byte padding boundaries gives the same
// digest as one piece.
TEST(Md5, PiecewiseEqualsWhole) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += char('A' + i % 26);
  // Padding adds one marker byte and an 8-byte length: 55 + 9 = 64 just fills a block, while 56
  // needs another. 119 and 120 repeat that step one block later.
  for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 300u}) {
    SCOPED_TRACE(length);
    Md5 whole, pieces;
    Md5Init(whole);
    Md5Update(whole, text.data(), length);
    Md5Init(pieces);
    // Seven does not divide 64, so pieces straddle the block boundary: at length 65 the last piece
    // starts at byte 63 and holds 2 bytes.
    for (size_t i = 0; i < length; i += 7) Md5Update(pieces, text.data() + i, length - i < 7 ? length - i : 7);
    EXPECT_STREQ(Md5HexDigest(whole), Md5HexDigest(pieces));
  }
}

TEST(Md5, InputAfterFinalIsIgnored) {
  Md5 md5;
  Md5Init(md5);
  Md5Update(md5, "abc", 3);
  Md5Final(md5);
  Md5Update(md5, "more", 4);
  Md5Final(md5);
  EXPECT_STREQ(Md5HexDigest(md5), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5.digest[0], 0x90);
  EXPECT_EQ(md5.finished, 1);
}
