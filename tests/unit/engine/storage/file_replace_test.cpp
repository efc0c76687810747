/*
 * Checks that replacing a file either puts the whole new content in place or leaves the old
 * content, with no f.tmp and no open handle left behind. Write failures come from an OS object
 * that the test installs and that stops taking bytes once its budget is used up.
 */
#include "engine/storage/file_replace.h"

#include <gtest/gtest.h>

#include "engine/os/os_environment.h"
#include "tests/support/test_support.h"

namespace {

// A disk that fills up: writes are taken only until the budget is spent.
class FullDiskOs : public OSEnvironment {
 public:
  size_t budget = 0;
  size_t OsWrite(FILE* stream, const void* buffer, size_t count) override {
    size_t taken = count < budget ? count : budget;
    // The budget runs across calls, so a retry after a short write gets only what is left.
    budget -= taken;
    return taken > 0 ? OSEnvironment::OsWrite(stream, buffer, taken) : 0;
  }
};

class FileReplace : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.ok()); }
  // Restores the default even when a test ends early.
  void TearDown() override { OsInstall(nullptr); }
  TempUserFolder folder;
};

}  // namespace

TEST_F(FileReplace, ReplacesWholeAndLeavesNoTemporary) {
  WriteText(folder.file("f"), "old content that is longer");
  ASSERT_TRUE(FileReplaceWhole("f", FILE_USER | FILE_WRITE, "new", 3));
  EXPECT_EQ(ReadText(folder.file("f")), "new");
  EXPECT_FALSE(FileExists("f.tmp", FILE_USER));
  EXPECT_EQ(FileOpenCount(), 0);
}

TEST_F(FileReplace, ShortWriteKeepsOldFile) {
  // Nothing, a first byte, and all but the last of the ten bytes.
  static const size_t kBudgets[] = {0, 1, 9};
  for (size_t budget : kBudgets) {
    SCOPED_TRACE(budget);
    WriteText(folder.file("f"), "old");
    FullDiskOs os;
    os.budget = budget;
    OsInstall(&os);
    EXPECT_FALSE(FileReplaceWhole("f", FILE_USER | FILE_WRITE, "ten bytes!", 10));
    // Has to happen before os goes out of scope, as its address was installed.
    OsInstall(nullptr);
    EXPECT_EQ(ReadText(folder.file("f")), "old");
    EXPECT_FALSE(FileExists("f.tmp", FILE_USER));
    EXPECT_EQ(FileOpenCount(), 0);
  }
}

TEST_F(FileReplace, RefusesBadArguments) {
  EXPECT_EQ(FileReplaceOpen("", FILE_USER), nullptr);
  EXPECT_EQ(FileReplaceOpen(nullptr, FILE_USER), nullptr);
  EXPECT_FALSE(FileReplaceCommit(nullptr, "f", FILE_USER));
  EXPECT_FALSE(FileReplaceWhole("f", FILE_USER, nullptr, 3));
  EXPECT_FALSE(FileExists("f", FILE_USER));
}
