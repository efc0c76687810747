/*
 * Gives tests throwaway folders, whole-file reads and writes, and a child process with a time
 * limit. TempUserFolder builds on TempFolder and changes process-wide state, the user folder and
 * sometimes the working folder, which its destructor puts back.
 */
#include "tests/support/test_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/storage/file_table.h"

TempFolder::TempFolder() {
  char pattern[] = "/tmp/yolkshaper-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made ? made : "/tmp";
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // When no folder could be made the path is the shared /tmp itself, which must not be deleted.
  if (path_ != "/tmp") std::filesystem::remove_all(path_, ignored);
}

TempUserFolder::TempUserFolder(Layout layout) {
  if (layout == USER_FOLDER_ONLY) {
    ok_ = SetUserFolder((folder_.path() + "/").c_str(), 0);
    return;
  }
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error || chdir(folder_.path().c_str()) != 0) return;
  // Set only after the change of folder worked, so a non-empty value tells the destructor to go
  // back.
  oldFolder_ = here.string();
  ok_ = std::filesystem::create_directory(folder_.file("data"), error) &&
        std::filesystem::create_directory(folder_.file("user"), error) &&
        SetUserFolder((folder_.path() + "/user/").c_str(), 0);
}

// This body runs before folder_ is destroyed, so the process has left the folder by the time it is
// removed.
TempUserFolder::~TempUserFolder() {
  SetUserFolder("", 0);
  if (!oldFolder_.empty() && chdir(oldFolder_.c_str()) != 0) perror(oldFolder_.c_str());
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
  auto bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool RunsToTheEndInAChild(const std::function<bool()>& body, int seconds) {
  // Output still buffered at the fork would exist in both processes and could be written twice.
  fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  // _exit skips the exit handlers and static destructors inherited from the test process.
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  // One poll every 10 ms: 2 seconds make 200 polls. A child ended by a signal fails WIFEXITED and
  // counts as false.
  for (int waited = 0; waited < seconds * 100; ++waited) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    usleep(10000);
  }
  kill(child, SIGKILL);
  // Collects the killed child, so it does not stay behind as a zombie.
  waitpid(child, &status, 0);
  return false;
}
