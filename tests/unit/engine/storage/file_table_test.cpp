/*
 * Checks the file table: opening, buffered and direct reading, writing, name resolution,
 * whole-file loading and the cleanup of handles. The fixture gives each test a fresh temporary
 * folder and a 1024-byte buffer, and closes leftover files afterwards. Tests write a file with a
 * support helper and read it through a FileHandle, or do the reverse, so that both directions are
 * compared with plain file contents. FileOpenCount shows whether a failed or finished operation
 * left an entry behind.
 */
#include "engine/storage/file_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/mem_block.h"
#include "tests/support/test_support.h"

namespace {

// Files are named relative to a temporary folder, used both as the working
// location (data names are taken as they stand) and as the user folder.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // The closing slash matters: root is put directly in front of names, and the tests expect
    // UserFolder to return it unchanged.
    root = folder.path() + "/";
    ASSERT_TRUE(SetUserFolder(root.c_str(), 0));
    SetFileBufferSize(1024);
  }
  void TearDown() override {
    // Some tests leave handles open on purpose, such as the one that fills the table. The buffer
    // size is shared by all files, so it is set back for the next test as well.
    CloseAllFiles();
    SetFileBufferSize(1024);
  }
  std::string Data(const std::string& name) const { return root + name; }
  TempFolder folder;
  std::string root;
};

std::vector<unsigned char> Sequence(size_t n) {
  std::vector<unsigned char> v(n);
  // The low byte of i * 7 + 3 takes 256 different values before it repeats, so bytes read from a
  // slightly wrong position show up.
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 3);
  return v;
}

}  // namespace

TEST_F(Files, MissingFilesLeaveNoEntryBehind) {
  // If a failed open kept its entry, the misses would add up and show in the count or make the
  // real open below fail.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(FileOpen(Data("missing.bin").c_str(), 0), nullptr);
  EXPECT_EQ(FileOpenCount(), 0);
  WriteText(Data("a.txt"), "x");
  FileHandle h = FileOpen(Data("a.txt").c_str(), 0);
  EXPECT_NE(h, nullptr);
  FileClose(h);
}

TEST_F(Files, TableHoldsAThousandFiles) {
  WriteText(Data("a.txt"), "x");
  std::vector<FileHandle> open;
  for (int i = 0; i < FILE_TABLE_CAPACITY; ++i) {
    FileHandle h = FileOpen(Data("a.txt").c_str(), 0);
    ASSERT_NE(h, nullptr) << i;
    open.push_back(h);
  }
  // A full table refuses the open; closing one file in the middle makes room for exactly one more.
  EXPECT_EQ(FileOpen(Data("a.txt").c_str(), 0), nullptr);
  FileClose(open[500]);
  FileHandle again = FileOpen(Data("a.txt").c_str(), 0);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(FileOpenCount(), FILE_TABLE_CAPACITY);
}

TEST_F(Files, BadHandlesDoNothing) {
  int dummy = 0;
  // Not null, but the address of a local variable, so no table entry can match it.
  FileHandle bogus = reinterpret_cast<FileHandle>(&dummy);
  char buf[4];
  EXPECT_EQ(FileSize(bogus), 0);
  EXPECT_EQ(FileRead(bogus, buf, 4, 0), 0);
  EXPECT_EQ(FileWrite(bogus, buf, 4), 0);
  EXPECT_FALSE(FileReadString(bogus, buf, 4));
  // buf was not initialized, so this holds only if the refused read still ends the string.
  EXPECT_STREQ(buf, "");
  FileClose(bogus);
  FileSeek(bogus, 3, 0);
  EXPECT_EQ(FileOpenCount(), 0);
}

TEST_F(Files, BufferedReadNearTheEnd) {
  WriteBytes(Data("f.bin"), Sequence(1030));
  FileHandle h = FileOpen(Data("f.bin").c_str(), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(FileSize(h), 1030);
  uint8_t buf[16] = {};
  // Position 1025 lies past the first 1024-byte buffer and leaves 5 bytes, so a request for 10
  // comes back short and the next one returns 0.
  FileSeek(h, 1025, 0);
  EXPECT_EQ(FileRead(h, buf, 10, 0), 5);
  EXPECT_EQ(buf[0], Sequence(1030)[1025]);
  EXPECT_EQ(FileRead(h, buf, 10, 0), 0);
  FileClose(h);
}

TEST_F(Files, BufferedAndDirectReadsDeliverTheSameBytes) {
  auto bytes = Sequence(5000);
  WriteBytes(Data("f.bin"), bytes);
  // Sizes just below, at and above the 1024-byte buffer, mixed with small ones that leave it
  // partly used. The largest, 2000, fits buf.
  static const int32_t sizes[] = {1, 3, 1023, 1024, 1025, 7, 2, 2000, 1, 100};
  for (int32_t bufferSize : {0, 1024, 16}) {
    SCOPED_TRACE(bufferSize);
    SetFileBufferSize(bufferSize);
    FileHandle h = FileOpen(Data("f.bin").c_str(), 0);
    ASSERT_NE(h, nullptr);
    std::vector<unsigned char> got;
    size_t step = 0;
    for (;;) {
      uint8_t buf[2048];
      // Each fourth read asks to go past the buffer. It still has to continue where the buffered
      // reads stopped and not where the underlying file stands.
      uint8_t flags = step % 4 == 3 ? FILE_READ_DIRECT : 0;
      int32_t n = FileRead(h, buf, sizes[step % 10], flags);
      ++step;
      if (n == 0) break;
      got.insert(got.end(), buf, buf + n);
      // Six reads have delivered 1 + 3 + 1023 + 1024 + 1025 + 7 = 3083 bytes. Going back 100 from
      // there resumes at 2983, so the same 100 bytes are dropped from got and read again.
      if (step == 6) {  // a seek back in the middle empties the buffer
        FileSeek(h, -100, 1);
        got.resize(got.size() - 100);
      }
    }
    EXPECT_EQ(got, bytes);
    FileClose(h);
  }
}

TEST_F(Files, TypedValuesInBothByteOrders) {
  FileHandle w = FileOpen(Data("t.bin").c_str(), FILE_WRITE);
  ASSERT_NE(w, nullptr);
  FileWriteU32BE(w, 0x11223344);
  FileWriteU16BE(w, 0xA1B2);
  FileWriteU8(w, 0x7F);
  FileClose(w);
  EXPECT_EQ(ReadBytes(Data("t.bin")), (std::vector<unsigned char>{0x11, 0x22, 0x33, 0x44, 0xA1, 0xB2, 0x7F}));

  FileHandle r = FileOpen(Data("t.bin").c_str(), 0);
  // The same bytes read in the other order: 11 22 33 44 gives 0x44332211.
  EXPECT_EQ(FileReadU32LE(r), 0x44332211u);
  EXPECT_EQ(FileReadU16LE(r), 0xB2A1);
  FileSeek(r, 0, 0);
  EXPECT_EQ(FileReadU32BE(r), 0x11223344u);
  EXPECT_EQ(FileReadU16BE(r), 0xA1B2);
  EXPECT_EQ(FileReadU8(r), 0x7F);
  EXPECT_EQ(FileReadU32BE(r), 0u);  // at the end
  // Origin 2 counts from the end of the file, as 0 does from the start and 1 from the current
  // position.
  FileSeek(r, -2, 2);
  EXPECT_EQ(FileReadU32BE(r), 0xB27F0000u);  // two-byte tail, zeros after
  FileClose(r);
}

TEST_F(Files, WriteBehindBufferReachesTheFile) {
  FileHandle w = FileOpen(Data("w.bin").c_str(), FILE_WRITE);
  auto bytes = Sequence(3000);
  // 1024 is not a multiple of 10, so some pieces cross the end of the buffer, and 3000 bytes leave
  // it partly filled at the seek.
  for (size_t i = 0; i < bytes.size(); i += 10) FileWrite(w, &bytes[i], 10);
  FileSeek(w, 0, 0);  // flushes what the buffer holds, then moves
  FileWrite(w, "Z", 1);
  FileClose(w);
  bytes[0] = 'Z';
  // Only the first byte differs: going back to write must neither lose buffered bytes nor shorten
  // the file.
  EXPECT_EQ(ReadBytes(Data("w.bin")), bytes);
}

TEST_F(Files, ReadOnlyEntriesRefuseWrites) {
  WriteText(Data("r.txt"), "abc");
  FileHandle r = FileOpen(Data("r.txt").c_str(), 0);
  EXPECT_EQ(FileWrite(r, "x", 1), 0);
  FileClose(r);
  EXPECT_EQ(ReadText(Data("r.txt")), "abc");
}

TEST_F(Files, NamesResolveAgainstTheRightFolder) {
  char path[FILE_PATH_CAPACITY];
  // Update and append go to the user folder even without FILE_USER. Other names get nothing in
  // front, and backslashes become slashes in both cases.
  static const struct {
    const char* name;
    uint8_t flags;
    bool user;
  } cases[] = {
      {"plain read", 0, false},       {"write", FILE_WRITE, false}, {"user read", FILE_USER, true},
      {"user write", FILE_USER | FILE_WRITE, true}, {"update", FILE_UPDATE, true}, {"append", FILE_APPEND, true},
      {"unbuffered", FILE_UNBUFFERED, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(FileResolveName("data\\sub\\x.bin", c.flags, path, sizeof path));
    EXPECT_EQ(std::string(path), (c.user ? root : std::string()) + "data/sub/x.bin");
  }
}

TEST_F(Files, UserFilesLandInTheUserFolder) {
  FileHandle w = FileOpen("config.xml", FILE_USER | FILE_WRITE);
  ASSERT_NE(w, nullptr);
  FilePrintf(w, "<%s>%d", "ScreenMode", 1);
  FileClose(w);
  EXPECT_EQ(ReadText(root + "config.xml"), "<ScreenMode>1");
  EXPECT_TRUE(FileExists("config.xml", FILE_USER));
  // Without FILE_USER the bare name is looked up in the working directory, not in the temporary
  // folder.
  EXPECT_FALSE(FileExists("config.xml", 0));

  FileHandle a = FileOpen("config.xml", FILE_USER | FILE_APPEND);
  FileWrite(a, "+", 1);
  FileClose(a);
  EXPECT_EQ(ReadText(root + "config.xml"), "<ScreenMode>1+");
}

TEST_F(Files, LongPathsAreRefusedNotShortened) {
  // Together with root this fills the path buffer except for one place, which the terminating zero
  // takes.
  std::string name(FILE_PATH_CAPACITY - root.size() - 1, 'n');  // exactly 255 resolved
  char path[FILE_PATH_CAPACITY];
  EXPECT_TRUE(FileResolveName(name.c_str(), FILE_USER, path, sizeof path));
  std::string longer = name + "x";  // 256 resolved
  EXPECT_FALSE(FileResolveName(longer.c_str(), FILE_USER, path, sizeof path));
  EXPECT_EQ(FileOpen(longer.c_str(), FILE_USER | FILE_WRITE), nullptr);
  EXPECT_FALSE(FileExists(longer.c_str(), FILE_USER));
  // The path that silent cutting would have produced, which is the longest accepted name from
  // above.
  std::string shortened = root + longer.substr(0, longer.size() - 1);
  EXPECT_TRUE(ReadBytes(shortened).empty());  // nothing was created under a cut name

  std::string tooLongFolder(300, 'u');
  EXPECT_FALSE(SetUserFolder(tooLongFolder.c_str(), 0));
  EXPECT_EQ(std::string(UserFolder()), root);  // the old folder stays
}

TEST_F(Files, FormattedOutputIsCutAtItsLimit) {
  FileHandle w = FileOpen(Data("p.txt").c_str(), FILE_WRITE);
  std::string big(7000, 'q');
  // Cut output still counts as success, so a caller cannot tell from the result that text was
  // lost.
  EXPECT_TRUE(FilePrintf(w, "%s", big.c_str()));
  FileClose(w);
  // One place of the capacity goes to the terminating zero.
  EXPECT_EQ(ReadText(Data("p.txt")), std::string(FILE_PRINTF_CAPACITY - 1, 'q'));
}

TEST_F(Files, CloseAllKeepsUnbufferedAndWalksMovedEntries) {
  WriteText(Data("a.txt"), "x");
  // The unbuffered files sit at the start and in the middle of ten ordinary ones. When a closed
  // entry is replaced by the last one, a walk that simply moved on would skip the entry just moved
  // in.
  FileHandle keep1 = FileOpen(Data("k1.bin").c_str(), FILE_UNBUFFERED);
  for (int i = 0; i < 5; ++i) FileOpen(Data("a.txt").c_str(), 0);
  FileHandle keep2 = FileOpen(Data("k2.bin").c_str(), FILE_UNBUFFERED);
  for (int i = 0; i < 5; ++i) FileOpen(Data("a.txt").c_str(), 0);  // last entries move into freed places
  CloseAllFiles();
  EXPECT_EQ(FileOpenCount(), 2);
  // Handles must stay usable even if their entries changed places during the cleanup.
  EXPECT_EQ(FileWrite(keep1, "1", 1), 1);
  EXPECT_EQ(FileWrite(keep2, "2", 1), 1);
  FileClose(keep1);
  FileClose(keep2);
  EXPECT_EQ(FileOpenCount(), 0);
  EXPECT_EQ(ReadText(Data("k2.bin")), "2");
}

TEST_F(Files, ReadStringStopsAtZeroEndOrLimit) {
  WriteBytes(Data("s.bin"), {'a', 'b', 0, 'c', 'd', 'e', 'f', 'g'});
  FileHandle h = FileOpen(Data("s.bin").c_str(), 0);
  // Room for three characters and the terminating zero.
  char buf[4];
  EXPECT_TRUE(FileReadString(h, buf, sizeof buf));
  EXPECT_STREQ(buf, "ab");
  // Starts at 'c', since the zero that ended the first string was consumed with it.
  EXPECT_TRUE(FileReadString(h, buf, sizeof buf));
  EXPECT_STREQ(buf, "cde");  // limit: the rest stays unread
  EXPECT_EQ(FileReadU8(h), 'f');
  EXPECT_TRUE(FileReadString(h, buf, sizeof buf));
  EXPECT_STREQ(buf, "g");  // end of file ends it
  FileClose(h);
}

TEST_F(Files, LoadWhole) {
  WriteBytes(Data("whole.bin"), Sequence(300));
  WriteBytes(Data("empty.bin"), {});
  // With no block given, the loader allocates one of the file's size, and the caller frees it with
  // MemFree.
  auto* block = static_cast<uint8_t*>(FileLoadWhole(Data("whole.bin").c_str(), nullptr, 0));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(MemSize(block), 300u);
  EXPECT_EQ(std::vector<unsigned char>(block, block + 300), Sequence(300));
  MemFree(block);
  // An empty file gives null just as a missing one does, so the result alone does not tell them
  // apart.
  EXPECT_EQ(FileLoadWhole(Data("empty.bin").c_str(), nullptr, 0), nullptr);
  EXPECT_EQ(FileLoadWhole(Data("none.bin").c_str(), nullptr, 0), nullptr);
  void* small = MemAlloc(100, 0);
  // The block's own size is the limit: 300 bytes do not fit in 100. The caller still owns the
  // block after the refusal and frees it below.
  EXPECT_EQ(FileLoadWhole(Data("whole.bin").c_str(), small, 0), nullptr);
  void* big = MemAlloc(400, 0);
  EXPECT_EQ(FileLoadWhole(Data("whole.bin").c_str(), big, 0), big);
  MemFree(small);
  MemFree(big);
  // The refused loads must have closed their file too.
  EXPECT_EQ(FileOpenCount(), 0);
}

TEST_F(Files, CheckedCloseRenameAndDelete) {
  FileHandle w = FileOpen("new.tmp", FILE_USER | FILE_WRITE);
  FileWrite(w, "fresh", 5);
  EXPECT_FALSE(FileHadError(w));
  // Closing can still write buffered data, so only this result tells that the five bytes got out;
  // the rename comes after it.
  EXPECT_TRUE(FileCloseChecked(w));
  WriteText(root + "scores.vhs", "old");
  // The target exists already and is replaced.
  EXPECT_TRUE(FileRename("new.tmp", "scores.vhs", FILE_USER));
  EXPECT_EQ(ReadText(root + "scores.vhs"), "fresh");
  EXPECT_FALSE(FileExists("new.tmp", FILE_USER));
  EXPECT_TRUE(FileDelete("scores.vhs", FILE_USER));
  EXPECT_FALSE(FileDelete("scores.vhs", FILE_USER));
}

TEST_F(Files, FullDiskWritesAreSeen) {
  // Without a buffer the write goes to the device at once, so the error is visible before closing.
  // On Linux, /dev/full fails writes with a "no space" error.
  SetFileBufferSize(0);
  FileHandle w = FileOpen("/dev/full", FILE_WRITE);
  ASSERT_NE(w, nullptr);
  // A full count does not mean the data was stored; FileHadError or FileCloseChecked has to be
  // asked.
  EXPECT_EQ(FileWrite(w, "abc", 3), 3);  // the count, as callers expect
  EXPECT_TRUE(FileHadError(w));
  EXPECT_FALSE(FileCloseChecked(w));
  EXPECT_EQ(FileOpenCount(), 0);
}

// Only regular files open for reading. A FIFO nobody writes to, a folder or
// a device in the place of a file is refused at once instead of blocking
// the program for good; nor does writing to a FIFO nobody reads wait.
TEST_F(Files, OnlyRegularFilesOpen) {
  ASSERT_EQ(mkfifo(Data("fifo").c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(Data("folder")));
  static const struct {
    const char* name;
    std::string path;
  } cases[] = {{"fifo", Data("fifo")}, {"folder", Data("folder")}, {"device", "/dev/null"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A plain open of a FIFO waits for the other end, so a regression would hang the test program
    // if the checks ran directly in it.
    EXPECT_TRUE(RunsToTheEndInAChild(
        [&] {
          const char* path = c.path.c_str();
          return !FileOpen(path, 0) && !FileExists(path, 0) &&
                 FileLength(path, 0) == -1 && !FileLoadWhole(path, nullptr, 0) &&
                 !FileOpen(Data("fifo").c_str(), FILE_WRITE) && FileOpenCount() == 0;
        },
        20));
  }
}

TEST_F(Files, LengthWithoutReading) {
  WriteBytes(Data("ten"), Sequence(10));
  EXPECT_EQ(FileLength(Data("ten").c_str(), 0), 10);
  EXPECT_EQ(FileLength("ten", FILE_USER), 10);
  EXPECT_EQ(FileLength(Data("missing").c_str(), 0), -1);
  WriteBytes(Data("sparse"), {});
  // Extends the file without writing data. 5 GB cut to 32 bits would be 1073741824, a believable
  // but wrong length, so the expected answer is the largest int32_t.
  std::filesystem::resize_file(Data("sparse"), uint64_t(5) << 30);  // 5 GB
  EXPECT_EQ(FileLength(Data("sparse").c_str(), 0), INT32_MAX);
  EXPECT_EQ(FileOpenCount(), 0);
}

TEST(MemoryByteOrder, UnalignedLittleEndian) {
  uint8_t b[7] = {0};
  // Offsets 1 and 5 place the values back to back, and b[0] staying 0 shows that nothing is
  // written before them.
  PutU32LE(b + 1, 0x04030201);
  PutU16LE(b + 5, 0xBEEF);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 7), (std::vector<uint8_t>{0, 1, 2, 3, 4, 0xEF, 0xBE}));
  EXPECT_EQ(GetU32LE(b + 1), 0x04030201u);
  EXPECT_EQ(GetU16LE(b + 5), 0xBEEF);
  PutU8(b, 9);
  EXPECT_EQ(GetU8(b), 9);
  // No byte order is checked for this pair, only that reading gives back what was written.
  PutU16(b + 3, 0x1234);
  EXPECT_EQ(GetU16(b + 3), 0x1234);
}
