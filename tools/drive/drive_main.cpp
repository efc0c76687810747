// yolkshaper-drive: runs the game under a script in a child process.
//
//   yolkshaper-drive --game PROGRAM --out FOLDER [--home FOLDER] [--digests FILE] SCRIPT.drive [-- ARGUMENTS...]
//
// The child runs the game's own code (linked into this program) with SDL's
// dummy drivers and a stepped clock, from PROGRAM's folder so its data/
// is the one used. The player's files are never touched: the per-user
// folder lives in FOLDER/home (emptied first) unless --home names another.
// Exit status: 0 the script ran through, 1 an expectation failed or the
// game did not start or crashed, 2 a bad command line or script.
#include <ftw.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/drive/drive.h"
#include "game/frontend/game_startup.h"
#include "tools/common/whole_file.h"
#include "tools/drive/daily_commands.h"
#include "tools/drive/game_commands.h"
#include "tools/drive/online_commands.h"
#include "tools/drive/play_commands.h"
#include "tools/drive/png_file.h"

namespace {

constexpr size_t SCRIPT_SIZE_LIMIT = 1 << 20;  // bytes

int Usage(const char* message) {
  if (message) fprintf(stderr, "yolkshaper-drive: %s\n", message);
  fprintf(stderr, "usage: yolkshaper-drive --game PROGRAM --out FOLDER [--home FOLDER] [--digests FILE] SCRIPT.drive [-- ARGUMENTS...]\n");
  return 2;
}

// Makes each folder on the way down: "a/b/c" tries "a", "a/b" and "a/b/c". The empty part before a
// leading slash is skipped. EEXIST is also what mkdir gives for a plain file, so the stat at the
// end decides whether the path really is a folder; an empty path fails there too.
bool MakeFolders(const std::string& path) {
  std::string partial;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    at = slash + 1;
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Called by nftw for each entry; a result other than 0 ends the walk and becomes nftw's own
// result.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// FTW_DEPTH visits the contents before their folder, which remove needs because it refuses a
// folder that is not empty. FTW_PHYS does not follow links, so a link is removed and its target
// stays. A path that does not exist yet skips the walk and is just made.
bool EmptyFolder(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) != 0) return false;
  return MakeFolders(path);
}

// "/opt/game/run" gives "/opt/game", "/run" gives "/", and a bare name gives ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  const char* game = nullptr;
  const char* out = nullptr;
  const char* home = nullptr;
  const char* script = nullptr;
  const char* digests = nullptr;
  std::vector<char*> gameArgs;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (strcmp(a, "--") == 0) {
      for (++i; i < argc; ++i) gameArgs.push_back(argv[i]);
      break;
    }
    if ((strcmp(a, "--game") == 0 || strcmp(a, "--out") == 0 || strcmp(a, "--home") == 0 ||
         strcmp(a, "--digests") == 0)) {
      if (i + 1 >= argc) return Usage("an option is missing its value");
      const char*& slot = a[2] == 'g' ? game : a[2] == 'o' ? out : a[2] == 'h' ? home : digests;
      slot = argv[++i];
    } else if (a[0] == '-' && a[1]) {
      return Usage((std::string("unknown option ") + a).c_str());
    } else if (!script) {
      script = a;
    } else {
      return Usage("only one script can be run");
    }
  }
  if (!game || !out || !script) return Usage("--game, --out and a script are needed");

  char gamePath[PATH_MAX];
  if (!realpath(game, gamePath) || access(gamePath, X_OK) != 0) {
    fprintf(stderr, "yolkshaper-drive: %s is not a program that can be run\n", game);
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(script, SCRIPT_SIZE_LIMIT, &bytes)) {
    fprintf(stderr, "yolkshaper-drive: the script %s cannot be read (or is larger than 1 MB)\n", script);
    return 2;
  }
  const std::string text(bytes.begin(), bytes.end());
  DriveOptions options;
  options.game = YolkshaperGame();
  options.scriptName = script;
  options.scriptText = text.c_str();
  char message[DRIVE_MESSAGE_CAPACITY];
  PlayDriveInstall();  // the play screen's expectations and player
  AddGameCommands();   // the score screens' and the user folder's
  AddDailyCommands();  // the daily record's
  AddOnlineCommands(); // the score server's requests, which only these lines move
  if (!DriveCheckScript(options, message, sizeof message)) {
    fprintf(stderr, "%s\n", message);
    return 2;
  }
  if (!MakeFolders(out)) {
    fprintf(stderr, "yolkshaper-drive: the folder %s cannot be made\n", out);
    return 2;
  }
  char outPath[PATH_MAX];
  if (!realpath(out, outPath)) return Usage("the output folder cannot be resolved");
  std::string homePath = home ? std::string(home) : std::string(outPath) + "/home";
  if (home ? !MakeFolders(homePath) : !EmptyFolder(homePath)) {
    fprintf(stderr, "yolkshaper-drive: the per-user folder %s cannot be prepared\n", homePath.c_str());
    return 2;
  }
  char homeReal[PATH_MAX];
  if (!realpath(homePath.c_str(), homeReal)) return Usage("the per-user folder cannot be resolved");
  setenv("XDG_DATA_HOME", homeReal, 1);

  const std::string gameFolder = FolderOf(gamePath);
  std::vector<char*> childArgv;
  childArgv.push_back(gamePath);
  for (char* a : gameArgs) childArgv.push_back(a);
  childArgv.push_back(nullptr);

  // The line the child is on, readable after it crashed.
  void* shared = mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return Usage("no shared memory");
  volatile int* line = static_cast<volatile int*>(shared);
  *line = 0;

  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    fprintf(stderr, "yolkshaper-drive: the game's process cannot be started\n");
    return 1;
  }
  if (child == 0) {
    options.outFolder = outPath;
    options.gameFolder = gameFolder.c_str();
    options.writeImage = WritePngFile;
    options.currentLine = line;
    options.digestFile = digests;
    options.argc = int(childArgv.size()) - 1;
    options.argv = childArgv.data();
    int status = DriveRun(options);
    fflush(nullptr);
    exit(status);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      fprintf(stderr, "yolkshaper-drive: lost the game's process\n");
      return 1;
    }
  }
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    fprintf(stderr, "%s:%d: the game crashed (signal %d, %s)\n", script, *line, sig, strsignal(sig));
    return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
