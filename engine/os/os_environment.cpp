/*
 * Carries out the engine's memory, file, folder, shell, clock and message requests, first with
 * portable C library versions, then with Linux overrides. Calls go through Os() to the installed
 * object, and whatever the Linux class does not override, such as memory, reading and seeking,
 * falls to the generic method. Both classes use plain FILE streams, so one opened by the Linux
 * open is read, written and closed by generic code. The debug switch and the title function live
 * outside the objects and start off: debug text and titles are dropped until OsOpenDebugConsole
 * and OsSetWindowTitleFunction are called.
 */
#include "engine/os/os_environment.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/text.h"

extern char** environ;

// --- OSGeneric: portable versions and defaults ------------------------------

void* OSGeneric::OsAlloc(size_t size, uint32_t) { return malloc(size); }
void OSGeneric::OsFree(void* address, size_t) { free(address); }
void OSGeneric::OsFill(void* address, int value, size_t count) { memset(address, value & 0xFF, count); }
// memmove rather than memcpy, so the two ranges may overlap.
void OSGeneric::OsCopy(void* destination, const void* source, size_t count) { memmove(destination, source, count); }

FILE* OSGeneric::OsOpen(const char* name, uint8_t flags) {
  const char* mode = "rb";
  // The order of the tests settles combined flags: 0x0A (update and unbuffered) opens "r+" with
  // buffering off, and 0x0C opens "a+" with buffering off.
  if (flags & OS_OPEN_UPDATE)
    mode = "r+";
  else if (flags & OS_OPEN_APPEND)
    mode = "a+";
  else if (flags & (OS_OPEN_WRITE | OS_OPEN_UNBUFFERED))
    mode = "wb";
  FILE* stream = fopen(name, mode);
  if (stream && (flags & OS_OPEN_UNBUFFERED)) setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

void OSGeneric::OsClose(FILE* stream) { fclose(stream); }
size_t OSGeneric::OsRead(FILE* stream, void* buffer, size_t count) { return fread(buffer, 1, count, stream); }

size_t OSGeneric::OsWrite(FILE* stream, const void* buffer, size_t count) {
  size_t written = fwrite(buffer, 1, count, stream);
  // fwrite may only fill the stream's buffer, so a full disk can first show at the flush; a failed
  // flush therefore gives 0 whatever fwrite counted.
  if (fflush(stream) != 0) return 0;
  return written;
}

void OSGeneric::OsSeek(FILE* stream, long position) { fseek(stream, position, SEEK_SET); }
bool OSGeneric::OsDeleteFile(const char*) { return false; }
void OSGeneric::OsRewind(FILE* stream) { fseek(stream, 0, SEEK_SET); }

long OSGeneric::OsFileLength(FILE* stream) {
  long here = ftell(stream);
  fseek(stream, 0, SEEK_END);
  long length = ftell(stream);
  // A stream that cannot tell its position gave -1 above; it is sent to the start instead.
  fseek(stream, here < 0 ? 0 : here, SEEK_SET);
  return length < 0 ? 0 : length;
}

double OSGeneric::OsSqrt(double x) { return std::sqrt(x); }
bool OSGeneric::OsMakeFolder(const char*) { return false; }
bool OSGeneric::OsChangeFolder(const char*) { return false; }
bool OSGeneric::OsUserFolder(char*, size_t) { return false; }
void OSGeneric::OsPathHook(char*) {}
void OSGeneric::OsSetWindowTitle(const char*) {}
bool OSGeneric::OsOpenUrl(const char*) { return false; }
void OSGeneric::OsDebugPrint(const char*) {}
bool OSGeneric::OsOpenDebugConsole() { return true; }
void OSGeneric::OsShowError(const char*) {}
bool OSGeneric::OsQuery() { return true; }
void OSGeneric::OsHookA() {}
void OSGeneric::OsHookB() {}
uint32_t OSGeneric::OsClock() { return 0; }
void OSGeneric::OsSleep(uint32_t) {}
void OSGeneric::OsHookC() {}
void OSGeneric::OsHookD() {}

// --- OSEnvironment: Linux ---------------------------------------------------

namespace {

bool g_debugConsoleOpen = false;
WindowTitleFunction g_windowTitle = nullptr;

// xdg-open is started and forgotten; reap it so it leaves no zombie.
void ReapChildren() {
  // WNOHANG makes this stop at 0 while the remaining children still run and at -1 when there are
  // none. The -1 argument collects any child of the process, so other code cannot rely on waiting
  // for its own child after an OsOpenUrl.
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace

FILE* OSEnvironment::OsOpen(const char* name, uint8_t flags) {
  if (!name) return nullptr;
  // The same four modes as the generic open, as open(2) flags.
  int access = O_RDONLY;
  const char* mode = "rb";
  if (flags & OS_OPEN_UPDATE) {
    access = O_RDWR;
    mode = "r+";
  } else if (flags & OS_OPEN_APPEND) {
    access = O_RDWR | O_CREAT | O_APPEND;
    mode = "a+";
  } else if (flags & (OS_OPEN_WRITE | OS_OPEN_UNBUFFERED)) {
    access = O_WRONLY | O_CREAT | O_TRUNC;
    mode = "wb";
  }
  // O_NONBLOCK keeps the open itself from waiting on a FIFO, and O_CLOEXEC keeps the descriptor
  // out of a started xdg-open.
  const int fd = open(name, access | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat info;
  const bool reads = access != (O_WRONLY | O_CREAT | O_TRUNC);
  // The check uses the open descriptor, so it covers the very file the stream will read. A FIFO
  // opens for reading at once under O_NONBLOCK and has to be turned away here.
  if (reads && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(fd);
    // Set after close, which may change errno itself.
    errno = EINVAL;
    return nullptr;
  }
  const int status = fcntl(fd, F_GETFL);
  // Only the open had to be non-blocking; the stream's later reads and writes use ordinary
  // blocking mode.
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  // fdopen neither creates nor truncates, so the open flags above must do both. On success the
  // stream owns the descriptor; on failure it is still ours to close.
  FILE* stream = fdopen(fd, mode);
  if (!stream) {
    close(fd);
    return nullptr;
  }
  if (flags & OS_OPEN_UNBUFFERED) setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

bool OSEnvironment::OsDeleteFile(const char* name) { return name && unlink(name) == 0; }

bool OSEnvironment::OsMakeFolder(const char* path) {
  if (!path || !*path) return false;
  if (mkdir(path, 0755) == 0) return true;
  struct stat info;
  // EEXIST also comes back for a plain file, so the path must prove to be a folder; stat follows
  // links, so a link to a folder counts.
  return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool OSEnvironment::OsChangeFolder(const char* path) { return path && chdir(path) == 0; }

// Builds the path in a local buffer and writes name last, since name is also the input. With
// HOME=/home/u and name "Game", the loop makes or finds /home, /home/u and /home/u/.local, the
// call after it /home/u/.local/share, and the last one adds /Game.
bool OSEnvironment::OsUserFolder(char* name, size_t capacity) {
  if (!name) return false;
  char path[1024];
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    if (!TextCopy(path, sizeof path, xdg)) return false;
  } else {
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') return false;
    if (!TextFormat(path, sizeof path, "%s/.local/share", home)) return false;
  }
  // Create the data home one folder at a time, as a fresh account may lack
  // ~/.local or ~/.local/share.
  for (char* slash = strchr(path + 1, '/'); slash; slash = strchr(slash + 1, '/')) {
    *slash = 0;
    bool made = OsMakeFolder(path);
    *slash = '/';
    if (!made) return false;
  }
  if (!OsMakeFolder(path)) return false;
  size_t len = strlen(path);
  // Drops a trailing slash so the join below does not double it; a data home of "/" becomes empty
  // and then gives "/Game".
  if (len > 0 && path[len - 1] == '/') path[len - 1] = 0;
  if (!TextAppend(path, sizeof path, "/") || !TextAppend(path, sizeof path, name)) return false;
  if (!OsMakeFolder(path)) return false;
  if (!TextCopy(name, capacity, path)) return false;
  return true;
}

void OSEnvironment::OsSetWindowTitle(const char* text) {
  if (g_windowTitle) g_windowTitle(text);
}

bool OSEnvironment::OsOpenUrl(const char* address) {
  if (!address) return false;
  // The comparison is case-sensitive, and the required prefix also means xdg-open cannot take the
  // address for an option.
  if (strncmp(address, "http://", 7) != 0 && strncmp(address, "https://", 8) != 0) return false;
  ReapChildren();
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(address), nullptr};
  pid_t pid;
  // posix_spawnp returns an error number rather than -1, so 0 is success. The pid is not kept:
  // ReapChildren collects the process on a later call.
  return posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0;
}

void OSEnvironment::OsDebugPrint(const char* text) {
  if (g_debugConsoleOpen && text) fputs(text, stderr);
}

bool OSEnvironment::OsOpenDebugConsole() {
  g_debugConsoleOpen = true;
  return true;
}

void OSEnvironment::OsShowError(const char* text) {
  if (text) fprintf(stderr, "%s\n", text);
}

uint32_t OSEnvironment::OsClock() { return ClockMonotonicMs(); }
void OSEnvironment::OsSleep(uint32_t milliseconds) { ClockSleep(milliseconds); }

// --- the process-wide object --------------------------------------------

namespace {
OSEnvironment g_environment;
// Never null, as OsInstall turns null into the built-in object, so Os() can dereference it
// unchecked.
OSGeneric* g_installed = &g_environment;
}  // namespace

OSGeneric& Os() { return *g_installed; }

void OsInstall(OSGeneric* os) {
  g_installed = os ? os : &g_environment;
  // The engine's clock reads whichever object is installed.
  ClockSetSource({[] { return Os().OsClock(); }, [](uint32_t milliseconds) { Os().OsSleep(milliseconds); }});
}

// Null switches titles off again, as OsSetWindowTitle tests the pointer before each call.
void OsSetWindowTitleFunction(WindowTitleFunction function) { g_windowTitle = function; }
