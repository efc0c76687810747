/*
 * Checks how archive images are parsed, how names are looked up and how entries reach sound slots.
 * Two archives are involved: Read parses an image from memory into the fixture's own archive,
 * while OpenFile goes through a temporary file into the one GameSoundArchive() returns, which is
 * also where SoundArchiveLoad looks. Loaded samples end up in the recording mixer, so a test can
 * tell which entry was used by its bytes. MemBlockCount() before and after shows whether archive
 * data was freed.
 */
#include "engine/sound/sound_archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine_settings.h"
#include "engine/sound/sound_backend.h"
#include "engine/sound/sound_device.h"
#include "engine/storage/mem_block.h"
#include "tests/support/test_support.h"
#include "tests/unit/engine/sound/recording_backend.h"
#include "tests/unit/engine/sound/wav_builder.h"

namespace {

Bytes SmallWav(uint8_t fill) { return PcmWav(1, 22050, 8, Bytes(64, fill)); }

class SoundArchiveTest : public ::testing::Test {
 protected:
  // Shutting down first ends whatever an earlier test left running before the settings and the
  // backend table change. The recorder has to be in place before SoundStart, which calls the
  // table's open.
  void SetUp() override {
    SoundShutdown();
    SettingsResetForTest();
    SetSoundFormat(2, 16, 22050);
    InstallRecordingMixer();
    ASSERT_TRUE(SoundStart());
    SoundArchiveResetForTest();
  }
  // The device is shut down while the recording table is still installed, and only then is the
  // table reset.
  void TearDown() override {
    SoundArchiveClear(&archive);
    SoundArchiveResetForTest();
    SoundShutdown();
    SoundBackendResetForTest();
    SettingsResetForTest();
  }
  bool Read(const Bytes& image) { return SoundArchiveRead(image.data(), uint32_t(image.size()), &archive); }
  // Every call writes the same file name, so a second image overwrites the first on disk. A failed
  // assertion here leaves only this helper, not the calling test.
  void OpenFile(const Bytes& image) {
    ASSERT_TRUE(WriteBytes(folder.file("sounds.var"), image));
    SoundArchiveOpen(folder.file("sounds.var").c_str());
  }
  SoundArchive archive;
  TempFolder folder;
};

TEST_F(SoundArchiveTest, CountZeroLoadsAndFindsNothing) {
  ASSERT_TRUE(Read(ArchiveImage({})));
  EXPECT_EQ(0u, archive.count);
  EXPECT_EQ(nullptr, archive.data);
  EXPECT_EQ(-1, SoundArchiveFind(archive, "Select1.wav"));
  OpenFile(ArchiveImage({}));
  EXPECT_FALSE(SoundArchiveLoad(1, "Select1.wav"));
}

TEST_F(SoundArchiveTest, LookupIgnoresCaseAndTheFirstMatchWins) {
  // The fills tell the entries apart: names 0 and 2 differ only in case, and 64 bytes of value 10
  // in the mixer prove that entry 0 was loaded.
  OpenFile(ArchiveImage({{"Select1.wav", SmallWav(10)}, {"oops.wav", SmallWav(20)}, {"SELECT1.WAV", SmallWav(30)}}));
  ASSERT_EQ(3u, GameSoundArchive().count);
  EXPECT_EQ(0, SoundArchiveFind(GameSoundArchive(), "sELECT1.wAV"));
  EXPECT_EQ(1, SoundArchiveFind(GameSoundArchive(), "OOPS.WAV"));
  EXPECT_EQ(-1, SoundArchiveFind(GameSoundArchive(), "Select1"));
  ASSERT_TRUE(SoundArchiveLoad(4, "select1.WAV"));
  EXPECT_TRUE(SoundIsLoaded(4));
  EXPECT_EQ(std::string(64, char(10)), Recorder().lastPcm);
  EXPECT_FALSE(SoundArchiveLoad(5, "missing.wav"));
  EXPECT_FALSE(SoundIsLoaded(5));
}

TEST_F(SoundArchiveTest, DirectoryLimits) {
  // All entries share one name, so the limit of 200 applies to entries and not to distinct names.
  std::vector<ArchiveEntry> most(200, {"a.wav", SmallWav(1)});
  std::vector<ArchiveEntry> tooMany(201, {"a.wav", SmallWav(1)});
  Bytes truncatedName = ArchiveImage({{"Select1.wav", SmallWav(1)}});
  // Keeps the 4-byte count, the 8-byte entry header and the first five characters, "Selec", with
  // no terminator.
  truncatedName.resize(4 + 8 + 5);  // the name never ends
  Bytes truncatedEntry = ArchiveImage({{"Select1.wav", SmallWav(1)}});
  // Keeps the count and six of the eight header bytes.
  truncatedEntry.resize(4 + 6);
  // The two raw images test the count itself: one has only two of its four bytes, the other claims
  // 2147483647 entries with nothing behind the count.
  static const struct {
    const char* name;
    Bytes image;
    bool accepted;
  } cases[] = {
      {"200 entries", ArchiveImage(most), true},
      {"201 entries", ArchiveImage(tooMany), false},
      {"a name running past the end", truncatedName, false},
      {"an entry header past the end", truncatedEntry, false},
      {"shorter than the count", Bytes{0, 0}, false},
      {"count far beyond the file", Bytes{0x7F, 0xFF, 0xFF, 0xFF}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same archive is reused by each case, so data from an accepted image has to be released
    // before the next read.
    SoundArchiveClear(&archive);
    EXPECT_EQ(c.accepted, Read(c.image));
  }
}

TEST_F(SoundArchiveTest, NamesLongerThan63CharactersAreNeverFound) {
  std::string longest(63, 'n'), tooLong(64, 'l');
  ASSERT_TRUE(Read(ArchiveImage({{tooLong, SmallWav(1)}, {longest, SmallWav(2)}, {"after.wav", SmallWav(3)}})));
  EXPECT_EQ(-1, SoundArchiveFind(archive, tooLong.c_str()));
  // The first 63 characters do not match either, so an overlong name is not found under a
  // shortened form.
  EXPECT_EQ(-1, SoundArchiveFind(archive, tooLong.substr(0, 63).c_str()));
  // Index 1 shows that the overlong entry still occupies index 0, so later entries keep their
  // directory positions.
  EXPECT_EQ(1, SoundArchiveFind(archive, longest.c_str()));
  EXPECT_EQ(2, SoundArchiveFind(archive, "after.wav"));  // the rest of the directory is intact
}

TEST_F(SoundArchiveTest, EntriesOutsideTheDataAreaAreRefused) {
  Bytes image = ArchiveImage({{"good.wav", SmallWav(5)}, {"bad.wav", SmallWav(6)}, {"huge.wav", SmallWav(7)}});
  // bad.wav's offset now points past the data area; huge.wav's offset + size
  // wraps 32 bits.
  size_t second = 4 + (8 + 9) + 4, third = second + 4 + 8 + 4;
  // The second header starts at byte 21, after the count and the 17 bytes of the first entry; its
  // offset field is the last four bytes, at 25. The new value, 0x00100000, is about a megabyte,
  // far past three small WAVs.
  image[second] = 0x00, image[second + 1] = 0x10, image[second + 2] = 0, image[second + 3] = 0;
  // 0xFFFFFFF0 is 16 short of 2^32. Adding the entry's size, which is at least 64, wraps to a
  // small number, so comparing only the 32-bit sum with the data size would accept it.
  image[third] = 0xFF, image[third + 1] = 0xFF, image[third + 2] = 0xFF, image[third + 3] = 0xF0;
  OpenFile(image);
  EXPECT_FALSE(SoundArchiveLoad(2, "bad.wav"));
  EXPECT_FALSE(SoundArchiveLoad(3, "huge.wav"));
  EXPECT_TRUE(SoundArchiveLoad(1, "good.wav"));
  EXPECT_FALSE(SoundIsLoaded(2));
  EXPECT_TRUE(SoundIsLoaded(1));
}

TEST_F(SoundArchiveTest, ShortDataAreaKeepsWhatThereIs) {
  Bytes image = ArchiveImage({{"first.wav", SmallWav(5)}, {"second.wav", SmallWav(6)}});
  image.resize(image.size() - 10);  // the second entry is cut
  ASSERT_TRUE(Read(image));
  // The total counts the data bytes actually present, not the sum the directory promises.
  EXPECT_EQ(SmallWav(5).size() * 2 - 10, archive.total);
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  EXPECT_TRUE(SoundArchiveEntry(archive, 0, &bytes, &size));
  EXPECT_EQ(SmallWav(5), Bytes(bytes, bytes + size));
  EXPECT_FALSE(SoundArchiveEntry(archive, 1, &bytes, &size));
  // Index 2 equals the count, one past the last entry.
  EXPECT_FALSE(SoundArchiveEntry(archive, 2, &bytes, &size));
}

TEST_F(SoundArchiveTest, MissingOrDamagedFileLeavesTheArchiveUnchanged) {
  OpenFile(ArchiveImage({{"keep.wav", SmallWav(5)}}));
  SoundArchiveOpen(folder.file("absent.var").c_str());
  EXPECT_EQ(0, SoundArchiveFind(GameSoundArchive(), "keep.wav"));
  OpenFile(Bytes{0, 0, 0, 9});  // claims nine entries, has none
  EXPECT_EQ(0, SoundArchiveFind(GameSoundArchive(), "keep.wav"));
  // Opening a good file again replaces the old archive and frees its data.
  uint32_t blocks = MemBlockCount();
  OpenFile(ArchiveImage({{"new.wav", SmallWav(5)}}));
  EXPECT_EQ(-1, SoundArchiveFind(GameSoundArchive(), "keep.wav"));
  EXPECT_EQ(0, SoundArchiveFind(GameSoundArchive(), "new.wav"));
  EXPECT_EQ(blocks, MemBlockCount());
}

TEST_F(SoundArchiveTest, ArchiveAboveItsCapIsNotRead) {
  OpenFile(ArchiveImage({{"keep.wav", SmallWav(5)}}));
  const std::string big = folder.file("big.var");
  ASSERT_TRUE(WriteBytes(big, ArchiveImage({{"new.wav", SmallWav(6)}})));
  // The valid image stays at the front and the file grows to one byte over the limit, so its size
  // is what sets it apart from a file that would load.
  std::filesystem::resize_file(big, uint64_t(SOUND_ARCHIVE_FILE_LIMIT) + 1);  // sparse
  SoundArchiveOpen(big.c_str());
  EXPECT_EQ(0, SoundArchiveFind(GameSoundArchive(), "keep.wav"));
  EXPECT_EQ(-1, SoundArchiveFind(GameSoundArchive(), "new.wav"));
}

TEST_F(SoundArchiveTest, ShutdownReleasesTheArchive) {
  uint32_t blocks = MemBlockCount();
  OpenFile(ArchiveImage({{"Select1.wav", SmallWav(5)}}));
  // An open archive costs exactly one memory block, which the shutdown below must give back.
  EXPECT_EQ(blocks + 1, MemBlockCount());
  SoundShutdown();
  EXPECT_EQ(blocks, MemBlockCount());
  EXPECT_EQ(0u, GameSoundArchive().count);
  EXPECT_EQ(nullptr, GameSoundArchive().data);
}

TEST_F(SoundArchiveTest, SoundOffFindsEntriesButKeepsNothing) {
  SoundShutdown();
  OpenFile(ArchiveImage({{"Select1.wav", SmallWav(5)}}));
  // With no device the result only says whether the name was found: true here although slot 1
  // stays empty, false below for a name the archive lacks.
  EXPECT_TRUE(SoundArchiveLoad(1, "Select1.wav"));
  EXPECT_FALSE(SoundIsLoaded(1));
  EXPECT_FALSE(SoundArchiveLoad(1, "Select2.wav"));
}

}  // namespace
