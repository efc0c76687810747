// Which folder the program works in after AppMain has started: the one that
// holds "data/", beside the executable or in the installed share folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "engine/app/app_main.h"
#include "engine/core/engine_settings.h"
#include "engine/os/os_environment.h"
#include "tests/support/engine_hooks.h"
#include "tests/support/test_support.h"

namespace {

// Sends the first change of folder (to the executable's folder) to a
// folder of the test's choosing, as the driver does, and records the rest.
class MovedExecutableOs : public OSEnvironment {
 public:
  explicit MovedExecutableOs(std::string folder) : executableFolder(std::move(folder)) {}
  bool OsChangeFolder(const char* path) override {
    ++changes;
    if (changes == 1) return OSEnvironment::OsChangeFolder(executableFolder.c_str());
    return OSEnvironment::OsChangeFolder(path);
  }
  std::string executableFolder;
  int changes = 0;
};

bool RefuseOsStart() { return false; }

std::string CurrentFolder() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : "";
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : "";
}

// The start stops right after the change of folder: the OS start fails.
std::string FolderAfterStart(const std::string& executableFolder) {
  MovedExecutableOs os(executableFolder);
  OsInstall(&os);
  SettingsResetForTest();
  AppResetForTest();
  SubsystemsResetForTest();
  Hooks() = HookDoubles();
  Subsystems().osStart = RefuseOsStart;
  static char name[] = "yolkshaper";
  static char* argv[] = {name, nullptr};
  const int status = AppMain(1, argv, DoubleGame());
  std::string folder = CurrentFolder();
  OsInstall(nullptr);
  SubsystemsResetForTest();
  AppResetForTest();
  SettingsResetForTest();
  EXPECT_EQ(status, 1);
  return folder;
}

}  // namespace

TEST(DataFolder, TheFolderHoldingDataBecomesCurrent) {
  static const struct {
    const char* name;
    bool dataBeside;     // bin/data/
    bool dataInstalled;  // share/yolkshaper/data/
    bool installedIsFile;  // share/yolkshaper/data is a plain file
    const char* expected;  // relative to the layout's root
  } cases[] = {
      {"beside the executable", true, false, false, "bin"},
      {"beside wins over the installed folder", true, true, false, "bin"},
      {"installed share folder", false, true, false, "share/yolkshaper"},
      {"nowhere: the executable's folder stays", false, false, false, "bin"},
      {"a file named data is no data folder", false, false, true, "bin"},
  };
  const std::string here = CurrentFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    ASSERT_EQ(mkdir(root.file("bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(root.file("share").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(root.file("share/yolkshaper").c_str(), 0755), 0);
    if (c.dataBeside) {
      ASSERT_EQ(mkdir(root.file("bin/data").c_str(), 0755), 0);
    }
    if (c.dataInstalled) {
      ASSERT_EQ(mkdir(root.file("share/yolkshaper/data").c_str(), 0755), 0);
    }
    if (c.installedIsFile) {
      ASSERT_TRUE(WriteText(root.file("share/yolkshaper/data"), "not a folder"));
    }
    const std::string folder = FolderAfterStart(root.file("bin"));
    ASSERT_EQ(chdir(here.c_str()), 0);
    EXPECT_EQ(folder, RealPath(root.file(c.expected)));
  }
}

// A distribution's games layout: /usr/games beside /usr/share/games/yolkshaper.
TEST(DataFolder, TheGamesShareFolderServesAGamesLayout) {
  static const struct {
    const char* name;
    bool plainShare;  // share/yolkshaper/data/ as well
    const char* expected;
  } cases[] = {
      {"games share folder alone", false, "share/games/yolkshaper"},
      {"the plain share folder comes first", true, "share/yolkshaper"},
  };
  const std::string here = CurrentFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    for (const char* folder : {"games", "share", "share/games", "share/games/yolkshaper", "share/games/yolkshaper/data"})
      ASSERT_EQ(mkdir(root.file(folder).c_str(), 0755), 0);
    if (c.plainShare) {
      ASSERT_EQ(mkdir(root.file("share/yolkshaper").c_str(), 0755), 0);
      ASSERT_EQ(mkdir(root.file("share/yolkshaper/data").c_str(), 0755), 0);
    }
    const std::string folder = FolderAfterStart(root.file("games"));
    ASSERT_EQ(chdir(here.c_str()), 0);
    EXPECT_EQ(folder, RealPath(root.file(c.expected)));
  }
}

TEST(DataFolder, AFailedFirstChangeLeavesTheFolderAlone) {
  const std::string here = CurrentFolder();
  TempFolder root;
  EXPECT_EQ(FolderAfterStart(root.file("missing")), here);
  ASSERT_EQ(chdir(here.c_str()), 0);
}
