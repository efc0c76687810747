/*
 * Exercises the operating-system layer against the real file system, environment and child
 * processes, then checks the code built on top of it: the user folder, the file table and the
 * opening of web pages. Each file test works below its own TempFolder and judges results by a
 * second route, such as ReadText, stat, getcwd or realpath. Environment variables, the working
 * directory and the user folder belong to the whole process, so a test that changes one puts it
 * back before it ends.
 */
#include "engine/os/os_environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/app/display_settings.h"
#include "engine/core/engine_settings.h"
#include "engine/storage/file_table.h"
#include "tests/support/test_support.h"

namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  // A null value removes the variable for the scope. The old value is copied before the change,
  // because the pointer from getenv need not survive setenv.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  // old_ counts only while had_ is true, which keeps a variable that was set to an empty string
  // apart from one that was not set.
  std::string name_, old_;
  bool had_ = false;
};

// Asks stat directly, so the folder checks do not rest on the layer under test. A missing path
// gives false.
bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

TEST(OsStreams, ModeFromFlags) {
  TempFolder folder;
  std::string path = folder.file("s.txt");
  OSEnvironment os;
  static const struct {
    const char* name;
    // Flags combine by OR. OS_OPEN_UNBUFFERED on its own still opens for writing and truncates, so
    // "old" becomes "n", while an update overwrites from the first byte and leaves "ld" standing.
    uint8_t flags;
    const char* before;
    const char* write;
    const char* after;
  } cases[] = {
      {"write truncates", OS_OPEN_WRITE, "old", "new", "new"},
      {"unbuffered writes", OS_OPEN_UNBUFFERED, "old", "n", "n"},
      {"update keeps the rest", OS_OPEN_UPDATE, "old", "N", "Nld"},
      {"update wins over append", OS_OPEN_UPDATE | OS_OPEN_APPEND, "old", "N", "Nld"},
      {"append adds", OS_OPEN_APPEND, "old", "+", "old+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten for each case, so no case sees what the one before it left.
    WriteText(path, c.before);
    FILE* f = os.OsOpen(path.c_str(), c.flags);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(os.OsWrite(f, c.write, strlen(c.write)), strlen(c.write));
    // The close must come before ReadText, since a buffered stream may hold the bytes back until
    // then.
    os.OsClose(f);
    EXPECT_EQ(ReadText(path), c.after);
  }
  // Flags of 0 open for reading, which does not create a missing file.
  EXPECT_EQ(os.OsOpen(folder.file("missing").c_str(), 0), nullptr);
  EXPECT_EQ(os.OsOpen(folder.file("missing").c_str(), OS_OPEN_UPDATE), nullptr);  // r+ needs the file

  WriteText(path, "12345");
  FILE* f = os.OsOpen(path.c_str(), 0);
  char c;
  os.OsRead(f, &c, 1);
  EXPECT_EQ(os.OsFileLength(f), 5);
  os.OsRead(f, &c, 1);
  EXPECT_EQ(c, '2');  // the length query kept the position
  os.OsClose(f);
}

TEST(OsFolders, MakeChangeDelete) {
  TempFolder folder;
  OSEnvironment os;
  std::string sub = folder.file("sub");
  EXPECT_TRUE(os.OsMakeFolder(sub.c_str()));
  EXPECT_TRUE(os.OsMakeFolder(sub.c_str()));  // already there
  WriteText(folder.file("plain"), "x");
  EXPECT_FALSE(os.OsMakeFolder(folder.file("plain").c_str()));  // a file is no folder
  EXPECT_FALSE(os.OsMakeFolder(folder.file("no/such/parent").c_str()));
  EXPECT_TRUE(os.OsDeleteFile(folder.file("plain").c_str()));
  EXPECT_FALSE(os.OsDeleteFile(folder.file("plain").c_str()));

  // Remembered as an absolute path, so the way back works from inside the temporary folder and
  // later tests keep their relative paths.
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_TRUE(os.OsChangeFolder(sub.c_str()));
  EXPECT_FALSE(os.OsChangeFolder(folder.file("none").c_str()));
  EXPECT_TRUE(os.OsChangeFolder(here));

  OSGeneric base;  // the portable defaults: the null services
  // The text shows that a refused query leaves the caller's buffer alone.
  char path[256] = "kept";
  EXPECT_FALSE(base.OsMakeFolder(sub.c_str()));
  EXPECT_FALSE(base.OsIsFolder(sub.c_str()));
  EXPECT_FALSE(base.OsCurrentFolder(path, sizeof path));
  EXPECT_FALSE(base.OsProgramFolder(path, sizeof path));
  EXPECT_STREQ(path, "kept");
  EXPECT_FALSE(base.OsOpenUrl("https://example.org/"));
  EXPECT_EQ(base.OsClock(), 0u);
  EXPECT_DOUBLE_EQ(base.OsSqrt(2.25), 1.5);
  base.OsCatchCloseSignals(nullptr);  // nothing to catch
}

TEST(OsFolders, WhereTheProgramIsAndRuns) {
  TempFolder folder;
  OSEnvironment os;
  char path[4096];
  ASSERT_TRUE(os.OsProgramFolder(path, sizeof path));
  char expected[4096];
  // realpath resolves symbolic links, and the comparison is by string, so OsProgramFolder must
  // give the resolved path without a trailing slash.
  ASSERT_NE(realpath(YS_BUILD_DIR "/tests", expected), nullptr);  // where the test binaries are
  EXPECT_STREQ(path, expected);
  ASSERT_TRUE(os.OsCurrentFolder(path, sizeof path));
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_STREQ(path, here);
  char small[4] = "old";  // too small for either: refused, left as it was
  EXPECT_FALSE(os.OsCurrentFolder(small, sizeof small));
  EXPECT_FALSE(os.OsProgramFolder(small, sizeof small));
  EXPECT_STREQ(small, "old");

  WriteText(folder.file("plain"), "x");
  static const struct {
    const char* name;
    std::string path;
    bool folder;
  } cases[] = {
      {"a folder", folder.path(), true},
      {"the root", "/", true},
      {"a file", folder.file("plain"), false},
      {"missing", folder.file("none"), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(os.OsIsFolder(c.path.c_str()), c.folder);
  }
  EXPECT_FALSE(os.OsIsFolder(nullptr));
}

TEST(OsFiles, RenameReplacesAndSyncsForce) {
  TempFolder folder;
  OSEnvironment os;
  const std::string from = folder.file("new"), to = folder.file("old");
  WriteText(from, "new");
  WriteText(to, "old");
  EXPECT_TRUE(os.OsRenameFile(from.c_str(), to.c_str()));
  EXPECT_EQ(ReadText(to), "new");
  EXPECT_FALSE(os.OsRenameFile(from.c_str(), to.c_str()));  // gone
  EXPECT_FALSE(os.OsRenameFile(nullptr, to.c_str()));

  FILE* stream = os.OsOpen(to.c_str(), OS_OPEN_WRITE);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(os.OsWrite(stream, "abc", 3), 3u);
  // Syncing needs the stream still open, so it comes before OsClose.
  EXPECT_TRUE(os.OsSyncFile(stream));
  os.OsClose(stream);
  EXPECT_FALSE(os.OsSyncFile(nullptr));
  // These calls give no result to check; the test shows that they return and that the file keeps
  // its text.
  os.OsSyncFolder(folder.path().c_str());
  os.OsSyncFolder(folder.file("none").c_str());  // cannot be opened: nothing happens
  os.OsSyncFolder(nullptr);
  EXPECT_EQ(ReadText(to), "abc");
}

TEST(OsUserFolder, DataHomeCases) {
  TempFolder folder;
  OSEnvironment os;
  std::string home = folder.file("home");
  ASSERT_TRUE(os.OsMakeFolder(home.c_str()));
  WriteText(folder.file("afile"), "x");
  static const struct {
    const char* name;
    std::string xdg;  // "" leaves it unset
    bool ok;
    // The buffer goes in holding "Yolkshaper/" and comes out with the data home put before it:
    // ".../xdg2/" gives ".../xdg2/Yolkshaper/", with no doubled slash. In the failing case a plain
    // file stands where a parent folder is needed, and HOME is not tried instead.
    std::string result;
  } cases[] = {
      {"XDG_DATA_HOME, created step by step", folder.file("xdg/deep/share"), true,
       folder.file("xdg/deep/share/Yolkshaper/")},
      {"trailing slash", folder.file("xdg2") + "/", true, folder.file("xdg2/Yolkshaper/")},
      {"unset: HOME/.local/share", "", true, home + "/.local/share/Yolkshaper/"},
      {"relative is ignored", "relative/dir", true, home + "/.local/share/Yolkshaper/"},
      {"cannot be made", folder.file("afile/share"), false, "Yolkshaper/"},
  };
  ScopedEnv homeEnv("HOME", home.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one pass of the loop, so the variable is restored before the next case sets it.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg.empty() ? nullptr : c.xdg.c_str());
    char name[256] = "Yolkshaper/";
    EXPECT_EQ(os.OsUserFolder(name, sizeof name), c.ok);
    EXPECT_EQ(std::string(name), c.result);  // unchanged on failure
    if (c.ok) {
      EXPECT_TRUE(IsFolder(c.result));
    }
  }
}

TEST(OsUserFolder, FallbackToTheDataFolder) {
  TempFolder folder;
  WriteText(folder.file("afile"), "x");
  ScopedEnv xdg("XDG_DATA_HOME", folder.file("afile/share").c_str());
  // A copy of the text, which stays good while SetUserFolder changes the folder.
  const std::string old = UserFolder();
  // With 1 the name is placed below the data home, which cannot be made here, so the call fails
  // and the old folder stays. With 0 the name is taken as given.
  EXPECT_FALSE(SetUserFolder("Yolkshaper/", 1));
  EXPECT_EQ(std::string(UserFolder()), old);
  ASSERT_TRUE(SetUserFolder("data/", 0));

  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // "data/" is relative, so the working directory decides where it lies. FILE_USER then turns
  // "config.xml" into "data/config.xml", which the lookup with flags 0 finds by its plain path.
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  mkdir("data", 0755);
  FileHandle f = FileOpen("config.xml", FILE_USER | FILE_WRITE);
  ASSERT_NE(f, nullptr);
  FileClose(f);
  EXPECT_TRUE(FileExists("data/config.xml", 0));
  ASSERT_EQ(chdir(here), 0);
  SetUserFolder(old.c_str(), 0);
}

TEST(OsUrl, OnlyWebAddressesAndNeverThroughAShell) {
  TempFolder folder;
  // A stand-in xdg-open that records each argument on its own line.
  std::string script = folder.file("xdg-open");
  std::string log = folder.file("args.log");
  // "$@" keeps each argument whole, so an address split at its space would show up as two lines in
  // the log.
  WriteText(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done\n");
  chmod(script.c_str(), 0755);
  // The temporary folder comes first, so this xdg-open is found before an installed one.
  ScopedEnv path("PATH", (folder.path() + ":/usr/bin:/bin").c_str());
  OSEnvironment os;
  static const struct {
    const char* address;
    bool opened;
  } cases[] = {
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {"HTTP://upper.example/", false},
      {"", false},
      {"-h", false},
      {"https://example.org/a b;$(touch pwned)'\"", true},
      {"http://example.org/", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(os.OsOpenUrl(c.address), c.opened);
  }
  EXPECT_FALSE(os.OsOpenUrl(nullptr));
  // The two stand-ins run at the same time: their lines may come in either order.
  const std::string odd = "https://example.org/a b;$(touch pwned)'\"\n", plain = "http://example.org/\n";
  std::string got;
  // OsOpenUrl does not wait for the program it starts, so the log is polled for up to 300 times 10
  // ms, about 3 seconds. Both lines together are 41 + 20 = 61 bytes.
  for (int i = 0; i < 300; ++i) {
    got = ReadText(log);
    if (got.size() >= odd.size() + plain.size()) break;
    usleep(10000);
  }
  EXPECT_TRUE(got == odd + plain || got == plain + odd) << got;
  // A shell would have run the touch inside the address and left this file in the working
  // directory.
  EXPECT_NE(access("pwned", F_OK), 0);
}

TEST(OsWebPage, ReturnsTheDisplayToAWindowFirst) {
  SettingsResetForTest();
  // Mode 2 is full screen. OpenWebPage must switch the setting to 1 even though the address is
  // then refused, and must keep the logical size.
  SetDisplayMode(800, 600, 16, 2);
  OpenWebPage("not-a-web-address");  // refused by the shell step, display still windowed
  EXPECT_EQ(Settings().windowMode, 1);
  EXPECT_EQ(Settings().displayWidth, 800);
  SettingsResetForTest();
}
