// The services object in a browser page (emscripten): files and folders on
// the runtime's in-memory file system, the per-user folder on the part of it
// that the page keeps in IndexedDB (mounted by web_runtime.js before the
// program starts), sleeps that hand the thread back to the browser, web
// pages opened in a new tab. Opening files and the folder calls are the
// POSIX back end's own (platform/posix/files_posix.cpp), built here too.
//
// The page's file system: /game holds the program's data (data/, preloaded
// from the server), /user is kept in IndexedDB. The saved game's pairing
// value, which the game keeps in its data folder, is a link from
// /game/data/icons.vxp into /user (web_runtime.js), so it persists with the
// saved game it pairs.
#include <emscripten.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"

namespace {

constexpr const char* PROGRAM_FOLDER = "/game";
constexpr const char* USER_ROOT = "/user";  // kept in IndexedDB

// Copies text into path only when it fits whole (capacity bytes).
bool CopyWhole(char* path, size_t capacity, const char* text) {
  if (!path || strlen(text) >= capacity) return false;
  memcpy(path, text, strlen(text) + 1);
  return true;
}

// Asks the page to write the user folder through to IndexedDB once the
// current frame hands the thread back (web_runtime.js coalesces requests).
EM_JS(void, WebPersistUserFolder, (), {
  if (Module.vantorPersist) Module.vantorPersist();
});

// Opens address in a new tab, without giving the page a handle on it.
EM_JS(int, WebOpenTab, (const char* address), {
  try {
    window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
    return 1;
  } catch (e) {
    return 0;
  }
});

// The page's frame meter: every stretch the program ran between two sleeps
// (a frame's events, drawing, conversion and present, or the rest of a
// wait), as its start and end on the page's clock (performance.now, ms),
// into Module.vantorBusy: the last BUSY_KEPT stretches, two numbers each.
EM_JS(void, WebNoteBusy, (double start, double end), {
  var BUSY_KEPT = 4096;
  var b = Module.vantorBusy || (Module.vantorBusy = []);
  b.push(start, end);
  if (b.length > 2 * BUSY_KEPT) b.splice(0, BUSY_KEPT);
});

double g_wokeAt = -1;  // when the last sleep came back; -1 before the first

bool InUserRoot(const char* path) {
  const size_t n = strlen(USER_ROOT);
  if (path && path[0] != '/') {
    char here[1024];
    return getcwd(here, sizeof here) && strncmp(here, USER_ROOT, n) == 0 && (here[n] == 0 || here[n] == '/');
  }
  return path && strncmp(path, USER_ROOT, n) == 0 && (path[n] == 0 || path[n] == '/');
}

}  // namespace

bool OSEnvironment::OsDeleteFile(const char* name) {
  if (!name || unlink(name) != 0) return false;
  if (InUserRoot(name)) WebPersistUserFolder();
  return true;
}

// The file's bytes are in the page's memory once flushed; they reach
// IndexedDB with the folder's next write-through, which this requests.
bool OSEnvironment::OsSyncFile(FILE* stream) {
  if (!stream) return false;
  WebPersistUserFolder();
  return true;
}

// Called after every replacement of a file (a save): the user folder is
// written through at once, so a tab closed right after loses nothing.
void OSEnvironment::OsSyncFolder(const char* path) {
  if (path && InUserRoot(path)) WebPersistUserFolder();
}

bool OSEnvironment::OsProgramFolder(char* path, size_t capacity) { return CopyWhole(path, capacity, PROGRAM_FOLDER); }

bool OSEnvironment::OsUserFolder(char* name, size_t capacity) {
  if (!name || !name[0] || !OsIsFolder(USER_ROOT)) return false;
  char path[1024];
  if (!TextFormat(path, sizeof path, "%s/%s", USER_ROOT, name) || !OsMakeFolder(path)) return false;
  return TextCopy(name, capacity, path);
}

bool OSEnvironment::OsOpenUrl(const char* address) {
  if (!address) return false;
  if (strncmp(address, "http://", 7) != 0 && strncmp(address, "https://", 8) != 0) return false;
  return WebOpenTab(address) != 0;
}

// A page has no signals: closing the tab ends it, and the page writes the
// user folder through on pagehide (web_runtime.js).
void OSEnvironment::OsCatchCloseSignals(OsSignalHandler) {}

uint32_t OSEnvironment::OsClock() { return ClockMonotonicMs(); }

// Every sleep hands the thread back to the browser (the page would freeze
// otherwise): events, timers and drawing run meanwhile, and the program
// goes on where it slept (ASYNCIFY). A sleep of 0 still yields once.
void OSEnvironment::OsSleep(uint32_t milliseconds) {
  if (g_wokeAt >= 0) WebNoteBusy(g_wokeAt, emscripten_get_now());
  emscripten_sleep(milliseconds);
  g_wokeAt = emscripten_get_now();
}
